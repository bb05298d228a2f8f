#pragma once

// The content of one desktop window: it turns the controller's state into the render state of
// its display and shows it through the scene view's reactions, drawing into the window's scene
// content. It re-evaluates at most once per turn of the run loop, however many of the
// controller's fields changed in it. Destroying it is the view disappearing: the scene is
// emptied and stops drawing.

#include "platform/display/Window.h"
#include "platform/observe/Subscription.h"
#include "platform/runloop/RunLoop.h"
#include "platform/scene/SceneContent.h"
#include "wallpaper/ForestSceneRendererView.h"
#include "wallpaper/ForestWallpaperSceneHolder.h"
#include "wallpaper/SpriteKitWallpaperView.h"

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

    const std::string& displayIdentifier() const { return displayIdentifier_; }
    // The render state of this display: the controller's, with the display's own canvas layout
    // unless the state forces the standard one.
    WallpaperRenderState renderState() const;

    const std::shared_ptr<ForestWallpaperScene>& scene() const { return holder_.scene; }
    ForestSceneRendererView& rendererView() { return renderer_; }
    const std::shared_ptr<platform::scene::SceneContent>& content() const { return content_; }

private:
    SpriteKitWallpaperView makeSceneView() const;
    void scheduleEvaluation();
    void evaluate();
    void windowVisibilityChanged(bool visible);
    std::optional<double> windowScale() const;

    FocusAppController& controller_;
    std::string displayIdentifier_;
    platform::display::Window& window_;
    platform::RunLoop& loop_;
    ForestWallpaperSceneHolder holder_;
    std::shared_ptr<platform::scene::SceneContent> content_;
    ForestSceneRendererView renderer_;
    SpriteKitWallpaperView shown_;
    bool evaluationScheduled_ = false;
    std::vector<platform::Subscription> subscriptions_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
