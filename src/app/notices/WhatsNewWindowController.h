#pragma once

#include <memory>

namespace orvane {
class FocusAppController;
class ReleaseNotice;
} // namespace orvane
namespace orvane::platform::display {
class DisplayHost;
class Window;
} // namespace orvane::platform::display

namespace orvane {

// Owns the What's New window: made on the first presentation, then kept. Closing only hides it,
// and every presentation fills it afresh for the running version (so the call to action follows
// the wallpaper settings of that moment), fits it to its content and brings it forward without
// moving it. Main thread only.
class WhatsNewWindowController {
public:
    WhatsNewWindowController(FocusAppController& controller, ReleaseNotice& notice, platform::display::DisplayHost& display);
    ~WhatsNewWindowController();
    WhatsNewWindowController(const WhatsNewWindowController&) = delete;
    WhatsNewWindowController& operator=(const WhatsNewWindowController&) = delete;

    void present();
    // None before the first presentation.
    const std::shared_ptr<platform::display::Window>& window() const { return window_; }

private:
    void turnOnHalloween();
    void close();

    FocusAppController& controller_;
    ReleaseNotice& notice_;
    platform::display::DisplayHost& display_;
    std::shared_ptr<platform::display::Window> window_;
    // Held weakly by the view's callbacks, which do nothing once the controller is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace orvane
