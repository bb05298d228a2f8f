#pragma once

#include "platform/observe/Subscription.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace orvane {
class FocusAppController;
class UpdateController;
} // namespace orvane
namespace orvane::platform {
class RunLoop;
}
namespace orvane::platform::display {
class DisplayHost;
class Window;
} // namespace orvane::platform::display

namespace orvane {

// Owns the first-run setup window, "Welcome to ORVANE", which hosts the onboarding: builds it on
// the first show, reports it open and closed, and when the onboarding finishes closes it and hands
// over to the tray's popover (`onContinue`). Closing it with its close button stores nothing. The
// window is 880 × 600 points (plus the top bar when the shell gives one), not resizable, and
// moves when dragged by its background. Main thread only.
class DisplaySetupWindowController {
public:
    DisplaySetupWindowController(FocusAppController& controller, UpdateController* updates, bool startsAtFirstFocus,
                                 std::function<void()> onContinue, platform::display::DisplayHost& display, platform::RunLoop& loop);
    ~DisplaySetupWindowController();
    DisplaySetupWindowController(const DisplaySetupWindowController&) = delete;
    DisplaySetupWindowController& operator=(const DisplaySetupWindowController&) = delete;

    // Told true on every show and false when the window has closed.
    std::function<void(bool)> onWindowOpenChanged = [](bool) {};
    // The window's top bar (the main menu), above the onboarding; set before the first show.
    std::function<platform::ui::View()> menuBar;

    // Builds the window when there is none, reports it open and brings it forward, active.
    void show();
    // Its own window closed (by the close button or by `finish`); any other window is ignored.
    void windowWillClose(const platform::display::Window& window);
    // The onboarding ended: closes the window, then runs `onContinue`.
    void finish();

    // None until the first show and again once the window has closed.
    const std::shared_ptr<platform::display::Window>& window() const { return window_; }

private:
    platform::ui::View rootView();

    FocusAppController& controller_;
    UpdateController* updates_;
    bool startsAtFirstFocus_;
    std::function<void()> onContinue_;
    platform::display::DisplayHost& display_;
    platform::RunLoop& loop_;
    std::shared_ptr<platform::display::Window> window_;
    platform::Subscription closing_;
    // Held weakly by the view's and the window's callbacks, which do nothing once it is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace orvane
