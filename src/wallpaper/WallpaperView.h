#pragma once

// The content of one desktop window: the forest of its display (a `WallpaperSceneDriver`),
// drawing into the window's scene content while the window is on screen. Destroying it is the
// view disappearing: the scene is emptied and stops drawing.

#include "platform/display/Window.h"
#include "platform/observe/Subscription.h"
#include "platform/runloop/RunLoop.h"
#include "platform/scene/SceneContent.h"
#include "wallpaper/WallpaperSceneDriver.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane::platform::display {
class DisplayHost;
}

namespace orvane {

class FocusAppController;

class WallpaperView {
public:
    // Shows itself in `window` (as its content) from now on.
    WallpaperView(FocusAppController& controller, std::string displayIdentifier, platform::display::Window& window,
                  platform::display::DisplayHost& display, platform::RunLoop& loop);
    ~WallpaperView();
    WallpaperView(const WallpaperView&) = delete;
    WallpaperView& operator=(const WallpaperView&) = delete;

    const std::string& displayIdentifier() const { return driver_->displayIdentifier(); }
    WallpaperRenderState renderState() const { return driver_->renderState(); }

    const std::shared_ptr<ForestWallpaperScene>& scene() const { return driver_->scene(); }
    ForestSceneRendererView& rendererView() { return driver_->rendererView(); }
    const std::shared_ptr<platform::scene::SceneContent>& content() const { return content_; }

private:
    void windowVisibilityChanged(bool visible);
    std::optional<double> windowScale() const;

    platform::display::Window& window_;
    std::shared_ptr<platform::scene::SceneContent> content_;
    std::unique_ptr<WallpaperSceneDriver> driver_;
    std::vector<platform::Subscription> subscriptions_;
};

} // namespace orvane
