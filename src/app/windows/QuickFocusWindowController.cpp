/*
 * Builds one panel at the first showing and reuses it afterwards, placing it beside an anchor
 * rectangle or, without one, centred. Sizes the view asks for pass through the deferred resize to
 * applyPreferredContentSize, which limits the height to the screen, works out the frame and sets
 * it at once or by animation. The surface limits are shared with the view: screen changes update
 * the available size, while showing, hiding and keyboard focus update the presented flag.
 */
#include "app/windows/QuickFocusWindowController.h"

#include "app/windows/ClosedWindowMemory.h"
#include "platform/display/DisplayHost.h"
#include "platform/observe/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ViewContent.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneAppearanceTheme.h"
#include "ui/timer/QuickFocusView.h"
#include "wallpaper/HalloweenArt.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace display = platform::display;
using display::Rect;
using display::Size;

namespace {

// Keeps `frame` inside `area`; a frame larger than the area is aligned to its left or bottom edge.
Rect clampInto(Rect frame, const Rect& area) {
    // The outer max keeps the upper limit from falling below the lower one: in an area from 12 to
    // 412, a frame 500 wide gives a limit of -88, which is raised to 12, so x becomes 12.
    frame.x = std::min(std::max(frame.x, area.minX()), std::max(area.minX(), area.maxX() - frame.width));
    frame.y = std::min(std::max(frame.y, area.minY()), std::max(area.minY(), area.maxY() - frame.height));
    return frame;
}

Rect interpolated(const Rect& from, const Rect& to, double t) {
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(from.x, to.x), mix(from.y, to.y), mix(from.width, to.width), mix(from.height, to.height)};
}

} // namespace

QuickFocusWindowController::QuickFocusWindowController(FocusAppController& controller, display::DisplayHost& host,
                                                       platform::RunLoop& loop)
    : controller_(controller), host_(host), loop_(loop), contentResize_(loop) {}

// The timer and the subscriptions call into this object, so they go before the close, which could
// otherwise set them off during destruction.
QuickFocusWindowController::~QuickFocusWindowController() {
    alive_.reset();
    animation_.cancel();
    panelSubscriptions_.clear();
    if (panel_) panel_->close();
}

// An anchor in the right half of the screen prefers the panel on its left, and one in the left
// half on its right; the other side is used only when the preferred one does not fit. If the
// margin were 10 and the gap 8, a box from 900 to 940 on a screen 1000 wide would put a panel 300
// wide at 592. When neither side fits, the preferred one stays and the clamp pulls it inside,
// possibly over the anchor.
Rect QuickFocusWindowController::fittedFrame(Size size, const QuickFocusWindowAnchor& anchor) {
    const Rect& box = anchor.frame;
    const Rect& visible = anchor.visibleFrame;
    Rect inner = visible.insetBy(screenMargin, screenMargin);
    double left = box.minX() - gap - size.width;
    double right = box.maxX() + gap;
    bool leftFits = left >= inner.minX();
    bool rightFits = right + size.width <= inner.maxX();
    double x;
    if (box.midX() >= visible.midX()) x = leftFits ? left : rightFits ? right : left;
    else x = rightFits ? right : leftFits ? left : right;
    return clampInto({x, box.midY() - size.height / 2, size.width, size.height}, inner);
}

Size QuickFocusWindowController::targetContentSize(double width, double height, const std::optional<Rect>& bounds) {
    // Rounded up so that a fractional size does not cut the content: 410.2 becomes 411. Only the
    // height is limited by the screen; the width is taken as asked.
    double contentHeight = std::ceil(height);
    if (bounds) contentHeight = std::min(bounds->insetBy(screenMargin, screenMargin).height, contentHeight);
    // On a visible frame smaller than its margins the panel still keeps a size: a window of no
    // size cannot exist.
    return {std::ceil(width), std::max(contentHeight, 1.0)};
}

