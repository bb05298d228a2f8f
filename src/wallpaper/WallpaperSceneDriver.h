#pragma once

// The forest of one display, kept in step with the controller: the scene, the renderer view that
// draws it at the rate the scene asks for, and the scene view's reactions. It re-evaluates at most
// once per turn of the run loop, however many of the controller's fields changed in it. Its owner
// gives it a place to draw (a desktop window's content, an image for the desktop's backdrop);
// destroying it is the view disappearing: the scene is emptied and stops drawing.

#include "platform/observe/Subscription.h"
#include "platform/runloop/RunLoop.h"
#include "platform/scene/FrameTarget.h"
#include "platform/scene/Size.h"
#include "wallpaper/ForestSceneRendererView.h"
#include "wallpaper/ForestWallpaperSceneHolder.h"
#include "wallpaper/SpriteKitWallpaperView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane::platform::display {
class DisplayHost;
}

namespace orvane {

class FocusAppController;

class WallpaperSceneDriver {
public:
    // Follows the controller from now on; nothing is drawn before `appear`.
    WallpaperSceneDriver(FocusAppController& controller, std::string displayIdentifier,
                         const platform::display::DisplayHost* display, platform::RunLoop& loop);
    ~WallpaperSceneDriver();
    WallpaperSceneDriver(const WallpaperSceneDriver&) = delete;
    WallpaperSceneDriver& operator=(const WallpaperSceneDriver&) = delete;

    // As a view tree shows a scene view: sized and scaled first, then handed the scene and a
    // place to draw (none: not on screen yet), then its reactions on appearing.
    void appear(platform::scene::Size bounds, std::optional<double> scale, platform::scene::FrameTarget* target);

    const std::string& displayIdentifier() const { return displayIdentifier_; }
    // The render state of this display: the controller's, with the display's own canvas layout
    // unless the state forces the standard one.
    WallpaperRenderState renderState() const;
    const std::shared_ptr<ForestWallpaperScene>& scene() const { return holder_.scene; }
    ForestSceneRendererView& rendererView() { return renderer_; }

    // After an evaluation changed what the scene shows: the render state before and now.
    std::function<void(const WallpaperRenderState& before, const WallpaperRenderState& now)> onRenderStateChange;

private:
    SpriteKitWallpaperView makeSceneView() const;
    void scheduleEvaluation();
    void evaluate();

    FocusAppController& controller_;
    std::string displayIdentifier_;
    platform::RunLoop& loop_;
    ForestWallpaperSceneHolder holder_;
    ForestSceneRendererView renderer_;
    SpriteKitWallpaperView shown_;
    bool evaluationScheduled_ = false;
    platform::Subscription changes_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
