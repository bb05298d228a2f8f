#pragma once

// Draws a scene at the frame rate the scene asks for: 1 frame per second at rest, 30 during
// effects and transitions. One frame ticker does the drawing; it runs exactly while the view is
// in a window, has a scene and is not paused, and draws one frame at once when it starts. The
// view's host tells it where it is: the content of a desktop window, or a view inside a window
// (`ForestSceneView`). Clicks reach a forest scene's hit test in scene coordinates. Main thread
// only.

#include "platform/runloop/RunLoop.h"
#include "platform/scene/FrameTarget.h"
#include "platform/scene/FrameTicker.h"
#include "platform/scene/Rect.h"
#include "platform/scene/Scene.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvane::platform::display {
class DisplayHost;
}

namespace orvane {

class ForestSceneRendererView {
public:
    enum class SizingMode {
        matchesView,  // the scene is resized to the view's bounds and fills them
        aspectFit,    // the scene keeps its size and is drawn centred, scaled to fit
    };

    // `display` answers the primary screen's scale while the view's window has none (may be null).
    explicit ForestSceneRendererView(platform::RunLoop& loop, const platform::display::DisplayHost* display = nullptr);
    ~ForestSceneRendererView();
    ForestSceneRendererView(const ForestSceneRendererView&) = delete;
    ForestSceneRendererView& operator=(const ForestSceneRendererView&) = delete;

    SizingMode sizingMode() const { return sizingMode_; }
    // Fits the scene again at once.
    void setSizingMode(SizingMode mode);
    int preferredFramesPerSecond() const { return preferredFramesPerSecond_; }
    // The ticker runs at max(value, 1) frames per second.
    void setPreferredFramesPerSecond(int framesPerSecond);
    bool isPaused() const { return paused_; }
    void setPaused(bool paused);
    const platform::scene::ScenePtr& scene() const { return scene_; }
    // Installs a scene (a forest scene gets this view as its render host) and draws it at once.
    void setScene(platform::scene::ScenePtr scene);
    int renderedFrameCount() const { return ticker_.renderedFrameCount(); }
    // Whether frames are drawn on a timer now (in a window, with a scene, not paused).
    bool isTicking() const { return ticker_.isTicking(); }
    // Draws one frame now unless paused, outside a window, without a scene or with two frames in
    // flight. True when a frame was drawn.
    bool renderFrame() { return ticker_.renderFrame(); }
    platform::scene::FrameTicker& ticker() { return ticker_; }

    // ---- What the host tells the view.

    // The view joined a window whose frames go to `target` (null: it left its window).
    // `windowScale` is the backing scale of the window's screen when it is known.
    void moveToWindow(platform::scene::FrameTarget* target, std::optional<double> windowScale);
    bool isInWindow() const { return target_ != nullptr; }
    // The view's size in points changed: the scene follows in `matchesView`, and so does the
    // drawable.
    void setBounds(platform::scene::Size bounds);
    platform::scene::Size bounds() const { return bounds_; }
    // The window went to a screen of another scale.
    void backingPropertiesChanged(std::optional<double> windowScale);
    // A click at a point of the view (points, origin at the lower left, y up). True when a forest
    // scene took it.
    bool mouseDown(platform::scene::Point viewPoint);

    // ---- Geometry.

    // The backing scale of the window's screen, else the primary screen's, else 2.
    double backingScale() const;
    // The buffer the frames are drawn into, in device pixels: scale × bounds, each rounded (halves
    // away from zero) and at least 1.
    platform::scene::Size drawableSize() const { return drawableSize_; }
    // Called with the new drawable size (a host that sizes its own buffer follows it).
    std::function<void(platform::scene::Size)> onDrawableSizeChange;
    // Called whenever the scene changes (a host that draws the scene itself follows it).
    std::function<void(const platform::scene::ScenePtr&)> onSceneChange;
    // Where, in the view's points (origin at the lower left), the scene is drawn for a view size.
    platform::scene::Rect contentRect(platform::scene::Size viewSize) const;

private:
    void updateDisplayLink();
    void updateDrawableSize();
    void fitSceneSizeToBounds();
    void applySizingMode();

    const platform::display::DisplayHost* display_;
    platform::scene::FrameTicker ticker_;
    SizingMode sizingMode_ = SizingMode::matchesView;
    int preferredFramesPerSecond_ = 1;
    bool paused_ = false;
    platform::scene::ScenePtr scene_;
    platform::scene::FrameTarget* target_ = nullptr;
    std::optional<double> windowScale_;
    platform::scene::Size bounds_;
    platform::scene::Size drawableSize_;
};

} // namespace orvane