Rect QuickFocusWindowController::clampedFrame(const Rect& frame, const std::optional<Rect>& visibleFrame) {
    if (!visibleFrame) return frame;
    return clampInto(frame, visibleFrame->insetBy(screenMargin, screenMargin));
}

std::optional<QuickFocusWindowAnchor> QuickFocusWindowController::anchor() const {
    return anchorProvider ? anchorProvider() : std::nullopt;
}

std::optional<Rect> QuickFocusWindowController::panelScreenVisibleFrame() const {
    if (!panel_) return std::nullopt;
    auto screen = panel_->screen();
    if (!screen) return std::nullopt;
    return screen->visibleFrame;
}

void QuickFocusWindowController::show() {
    // Runs before the panel is made, so that the view's first layout already has the available
    // size.
    updateSurfaceLimits();
    surfaceLimits_.isPresented.set(true);
    if (!panel_) makePanel();
    // Hidden, the panel did no view work: it catches up before it is shown, and takes the size its
    // content asks for now (within the screen) rather than growing or shrinking on screen. The
    // first time too: it would open at its first size, taller than a small screen, then shrink.
    if (!panel_->isVisible()) {
        panel_->updateContentIfNeeded();
        // Applied here while the panel is still hidden, the size is set without animation, and the
        // flush already queued finds nothing left to do unless a newer request arrives.
        if (contentResize_.hasPending()) contentResize_.flush();
    }
    platform::NotificationCenter::defaultCenter().post(presentationDidBeginNotification, panel_.get());
    // Comes after the flush because the placement depends on the panel's final size.
    reposition();
    panel_->showAndActivate();
}

void QuickFocusWindowController::hide() {
    contentResize_.clearPending();
    surfaceLimits_.isPresented.set(false);
    if (!panel_) return;
    // Read before hiding, so that a second hide of the same showing does not release the caches
    // again.
    bool shown = panel_->isVisible();
    panel_->hide();
    // The panel stays for the next showing; what its drawing filled the caches with goes.
    if (shown) loop_.post([] { releaseClosedWindowMemory(); });
}

void QuickFocusWindowController::reposition() {
    if (!panel_) return;
    if (auto a = anchor()) panel_->setFrame(fittedFrame(panel_->frame().size(), *a));
    else panel_->center();
}

// Takes the first visible frame it finds: the anchor's, the panel's own screen, the screen under
// the pointer, then the primary one. With none of them the earlier limits stay.
void QuickFocusWindowController::updateSurfaceLimits() {
    std::optional<Rect> visible;
    if (auto a = anchor()) visible = a->visibleFrame;
    else if (auto panelFrame = panelScreenVisibleFrame()) visible = panelFrame;
    else if (auto pointed = display::screenContaining(host_.screens(), host_.pointerLocation())) visible = pointed->visibleFrame;
    else if (auto primary = host_.primaryScreen()) visible = primary->visibleFrame;
    if (!visible) return;
    surfaceLimits_.updateAvailableSize(visible, verticalInset);
}

