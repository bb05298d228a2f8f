#pragma once

#include "platform/ui/Context.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/View.h"

#include <optional>

namespace orvane {

// Focus rings show only while the user moves through a window with the keyboard: a window
// starts without them, a navigation key pressed in it shows them, and any pointer press in it
// hides them again.

// Whether the views below may show keyboard focus (custom controls draw their own outline only
// while it is true). Read with `showsKeyboardFocus(context.environment())`.
struct OrvaneKeyboardFocusKey {
    using Value = bool;
    static Value defaultValue() { return false; }
};
bool showsKeyboardFocus(const platform::ui::Environment& environment);

// What one event of the window says: true for a press of Tab (also with Shift), an arrow, Space,
// Return or keypad Enter while none of Control, Alt and Super is held; false for a press of any
// pointer button; nothing for every other event (other keys, releases, moves, scrolling).
std::optional<bool> keyboardFocusReport(const platform::ui::WindowEvent& event);

// At the root of each themed window content (OrvaneAppearanceModifier applies it): keeps the
// window's flag, publishes it as `showsKeyboardFocus`, and switches the platform's focus rings
// off while it is false. It watches the window's events without consuming any, so the key still
// moves the focus and the click still reaches its target.
struct OrvaneFocusVisibilityModifier {
    platform::ui::View body(platform::ui::Context& context, const platform::ui::View& content) const;
};

} // namespace orvane
