// The tray item and its popover.

#include "app/AppDelegate.h"

#include "app/StatusImage.h"
#include "app/StatusPopover.h"
#include "app/windows/ClosedWindowMemory.h"
#include "app/windows/QuickFocusWindowController.h"
#include "platform/display/DisplayHost.h"
#include "platform/display/StatusItem.h"
#include "platform/observe/NotificationCenter.h"
#include "platform/system/SystemEvents.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/detail/Presentations.h"
#include "platform/ui/nodes/MenuNodes.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneAppearanceTheme.h"
#include "ui/timer/ContentView.h"
#include "wallpaper/HalloweenArt.h"

#include <utility>

namespace orvane {

namespace display = platform::display;
using display::Rect;
using display::Size;

void AppDelegate::installStatusItem() {
    statusItem_ = env_.display.createStatusItem();
    refreshStatusItem();
    releaseNoticeObservation_ = releaseNotice_->objectWillChange.connect(
        [this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired()) env_.loop.post(weakly([](AppDelegate& self) { self.refreshStatusItem(); }));
        });
    observers_.push_back(statusItem_->clicked.connect([this](const display::StatusClick& click) {
        statusItemClicked(click.button, click.iconFrame, click.pressedAt);
    }));
    // Trays that draw the menu themselves get its rows; the others report a right click, on which
    // the same items open as the program's own pop-up menu. Some of those trays (GNOME's) open
    // their menu on a left click and leave the popover to a double click few people try: there
    // the menu's first row opens it.
    std::vector<platform::ui::MenuItem> rows{
        platform::ui::MenuItem::button("Open ORVANE", weakly([](AppDelegate& self) { self.showPopover(); })),
        platform::ui::MenuItem::separator()};
    for (auto& item : statusMenuItems()) rows.push_back(std::move(item));
    std::vector<display::TrayMenuItem> trayMenu;
    for (const auto& item : rows)
        trayMenu.push_back({.title = item.title,
                            .isSeparator = item.kind == platform::ui::MenuItem::Kind::separator,
                            .enabled = item.enabled,
                            .checked = item.checked,
                            .action = item.action});
    statusItem_->setMenu(std::move(trayMenu));
    observers_.push_back(statusItem_->menuWillOpen.connect([this] { popover_->performClose(); }));

    popover_->onDidClose = weakly([](AppDelegate& self) { self.popoverDidClose(); });
    popover_->setContentSize(initialPopoverSize);
    popover_->makeContent = [this] {
        std::weak_ptr<bool> alive = alive_;
        ContentView content{
            *controller_,
            timerSurfaceLimits_,
            *releaseNotice_,
            [this, alive](DashboardNavigationState::Destination destination) {
                if (!alive.expired()) navigate(destination);
            },
            weakly([](AppDelegate& self) { self.openDashboard(); }),
            weakly([](AppDelegate& self) { self.toggleFennolux(); }),
            [this, alive](Size size) {
                if (alive.expired()) return;
                popoverResize_.schedule(size, [this, alive](Size s) {
                    if (!alive.expired()) resizePopover(s);
                });
            },
        };
        return platform::ui::View(HalloweenArtModifier{*controller_, platform::ui::View(content)});
    };
}

void AppDelegate::refreshStatusItem() {
    if (!statusItem_) return;
    StatusImage image{env_.statusIconFile, releaseNotice_->hasNotice()};
    statusItemShowsBadge_ = image.hasNotice;
    statusItem_->setPainter([image](cairo_t* cr, Size size, display::Color foreground) { image.paint(cr, size, foreground); });
    std::string symbolic = image.symbolicIconName(env_.statusIconTheme);
    statusItem_->setIconName(symbolic, symbolic.empty() ? "" : env_.statusIconTheme.string());
    statusItem_->setAccessibilityLabel(image.hasNotice ? "ORVANE, update notice" : "ORVANE");
    statusItem_->refresh();
}

std::vector<platform::ui::MenuItem> AppDelegate::statusMenuItems() {
    // The program has no window to quit it from while none is open, and the alert about another
    // copy sends the person to the tray icon for it.
    return {platform::ui::MenuItem::button("Settings…", weakly([](AppDelegate& self) { self.perform(MenuAction::openSettings); })),
            platform::ui::MenuItem::button("What's New…", weakly([](AppDelegate& self) { self.perform(MenuAction::showWhatsNew); })),
            platform::ui::MenuItem::separator(),
            platform::ui::MenuItem::button("Quit ORVANE", weakly([](AppDelegate& self) { self.perform(MenuAction::terminate); }))};
}

