#pragma once

// The dashboard: the program's one ordinary window (today's page, the world, progress, history and
// every setting). Built on demand, brought forward by later requests, destroyed when it closes and
// built anew by the next request. Navigation requests from the menu, the popover, the Quick Focus
// panel and the companion come here; unsaved edits in the project and preset editors are asked
// about before a request or a close throws them away.

#include "platform/display/Geometry.h"
#include "platform/display/Screen.h"
#include "platform/observe/Subscription.h"
#include "platform/ui/View.h"
#include "ui/design/DashboardNavigationState.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::platform {
class RunLoop;
}
namespace orvane::platform::display {
class DisplayHost;
class Window;
} // namespace orvane::platform::display

namespace orvane {

class FennoluxPetWindowController;
class FocusAppController;
class ProjectEditorState;
class TimerPresetEditorState;
class UpdateController;

class DashboardWindowController {
public:
    using Destination = DashboardNavigationState::Destination;

    static constexpr const char* windowTitle = "ORVANE";
    static constexpr platform::display::Size contentSize{1320, 820};
    static constexpr platform::display::Size minimumContentSize{1100, 720};

    // A bar across the top of the window (the program's menus, on desktops that have no global
    // menu bar), `height` points high, above the dashboard's content.
    struct TopBar {
        platform::ui::View content;
        double height = 0;
    };

    // Opens no window. `updates` and the companion are only handed to the dashboard's view.
    DashboardWindowController(FocusAppController& controller, platform::display::DisplayHost& host,
                              platform::RunLoop& loop, UpdateController* updates,
                              std::weak_ptr<FennoluxPetWindowController> pibbet, std::function<void()> onToggleFennolux,
                              std::function<void()> onDefineWallpaperArea, std::function<void()> onOpenResolutionPreview);
    ~DashboardWindowController();
    DashboardWindowController(const DashboardWindowController&) = delete;
    DashboardWindowController& operator=(const DashboardWindowController&) = delete;

    // Told true each time the window is shown and false when it closes.
    std::function<void(bool)> onWindowOpenChanged;
    // The window's top bar, asked for each time a window is built; unset, the window has none.
    std::function<TopBar()> menuBar;

    // Opens the window (on `screen`'s visible frame) or brings it forward, at `destination`;
    // `dashboard` leaves an open window's page as it is.
    void show(Destination destination, const std::optional<platform::display::Screen>& screen = std::nullopt);
    // Builds the window if there is none, reports it open and brings it forward with the keyboard.
    void presentWindow(const std::optional<platform::display::Screen>& screen = std::nullopt);
    // Applies the destination, unless the project editor holds unsaved changes: then it asks the
    // user first, and moves only when the changes are discarded.
    void requestNavigation(Destination destination);
    // Applies the destination to the navigation state (a new project opens its editor first).
    void navigate(Destination destination);
    // Closes the window, as far as the editors let it.
    void closeWindow();

    // The window's close request: refused (and turned into the editor's discard question) while a
    // preset is open in the editor or the project editor holds unsaved changes.
    bool windowShouldClose(platform::display::Window& window);
    void windowDidClose(platform::display::Window& window);

    DashboardNavigationState& navigationState() { return navigationState_; }
    platform::display::Window* window() const { return window_.get(); }
    const std::shared_ptr<ProjectEditorState>& projectEditorState() const { return projectEditorState_; }
    const std::shared_ptr<TimerPresetEditorState>& timerEditorState() const { return timerEditorState_; }

private:
    std::shared_ptr<platform::display::Window> makeWindow(const std::optional<platform::display::Screen>& screen);
    std::function<void()> weakly(std::function<void(DashboardWindowController&)> action);

    FocusAppController& controller_;
    platform::display::DisplayHost& host_;
    platform::RunLoop& loop_;
    UpdateController* updates_;
    std::weak_ptr<FennoluxPetWindowController> pibbet_;
    std::function<void()> onToggleFennolux_;
    std::function<void()> onDefineWallpaperArea_;
    std::function<void()> onOpenResolutionPreview_;
    DashboardNavigationState navigationState_;
    std::shared_ptr<platform::display::Window> window_;
    std::vector<platform::Subscription> windowSubscriptions_;
    std::shared_ptr<ProjectEditorState> projectEditorState_;
    std::shared_ptr<TimerPresetEditorState> timerEditorState_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
