// The main menu's validation and the command handlers.

#include "app/AppDelegate.h"

#include "app/AboutWindow.h"
#include "app/HostServices.h"
#include "app/StatusPopover.h"
#include "app/windows/DashboardWindowController.h"
#include "app/windows/QuickFocusWindowController.h"
#include "diagnostics/AppDiagnostics.h"
#include "diagnostics/DiagnosticsExport.h"
#include "platform/display/DisplayHost.h"
#include "platform/ui/EditCommand.h"
#include "platform/ui/ViewContent.h"
#include "session/FocusAppController.h"
#include "ui/companion/FennoluxPetWindowController.h"
#include "updates/UpdateController.h"

#include <string>

namespace orvane {

namespace display = platform::display;

// The return value says whether the item is enabled; the title and check mark are written straight
// into `item`, and storing `enabled` is left to the caller. An item without an action counts as
// enabled and is left as it is.
bool AppDelegate::validateMenuItem(MainMenuItem& item) const {
    if (!item.action) return true;
    FocusAppController* c = controller_.get();
    switch (*item.action) {
    case MenuAction::checkForUpdates: {
        // An update whose installation was put off keeps the item enabled even while a new check
        // is not possible, so the person can still reach it.
        bool deferred = updateController_ && updateController_->hasDeferredInstallation().get();
        item.title = deferred ? "Install Update…" : "Check for Updates…";
        return updateController_ && (updateController_->canCheckForUpdates().get() || deferred);
    }
    case MenuAction::toggleDiagnostics: item.checked = env_.diagnostics.isEnabled(); return true;
    case MenuAction::startFocusCommand: {
        if (!c) return false;
        // The title is set even when the item ends up disabled. A preset run waiting for its next
        // focus reads "Start Next Focus", yet a pending break or an active session still disables
        // the item.
        const auto& run = c->activeTimerPresetRun().get();
        item.title = run && run->phase == TimerPresetRunPhase::awaitingFocus ? "Start Next Focus" : "Start Focus";
        return !c->activeSession().get() && !c->pendingBreakKind().get();
    }
    case MenuAction::togglePauseCommand: {
        if (!c) return false;
        const auto& session = c->activeSession().get();
        // Without a session the item keeps the title it came with and is disabled.
        if (session) item.title = session->status == SessionStatus::paused ? "Resume Focus" : "Pause Focus";
        return session.has_value();
    }
    case MenuAction::cancelSessionCommand: {
        if (!c) return false;
        // A preset run is enough by itself: between two of its sessions, with no active session,
        // the item is still enabled and reads "End Preset".
        bool run = c->activeTimerPresetRun().get().has_value();
        item.title = run ? "End Preset" : "Cancel Session";
        return run || c->activeSession().get().has_value();
    }
    case MenuAction::openProjectFolderCommand: {
        if (!c) return false;
        auto folder = c->resolvedProjectFolder(c->selectedProjectID().get());
        return folder && folder->isAvailable;
    }
    // Everything else is always enabled, the edit commands included: with no text field to act on,
    // performEditCommand simply finds no taker.
    default: return true;
    }
}

// Works on a newly made menu, so the installed `mainMenu_` is not touched. The lambda is held in a
// std::function because it has to call itself for submenus.
MainMenu AppDelegate::validatedMainMenu() const {
    MainMenu menu = makeMainMenu();
    std::function<void(MainMenu&)> validate = [&](MainMenu& m) {
        for (auto& item : m.items) {
            // An item that opens a submenu is not validated itself, only what lies inside it.
            if (item.submenu) validate(*item.submenu);
            else if (!item.isSeparator) item.enabled = validateMenuItem(item);
        }
    };
    validate(menu);
    return menu;
}

// Puts the program's own menu back when the installed one is not it. This destroys the earlier
// menu, so pointers to its items do not survive the call.
void AppDelegate::applicationDidUpdate() {
    if (!controller_) return;
    if (!isOwnMainMenu(mainMenu_.get())) mainMenu_ = std::make_unique<MainMenu>(makeMainMenu());
}

bool AppDelegate::handleKeyEquivalent(const display::KeyEvent& event) {
    if (!controller_ || !mainMenu_) return false;
    // Must come before the lookup: it may replace the menu that `item` is about to point into.
    applicationDidUpdate();
    MainMenuItem* item = itemForKey(*mainMenu_, event);
    if (!item) return false;
    // A disabled item's shortcut does nothing, but the key is still the menu's.
    MainMenuItem validated = *item;
    // Validating the copy leaves the installed menu's titles and check marks alone. With no
    // session, for example, the pause shortcut is refused here but still reported as used.
    if (validateMenuItem(validated)) perform(*item->action);
    return true;
}

// Does not ask validateMenuItem, so a caller that cares whether a command is enabled checks first.
// Commands that need the controller do nothing while there is none.
void AppDelegate::perform(MenuAction action) {
    switch (action) {
    case MenuAction::orderFrontStandardAboutPanel: showAbout(); break;
    case MenuAction::showWhatsNew: showWhatsNew(); break;
    case MenuAction::openSettings: navigate(DashboardNavigationState::Destination::settings); break;
    case MenuAction::checkForUpdates:
        if (updateController_) updateController_->checkForUpdates();
        break;
    case MenuAction::toggleDiagnostics: env_.diagnostics.setEnabled(!env_.diagnostics.isEnabled()); break;
    case MenuAction::exportDiagnostics: exportDiagnostics(); break;
    case MenuAction::terminate: terminate(); break;
    case MenuAction::showQuickFocus: showQuickFocus(); break;
    case MenuAction::startFocusCommand:
        if (controller_) controller_->startFocus();
        break;
    case MenuAction::togglePauseCommand:
        if (controller_) controller_->togglePause();
        break;
    case MenuAction::cancelSessionCommand:
        if (controller_) controller_->cancelSession();
        break;
    case MenuAction::openDashboard: openDashboard(); break;
    case MenuAction::toggleFennolux: toggleFennolux(); break;
    case MenuAction::openProjectFolderCommand:
        if (controller_) controller_->openProjectFolder(controller_->selectedProjectID().get());
        break;
    case MenuAction::undo:
    case MenuAction::redo:
    case MenuAction::cut:
    case MenuAction::copy:
    case MenuAction::paste:
    case MenuAction::selectAll: performEditCommand(action); break;
    }
    // Emitted after the handler, even one that did nothing, so that listeners see the state the
    // command left behind.
    menuNeedsUpdate_.emit();
}

void AppDelegate::performEditCommand(MenuAction action) {
    using platform::ui::EditCommand;
    // Select All is the fallback, so only the six edit actions may be passed in.
    EditCommand command = action == MenuAction::undo ? EditCommand::undo
                          : action == MenuAction::redo ? EditCommand::redo
                          : action == MenuAction::cut  ? EditCommand::cut
                          : action == MenuAction::copy ? EditCommand::copy
                          : action == MenuAction::paste ? EditCommand::paste
                                                        : EditCommand::selectAll;
    // The focused text field of the window with the keyboard, else of any window that has one.
    auto windows = env_.display.windows();
    // Moves the window with the keyboard to the front and keeps the others in order: A, B (key), C
    // becomes B, A, C.
    std::stable_partition(windows.begin(), windows.end(), [](const auto& w) { return w->isKey(); });
    for (auto& window : windows) {
        auto content = std::dynamic_pointer_cast<platform::ui::ViewContent>(window->content());
        // Windows with another kind of content, or with nothing that can take the command, are
        // passed over; at most one window receives it.
        if (content && content->graph().canPerform(command)) {
            content->graph().perform(command);
            return;
        }
    }
}

void AppDelegate::showWhatsNew() {
    popover_->performClose();
    releaseNotice_->acknowledge();
    releaseNotice_->presentWhatsNew();
}

// Works as a toggle: a call while the panel is visible hides it. The request is recorded and the
// popover closed in either case.
void AppDelegate::showQuickFocus() {
    env_.diagnostics.record(DiagnosticEvent::quickFocusRequested);
    popover_->performClose();
    if (!quickFocusWindowController_) return;
    auto* panel = quickFocusWindowController_->panel();
    if (panel && panel->isVisible()) {
        quickFocusWindowController_->hide();
        return;
    }
    // Run by the desktop's hot key over GNOME Shell's overview (up at login): as the popover does,
    // the panel leaves it first, else it would show unseen behind it.
    if (statusItem_) statusItem_->leaveShellOverview();
    quickFocusWindowController_->show();
    // The panel is fetched again because the pointer read earlier may have been null before
    // show().
    sayActiveSessionWhenKey(quickFocusWindowController_->panel());
}

void AppDelegate::sayActiveSessionWhenKey(display::Window* window) {
    // Drops any earlier wait first, so only the surface shown last can trigger the announcement.
    activeSessionSaid_ = {};
    if (!window || !sessionAnnouncer_) return;
    // After the window's own news (its focused control), as it takes the keyboard.
    if (window->isKey()) return sessionAnnouncer_->sayActiveSession();
    std::weak_ptr<bool> alive = alive_;
    // Losing the keyboard is ignored and the wait goes on.
    activeSessionSaid_ = window->keyChanged.connect([this, alive](bool key) {
        if (alive.expired() || !key) return;
        // Ends the wait after the first time, so returning to the window later does not repeat the
        // announcement.
        activeSessionSaid_ = {};
        sessionAnnouncer_->sayActiveSession();
    });
}

void AppDelegate::openDashboard() {
    env_.diagnostics.record(DiagnosticEvent::dashboardRequested);
    // Chosen before the popover closes, since closing it may change which window has the keyboard,
    // one of the things targetScreen goes by.
    auto screen = targetScreen();
    popover_->performClose();
    if (dashboardWindowController_) dashboardWindowController_->presentWindow(screen);
}

void AppDelegate::toggleFennolux() {
    if (!fennoluxPetWindowController_) return;
    if (fennoluxPetWindowController_->isVisible.get()) fennoluxPetWindowController_->hide();
    else fennoluxPetWindowController_->show();
}

void AppDelegate::navigate(DashboardNavigationState::Destination destination) {
    auto screen = targetScreen();
    popover_->performClose();
    if (quickFocusWindowController_) quickFocusWindowController_->hide();
    if (dashboardWindowController_) dashboardWindowController_->show(destination, screen);
}

// Tries the tray item's screen, the key window's, the one under the pointer, the primary one, then
// the first listed. A key window without a screen does not end the search. Callers must accept an
// empty result, as when no screen is connected.
std::optional<display::Screen> AppDelegate::targetScreen() const {
    if (auto s = statusButtonScreen()) return s;
    auto screens = env_.display.screens();
    for (auto& w : env_.display.windows())
        if (w->isKey())
            if (auto s = w->screen()) return s;
    if (auto s = display::screenContaining(screens, env_.display.pointerLocation())) return s;
    if (auto s = display::primaryScreen(screens)) return s;
    if (!screens.empty()) return screens.front();
    return std::nullopt;
}

void AppDelegate::exportDiagnostics() {
    // Made at the first export and kept. The inventory comes first because the exporter is built
    // on it, and its earlier place among the fields means it is also destroyed later.
    if (!displayInventory_) displayInventory_ = std::make_unique<HostDisplayInventory>(env_.display);
    if (!diagnosticsExport_)
        diagnosticsExport_ = std::make_unique<DiagnosticsExport>(env_.diagnostics, env_.savePanel, env_.alerts, *displayInventory_);
    // The command comes from the dashboard's menus: the panel belongs to it.
    auto* dashboard = dashboardWindowController() ? dashboardWindowController()->window() : nullptr;
    // A missing or hidden dashboard gives 0 instead of a window's id.
    diagnosticsExport_->exportDiagnostics(dashboard && dashboard->isVisible() ? dashboard->nativeID() : 0);
}

void AppDelegate::showAbout() {
    if (!aboutWindow_) aboutWindow_ = std::make_unique<AboutWindow>(env_.display, env_.logoFile, env_.version.version, env_.version.build);
    aboutWindow_->show();
}

} // namespace orvane