void AppDelegate::statusItemClicked(display::PointerButton button, std::optional<Rect> iconFrame, std::optional<std::uint64_t> pressedAt) {
    if (iconFrame && !iconFrame->isEmpty()) lastIconFrame_ = iconFrame;
    if (button == display::PointerButton::right) {
        popover_->performClose();
        if (!statusItem_) return;
        if (auto frame = statusButtonFrame()) showStatusMenu(*frame);
        return;
    }
    if (popover_->isShown()) popover_->performClose();
    else if (!popover_->takeCloseByAPressOn(iconFrame, pressedAt)) showPopover();
}

void AppDelegate::showStatusMenu(const Rect& iconFrame) {
    closeStatusMenu();
    auto items = statusMenuItems();
    std::weak_ptr<bool> alive = alive_;
    auto choose = [this, alive, items](std::size_t index) {
        if (alive.expired()) return;
        closeStatusMenu();
        if (index < items.size() && items[index].action) items[index].action();
    };
    // Framed as every menu of the program is: a panel with its border and shadow. Its first item
    // is lit, so the keys go on from there and a screen reader has an item to say as it opens;
    // it reads as the program's menu.
    auto content = std::make_shared<platform::ui::ViewContent>(platform::ui::detail::presentationChrome(
        platform::ui::PresentationKind::menu, platform::ui::MenuPanel(items, choose, 160, {}, true), platform::ui::Edges::top, 0));
    content->standsAs = platform::ui::PresentationKind::menu;
    Size size = content->preferredSize().value_or(Size{180, 60});
    auto options = display::WindowOptions::popup({iconFrame, display::PopupEdge::below, 2}, size);
    options.title = "ORVANE";
    options.appearance = windowAppearance(storedOrvaneAppearanceTheme());
    options.transparent = true;
    options.background = display::Color{0, 0, 0, 0};
    statusMenuWindow_ = env_.display.createWindow(options);
    statusMenuWindow_->setContent(content);
    observers_.push_back(statusMenuWindow_->dismissed.connect([this, alive](display::DismissReason) {
        if (!alive.expired()) env_.loop.post(weakly([](AppDelegate& self) { self.closeStatusMenu(); }));
    }));
    statusMenuWindow_->showAndActivate();
}

void AppDelegate::closeStatusMenu() {
    if (!statusMenuWindow_) return;
    auto window = std::move(statusMenuWindow_);
    window->close();
}

std::optional<Rect> AppDelegate::statusButtonFrame() const {
    if (!statusItem_) return std::nullopt;
    if (auto frame = statusItem_->frame(); frame && !frame->isEmpty()) return frame;
    return lastIconFrame_;
}

std::optional<display::Screen> AppDelegate::statusButtonScreen() const {
    auto frame = statusButtonFrame();
    if (!frame) return std::nullopt;
    return display::screenContaining(env_.display.screens(), {frame->midX(), frame->midY()});
}

void AppDelegate::showPopover() {
    if (!statusItem_ || !controller_) return;
    if (quickFocusWindowController_) quickFocusWindowController_->hide();
    if (popover_->isShown()) return;
    statusItem_->leaveShellOverview();
    auto screen = statusButtonScreen();
    timerSurfaceLimits_.updateAvailableSize(screen ? std::optional(screen->visibleFrame) : std::nullopt, popoverVerticalInset);
    timerSurfaceLimits_.isPresented.set(true);
    Rect anchor;
    if (auto frame = statusButtonFrame()) anchor = *frame;
    else if (auto primary = env_.display.primaryScreen()) anchor = panelCornerAnchor(*primary);
    popover_->show(anchor);
    sayActiveSessionWhenKey(popover_->window());
    popoverAwaitsItsSize_ = true;
    env_.loop.post(weakly([](AppDelegate&) { platform::NotificationCenter::defaultCenter().post(popoverDidOpenNotification); }));
}

void AppDelegate::togglePopover() {
    if (popover_->isShown()) popover_->performClose();
    else showPopover();
}

void AppDelegate::popoverDidClose() {
    popoverAwaitsItsSize_ = false;
    timerSurfaceLimits_.isPresented.set(false);
    // Once the closed popup is let go, on the next turn.
    env_.loop.post([] { releaseClosedWindowMemory(); });
}

bool AppDelegate::isPopoverShown() const { return popover_->isShown(); }

Size AppDelegate::popoverContentSize() const { return popover_->contentSize(); }

display::Window* AppDelegate::popoverWindow() const { return popover_->window(); }

void AppDelegate::resizePopover(Size size) {
    // The size a page asks for as the popover opens is taken at once: grown into from the size
    // the popover had, the page would show clipped and off-centre meanwhile, and a screen reader
    // reads the popover just then, as it takes the keyboard.
    bool opening = std::exchange(popoverAwaitsItsSize_, false);
    if (popover_->contentSize() == size) return;
    popover_->setContentSize(size, opening || env_.events.reduceMotion.get() ? 0 : popoverResizeDuration);
}

} // namespace orvane
