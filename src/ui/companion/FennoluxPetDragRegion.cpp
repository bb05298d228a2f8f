/*
 * Turns the pointer events of one press into either a single click or a drag that moves the
 * window, and passes hovering on. A press stores its start point, latest point and window origin
 * together; moves measure against them, and one shared ending clears them before it reports. The
 * gesture object lives in the view's state, so a rebuild during a drag swaps its callbacks without
 * losing the press.
 */
#include "ui/companion/FennoluxPetDragRegion.h"

#include "platform/ui/Shape.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <memory>

namespace orvane {

namespace display = platform::display;
namespace ui = platform::ui;

void FennoluxPetDragRegionView::mouseDown(display::Point location) {
    display::Window* w = window();
    // With no window nothing is recorded, so the moves and the release that follow find no start
    // point and do nothing.
    if (!w) return;
    initialMouseLocation_ = location;
    previousMouseLocation_ = location;
    initialWindowOrigin_ = w->frame().origin();
}

void FennoluxPetDragRegionView::mouseDragged(display::Point p) {
    display::Window* w = window();
    if (!w || !initialMouseLocation_ || !previousMouseLocation_ || !initialWindowOrigin_) return;
    if (!isDragging_) {
        // Below the threshold the previous location stays at the press, so the first report covers
        // the whole way from there. A move of (3, 2) is about 3.6 points and waits; (3, 3) is
        // about 4.2 and starts the drag.
        if (std::hypot(p.x - initialMouseLocation_->x, p.y - initialMouseLocation_->y) < dragThreshold) return;
        isDragging_ = true;
        onDragBegan();
    }
    onDragChanged(p.x - previousMouseLocation_->x);
    // The window may have gone with the callbacks.
    if (!(w = window())) return;
    display::Rect frame = w->frame();
    // Counted from the press, not added up step by step, so no error builds up: origin (100, 200),
    // pressed at (500, 400), now at (510, 395), gives (110, 195).
    display::Point origin = *initialWindowOrigin_ + (p - *initialMouseLocation_);
    w->setFrame({origin.x, origin.y, frame.width, frame.height});
    previousMouseLocation_ = p;
}

void FennoluxPetDragRegionView::mouseUp() { endPress(true); }

void FennoluxPetDragRegionView::pressLost() { endPress(false); }

void FennoluxPetDragRegionView::endPress(bool released) {
    // A press may be ended twice, by a cancel and then by the region disappearing; the second call
    // reports nothing.
    if (!initialMouseLocation_) return;
    bool wasDragging = isDragging_;
    initialMouseLocation_.reset();
    previousMouseLocation_.reset();
    initialWindowOrigin_.reset();
    isDragging_ = false;
    // A press that crossed the threshold is a drag even when it came back to where it began.
    if (wasDragging) onDragEnded();
    else if (released) onClick();
}

void FennoluxPetDragRegionView::viewWillMoveToWindow(bool hasWindow) {
    if (hasWindow) return;
    pressLost();
    onHoverChanged(false);
}

ui::View FennoluxPetDragRegion::body(ui::Context& context) const {
    // The gesture's state outlives rebuilds; only the first build's object is kept.
    auto view = *context.state(std::make_shared<FennoluxPetDragRegionView>());
    // Calling an empty std::function throws, so a callback left unset is replaced by one that does
    // nothing.
    auto orNothing = [](auto f, auto fallback) { return f ? f : fallback; };
    view->onClick = orNothing(onClick, std::function<void()>([] {}));
    view->onDragBegan = orNothing(onDragBegan, std::function<void()>([] {}));
    view->onDragChanged = orNothing(onDragChanged, std::function<void(double)>([](double) {}));
    view->onDragEnded = orNothing(onDragEnded, std::function<void()>([] {}));
    view->onHoverChanged = orNothing(onHoverChanged, std::function<void(bool)>([](bool) {}));
    view->window = orNothing(window, std::function<display::Window*()>([] { return nullptr; }));

    // The handlers keep the gesture state alive: the region going away ends its press only after
    // the view's own state is gone.
    auto with = [view](auto action) {
        return [view, action](auto... args) { action(*view, args...); };
    };
    return ui::View(ui::Color())
        .contentShape(ui::Shape::rectangle())
        .trackingPointer(ui::PointerTracking{
            .onPress = with([](FennoluxPetDragRegionView& v, display::Point p) { v.mouseDown(p); }),
            .onMove = with([](FennoluxPetDragRegionView& v, display::Point p) { v.mouseDragged(p); }),
            .onRelease = with([](FennoluxPetDragRegionView& v, display::Point) { v.mouseUp(); }),
            .onCancel = with([](FennoluxPetDragRegionView& v) { v.pressLost(); }),
        })
        .onHover(with([](FennoluxPetDragRegionView& v, bool inside) { inside ? v.mouseEntered() : v.mouseExited(); }))
        .onDisappear(with([](FennoluxPetDragRegionView& v) { v.viewWillMoveToWindow(false); }))
        .accessibilityHidden();
}

} // namespace orvane