void QuickFocusWindowController::applyPreferredContentSize(double width, double height) {
    // Written as !(width > 0) so that NaN is refused too, since every comparison with it is false.
    if (!panel_ || !(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
    auto a = anchor();
    std::optional<Rect> bounds;
    if (a) bounds = a->visibleFrame;
    else if (auto panelFrame = panelScreenVisibleFrame()) bounds = panelFrame;
    else if (auto primary = host_.primaryScreen()) bounds = primary->visibleFrame;

    // The panel has no decorations: its frame is its content.
    Size target = targetContentSize(width, height, bounds);

    Rect current = panel_->frame();
    // Without an anchor the panel grows or shrinks about its centre: from x 100 and width 400, a
    // target width of 500 gives x 50, before the clamp.
    Rect frame = a ? fittedFrame(target, *a)
                   : clampedFrame({current.midX() - target.width / 2, current.midY() - target.height / 2, target.width,
                                   target.height},
                                  bounds);
    if (frame == current) return;
    if (panel_->isVisible() && !controller_.wallpaperSettings().get().reduceMotion) {
        animateFrame(frame);
    } else {
        // A running animation would overwrite this frame at its next tick.
        animation_.cancel();
        panel_->setFrame(frame);
    }
}

// Starts from the frame as it is now, so a new target in the middle of a resize carries on from
// there. Progress comes from the monotonic clock and not from a count of ticks, so late ticks skip
// ahead instead of lengthening the animation.
void QuickFocusWindowController::animateFrame(const Rect& target) {
    const Rect start = panel_->frame();
    const double began = loop_.clock().monotonic();
    auto curve = platform::ui::Animation::easeInOut(resizeDuration);
    animation_ = loop_.repeating(1.0 / 60, [this, start, target, began, curve] {
        double elapsed = loop_.clock().monotonic() - began;
        if (!panel_) return animation_.cancel();
        if (curve.isFinished(elapsed)) {
            animation_.cancel();
            panel_->setFrame(target);
            return;
        }
        panel_->setFrame(interpolated(start, target, curve.progress(elapsed)));
    });
}

void QuickFocusWindowController::makePanel() {
    auto options = display::WindowOptions::panel(panelTitle, initialContentSize);
    options.appearance = windowAppearance(storedOrvaneAppearanceTheme());
    options.hidesOnDeactivate = true;
    options.resizable = false;
    panel_ = host_.createWindow(options);

    // The view's callbacks hold this controller weakly.
    std::weak_ptr<bool> weak = alive_;
    // Wraps an action so that it receives the controller as its first argument, and is skipped
    // once the controller is gone.
    auto ifAlive = [this, weak](auto action) {
        return [this, weak, action](auto&&... arguments) {
            if (!weak.expired()) action(this, arguments...);
        };
    };
    QuickFocusView view{
        controller_,
        surfaceLimits_,
        ifAlive([](QuickFocusWindowController* self, DashboardNavigationState::Destination destination) {
            self->hide();
            if (self->onNavigate) self->onNavigate(destination);
        }),
        ifAlive([](QuickFocusWindowController* self) {
            if (self->onTogglePibbet) self->onTogglePibbet();
        }),
        ifAlive([](QuickFocusWindowController* self) { self->hide(); }),
        ifAlive([](QuickFocusWindowController* self, Size size) {
            std::weak_ptr<bool> alive = self->alive_;
            // Deferred so that the window is not resized from inside the layout that reports the
            // size; the apply step runs later and checks again that the controller exists.
            self->contentResize_.schedule(size, [self, alive](Size s) {
                if (!alive.expired()) self->applyPreferredContentSize(s.width, s.height);
            });
        }),
    };
    auto content = std::make_shared<platform::ui::ViewContent>(
        platform::ui::View(HalloweenArtModifier{controller_, platform::ui::View(view)}));
    panel_->setContent(content);
    content->presentInWindows(host_, *panel_);
    // Built before its first showing, so that it opens at the size its content asks for.
    panel_->contentNeedsUpdate();

    panelScreen_ = panel_->screen() ? std::optional(panel_->screen()->displayNumber) : std::nullopt;
    // Losing the keyboard also clears the presented flag, even if the panel has not been hidden
    // through hide().
    panelSubscriptions_.push_back(panel_->keyChanged.connect([this](bool key) { surfaceLimits_.isPresented.set(key); }));
    panelSubscriptions_.push_back(panel_->frameChanged.connect([this](const Rect&) {
        auto screen = panel_->screen();
        std::optional<std::uint32_t> number = screen ? std::optional(screen->displayNumber) : std::nullopt;
        // Frame changes within one screen end here; the limits are worked out again only when the
        // display number differs from the recorded one.
        if (number == panelScreen_) return;
        panelScreen_ = number;
        updateSurfaceLimits();
    }));
}

} // namespace orvane
