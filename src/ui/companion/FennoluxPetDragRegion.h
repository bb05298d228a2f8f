#pragma once

// The pet is its own handle: the panel has no title bar, so a press on the pet that moves at
// least 4 points drags the whole panel under the pointer, and a press that stays within 4 points
// is a click, reported on release. The region also reports hovering.

#include "platform/display/Window.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>

namespace orvane {

// The region's gesture state. Locations are in screen space: the window moves under the
// pointer, so its own points stand still.
class FennoluxPetDragRegionView {
public:
    static constexpr double dragThreshold = 4;

    std::function<void()> onClick = [] {};
    std::function<void()> onDragBegan = [] {};
    // The horizontal distance since the last report.
    std::function<void(double)> onDragChanged = [](double) {};
    std::function<void()> onDragEnded = [] {};
    std::function<void(bool)> onHoverChanged = [](bool) {};
    // The window the region lies in; none while it lies in none.
    std::function<platform::display::Window*()> window = [] { return nullptr; };

    void mouseDown(platform::display::Point location);
    void mouseDragged(platform::display::Point location);
    void mouseUp();
    void mouseEntered() { onHoverChanged(true); }
    void mouseExited() { onHoverChanged(false); }
    // The region leaves its window (or comes into one): a press in progress ends without a click.
    void viewWillMoveToWindow(bool hasWindow);
    // The press was lost on the way (the region went away under it): a drag ends, no click.
    void pressLost();

    bool isDragging() const { return isDragging_; }

private:
    void endPress(bool released);
    std::optional<platform::display::Point> initialMouseLocation_;
    std::optional<platform::display::Point> previousMouseLocation_;
    std::optional<platform::display::Point> initialWindowOrigin_;
    bool isDragging_ = false;
};

// The view that hands the pointer to a FennoluxPetDragRegionView kept across rebuilds. Each
// build gives it the latest callbacks.
struct FennoluxPetDragRegion {
    std::function<void()> onClick;
    std::function<void()> onDragBegan;
    std::function<void(double)> onDragChanged;
    std::function<void()> onDragEnded;
    std::function<void(bool)> onHoverChanged;
    std::function<platform::display::Window*()> window;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
