#include "app/StatusPopover.h"

#include "platform/display/DisplayHost.h"
#include "platform/display/PopupPlacement.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ViewContent.h"
#include "ui/design/OrvaneAppearanceTheme.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane {

namespace display = platform::display;
using display::Rect;
using display::Size;

Rect panelCornerAnchor(const display::Screen& screen) {
    const Rect& work = screen.visibleFrame;
    // Screen space has y up: the top of the work area is its maxY.
    bool cutAtTop = work.maxY() < screen.frame.maxY();
    bool cutAtBottom = work.minY() > screen.frame.minY();
    double edge = cutAtBottom && !cutAtTop ? work.minY() : work.maxY();
    // A sliver at the edge where a tray icon would sit: the popup opens away from it, into the
    // work area, and is kept inside it.
    return {work.maxX() - 40, edge, 24, 0};
}

StatusPopover::StatusPopover(display::DisplayHost& display, platform::RunLoop& loop) : display_(display), loop_(loop) {}

StatusPopover::~StatusPopover() {
    animation_.cancel();
    subscriptions_.clear();
    if (window_) window_->close();
}

bool StatusPopover::isShown() const { return window_ && window_->isVisible(); }

Rect StatusPopover::frameFor(Size size) const {
    display::PopupAnchor anchor{iconFrame_, display::PopupEdge::below, 4};
    std::optional<Rect> bounds;
    auto screens = display_.screens();
    if (auto s = display::screenContaining(screens, {iconFrame_.midX(), iconFrame_.midY()})) bounds = s->visibleFrame;
    else if (auto primary = display::primaryScreen(screens)) bounds = primary->visibleFrame;
    return display::popupFrame(anchor, size, bounds);
}

void StatusPopover::show(const Rect& iconFrame) {
    if (isShown()) return;
    iconFrame_ = iconFrame;
    auto options = display::WindowOptions::popup({iconFrame, display::PopupEdge::below, 4}, contentSize_);
    // Named for assistive technology, which reads the window by its title.
    options.title = "ORVANE";
    options.appearance = windowAppearance(storedOrvaneAppearanceTheme());
    window_ = display_.createWindow(options);
    auto content = std::make_shared<platform::ui::ViewContent>(makeContent ? makeContent() : platform::ui::View());
    window_->setContent(content);
    content->presentInWindows(display_, *window_);
    closedByAPress_.reset();
    subscriptions_.push_back(window_->dismissed.connect([this](display::DismissReason reason) {
        if (reason == display::DismissReason::outsideClick) {
            // Closed as the keyboard went elsewhere (through XWayland) there is no press: where the
            // pointer is stands for it.
            const auto& press = window_->closingPress();
            closedByAPress_ = PopoverClosingPress{press ? press->screenLocation : display_.pointerLocation(),
                                                  press ? press->timestamp : std::nullopt, loop_.clock().monotonic()};
        }
        performClose();
    }));
    window_->showAndActivate();
}

void StatusPopover::performClose() {
    if (!window_) return;
    animation_.cancel();
    subscriptions_.clear();
    auto closing = std::move(window_);
    closing->close();
    if (onDidClose) onDidClose();
}

bool isClickOfClosingPress(const PopoverClosingPress& press, const IconClickReport& click) {
    // From a press to the panel's report of its release: a click's length and a bus call's.
    constexpr double clickLength = 0.6;
    // How far a press on the icon may lie from where the tray says it was clicked (a point on the
    // icon, or the icon's frame): as far as a panel's icon reaches.
    constexpr double iconReach = 48;
    if (click.clicked) {
        const Rect& at = *click.clicked;
        double dx = std::max({at.minX() - press.where.x, 0.0, press.where.x - at.maxX()});
        double dy = std::max({at.minY() - press.where.y, 0.0, press.where.y - at.maxY()});
        if (std::hypot(dx, dy) > iconReach) return false;
    }
    if (press.pressedAt && click.pressedAt) return *press.pressedAt == *click.pressedAt;
    return click.takenAt - press.takenAt <= clickLength;
}

bool StatusPopover::takeCloseByAPressOn(const std::optional<Rect>& clicked, std::optional<std::uint64_t> pressedAt) {
    auto press = std::exchange(closedByAPress_, std::nullopt);
    if (!press || isShown()) return false;
    return isClickOfClosingPress(*press, IconClickReport{clicked, pressedAt, loop_.clock().monotonic()});
}

void StatusPopover::setContentSize(Size size, double duration) {
    Size from = contentSize_;
    contentSize_ = size;
    animation_.cancel();
    if (!window_) return;
    if (duration <= 0) {
        window_->setFrame(frameFor(size));
        return;
    }
    const double began = loop_.clock().monotonic();
    auto curve = platform::ui::Animation::easeInOut(duration);
    animation_ = loop_.repeating(1.0 / 60, [this, from, size, began, curve] {
        if (!window_) return animation_.cancel();
        double elapsed = loop_.clock().monotonic() - began;
        if (curve.isFinished(elapsed)) {
            animation_.cancel();
            window_->setFrame(frameFor(size));
            return;
        }
        double t = curve.progress(elapsed);
        window_->setFrame(frameFor({from.width + (size.width - from.width) * t, from.height + (size.height - from.height) * t}));
    });
}

} // namespace orvane
