#pragma once

#include "platform/display/InputEvent.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <variant>

namespace orvane::platform::ui {

// A drag in progress, in the window's points.
struct DragValue {
    Point startLocation;
    Point location;
    Point translation() const { return {location.x - startLocation.x, location.y - startLocation.y}; }
};

// A press that moves at least `minimumDistance` points becomes a drag: `onChanged` follows the
// pointer from then on and `onEnded` reports where it was let go. With a distance of 0 the drag
// begins on the press itself, so a plain click is a drag of length zero. A press that never goes
// the distance stays a click for the views below.
struct DragGesture {
    double minimumDistance = 10;
    std::function<void(const DragValue&)> onChanged{};
    std::function<void(const DragValue&)> onEnded{};
};

// A press of the left button followed to its end in screen space, for views that move their own
// window: the window moves under the pointer, so its points stand still while the screen's do
// not. Every move with the button held is reported, however small; `onCancel` runs instead of
// `onRelease` when the press is lost on the way (the window lost it, or the view went away).
struct PointerTracking {
    std::function<void(Point screenLocation)> onPress{};
    std::function<void(Point screenLocation)> onMove{};
    std::function<void(Point screenLocation)> onRelease{};
    std::function<void()> onCancel{};
};

// Where the pointer is over a view that follows it (`onContinuousHover`): `active` at each
// position, in the view's own coordinates, and `ended` once when it leaves.
struct HoverPhase {
    enum class Kind { active, ended };
    Kind kind = Kind::ended;
    Point location{};

    static HoverPhase active(Point location) { return {Kind::active, location}; }
    static HoverPhase ended() { return {}; }
    bool isActive() const { return kind == Kind::active; }
};

// What a window event monitor (`onWindowEvent`) sees: key presses and releases, pointer presses
// and releases, before any view handles them.
using WindowEvent = std::variant<display::PointerEvent, display::KeyEvent>;

} // namespace orvane::platform::ui
