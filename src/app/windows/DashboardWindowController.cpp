#include "app/windows/DashboardWindowController.h"

#include "app/windows/ClosedWindowMemory.h"
#include "model/projects/ProjectDraft.h"
#include "platform/display/DisplayHost.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewContent.h"
#include "session/FocusAppController.h"
#include "ui/dashboard/DashboardView.h"
#include "ui/design/OrvaneAppearanceTheme.h"
#include "ui/design/OrvaneFocusVisibility.h"
#include "ui/editors/ProjectEditorState.h"
#include "ui/editors/TimerPresetEditorState.h"
#include "wallpaper/HalloweenArt.h"

#include <algorithm>

namespace orvane {

namespace display = platform::display;
using display::Rect;
using display::Size;
using platform::ui::View;

DashboardWindowController::DashboardWindowController(FocusAppController& controller, display::DisplayHost& host,
                                                     platform::RunLoop& loop, UpdateController* updates,
                                                     std::weak_ptr<FennoluxPetWindowController> pibbet,
                                                     std::function<void()> onToggleFennolux,
                                                     std::function<void()> onDefineWallpaperArea,
                                                     std::function<void()> onOpenResolutionPreview)
    : controller_(controller),
      host_(host),
      loop_(loop),
      updates_(updates),
      pibbet_(std::move(pibbet)),
      onToggleFennolux_(std::move(onToggleFennolux)),
      onDefineWallpaperArea_(std::move(onDefineWallpaperArea)),
      onOpenResolutionPreview_(std::move(onOpenResolutionPreview)) {}

DashboardWindowController::~DashboardWindowController() {
    alive_.reset();
    windowSubscriptions_.clear();
    if (window_) window_->close();
}

std::function<void()> DashboardWindowController::weakly(std::function<void(DashboardWindowController&)> action) {
    return [this, weak = std::weak_ptr<bool>(alive_), action = std::move(action)] {
        if (!weak.expired()) action(*this);
    };
}

void DashboardWindowController::show(Destination destination, const std::optional<display::Screen>& screen) {
    if (!window_) {
        if (destination == Destination::dashboard) return presentWindow(screen);
        // A new window opens on the request's page; the request is then applied as well, so the
        // view still sees a new revision.
        if (destination != Destination::newProject || controller_.isIdle()) navigationState_.post(destination);
        presentWindow(screen);
    } else {
        presentWindow(screen);
        if (destination == Destination::dashboard) return;
    }
    // A preset open in its editor closes first: at once when nothing changed, else once the user
    // agrees to discard the changes.
    if (!timerEditorState_) return requestNavigation(destination);
    timerEditorState_->closeBefore(weakly([destination](DashboardWindowController& self) {
        self.requestNavigation(destination);
    }));
}

void DashboardWindowController::presentWindow(const std::optional<display::Screen>& screen) {
    if (!window_) window_ = makeWindow(screen);
    if (onWindowOpenChanged) onWindowOpenChanged(true);
    window_->showAndActivate();
}

void DashboardWindowController::requestNavigation(Destination destination) {
    if (!projectEditorState_) return;
    std::weak_ptr<ProjectEditorState> editor = projectEditorState_;
    projectEditorState_->runOrConfirmDiscard(weakly([editor, destination](DashboardWindowController& self) {
        if (editor.lock()) self.navigate(destination);
    }));
}

void DashboardWindowController::navigate(Destination destination) {
    auto editor = projectEditorState_;
    if (!editor) return;
    if (destination == Destination::newProject) {
        // No project editing while a session or a preset run is active.
        if (!controller_.isIdle()) return;
        auto draft = ProjectDraft::newProject(loop_.clock().now());
        editor->originalDraft.set(draft);
        editor->draft.set(draft);
    }
    navigationState_.post(destination);
}

bool DashboardWindowController::windowShouldClose(display::Window& window) {
    if (&window != window_.get()) return true;
    if (timerEditorState_ && timerEditorState_->draft.get()) {
        timerEditorState_->closeBefore(weakly([](DashboardWindowController& self) { self.closeWindow(); }));
        return false;
    }
    if (projectEditorState_ && projectEditorState_->hasUnsavedChanges()) {
        std::weak_ptr<display::Window> asked = window_;
        projectEditorState_->pendingAction = weakly([asked](DashboardWindowController& self) {
            if (auto w = asked.lock(); w && w == self.window_) self.closeWindow();
        });
        projectEditorState_->showDiscard.set(true);
        return false;
    }
    return true;
}

void DashboardWindowController::windowDidClose(display::Window& window) {
    if (&window != window_.get()) return;
    windowSubscriptions_.clear();
    window.setContent(nullptr);
    // The window is still closing (this runs inside its close): it is let go on the next turn.
    loop_.post([closing = std::move(window_)]() mutable {
        closing->shouldClose = nullptr;
        closing.reset();
        releaseClosedWindowMemory();
    });
    window_.reset();
    if (onWindowOpenChanged) onWindowOpenChanged(false);
    // An unfinished edit never outlives its window.
    projectEditorState_.reset();
    timerEditorState_.reset();
}

void DashboardWindowController::closeWindow() {
    if (!window_) return;
    auto window = window_;
    window->close();
    if (window_ == window) windowDidClose(*window);
}

std::shared_ptr<display::Window> DashboardWindowController::makeWindow(const std::optional<display::Screen>& screen) {
    projectEditorState_ = std::make_shared<ProjectEditorState>();
    projectEditorState_->follow(controller_.projects());
    timerEditorState_ = std::make_shared<TimerPresetEditorState>();

    DashboardPlace place = applying(navigationState_.destination(),
                                    DashboardPlace{DashboardSection::today, DashboardSettingsSection::timer});
    DashboardView dashboard{
        .updates = updates_,
        .pibbet = pibbet_,
        .controller = controller_,
        .onToggleFennolux = onToggleFennolux_,
        .onDefineWallpaperArea = onDefineWallpaperArea_,
        .onOpenResolutionPreview = onOpenResolutionPreview_,
        .selection = place.section,
        .worldSection = DashboardWorldSection::live,
        .settingsSection = place.settingsSection,
        .projectEditorState = projectEditorState_,
        .timerEditorState = timerEditorState_,
        .navigationState = navigationState_,
        .browsedWorldID = controller_.activeWorldID().get(),
        .isShowingResetConfirmation = false,
        .selectedArchiveObjectID = std::nullopt,
        .requestedHistorySessionID = std::nullopt,
        .keepsLiveWorldMounted = false,
        .theme = ForestTheme::active(),
    };
    // The window opens with the focus in the dashboard, not on the menu bar above it.
    View root = View(HalloweenArtModifier{controller_, View(dashboard)}).prefersDefaultFocus();
    double barHeight = 0;
    if (menuBar) {
        TopBar bar = menuBar();
        barHeight = std::max(0.0, bar.height);
        // The strip's menus show their focus rings as the pages' controls do: from a navigation
        // key until the next press anywhere in the window.
        root = platform::ui::VStack(0, {bar.content.frame({.maxWidth = platform::ui::infinity, .minHeight = barHeight,
                                                            .maxHeight = barHeight}),
                                        root})
                   .modifier(OrvaneFocusVisibilityModifier{});
    }

    Size content{contentSize.width, contentSize.height + barHeight};
    auto options = display::WindowOptions::normal(windowTitle, content);
    options.appearance = windowAppearance(storedOrvaneAppearanceTheme());
    options.minSize = Size{minimumContentSize.width, minimumContentSize.height + barHeight};
    // A screen with no visible area to speak of is treated as no screen: a window cut to nothing
    // would be shown and never seen. Without a screen the host centres the window.
    if (screen && !screen->visibleFrame.isEmpty()) {
        const Rect& visible = screen->visibleFrame;
        Size size{std::min(visible.width, content.width), std::min(visible.height, content.height)};
        options.size = size;
        options.frame = Rect{visible.midX() - size.width / 2, visible.midY() - size.height / 2, size.width, size.height};
        options.minSize = Size{std::min(size.width, options.minSize->width), std::min(size.height, options.minSize->height)};
    }
    auto window = host_.createWindow(options);

    auto view = std::make_shared<platform::ui::ViewContent>(root);
    window->setContent(view);
    view->presentInWindows(host_, *window);
    // Built now rather than at the first draw, so that the view already watches the navigation
    // state when a request arrives in the same turn as the window.
    view->graph().update();
    display::Window* raw = window.get();
    std::weak_ptr<bool> weak = alive_;
    window->shouldClose = [this, weak, raw] { return weak.expired() || windowShouldClose(*raw); };
    windowSubscriptions_.push_back(window->willClose.connect([this, raw] { windowDidClose(*raw); }));
    return window;
}

} // namespace orvane
