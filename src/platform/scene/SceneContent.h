#pragma once

#include "platform/display/WindowContent.h"
#include "platform/scene/FrameTarget.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/Scene.h"

#include <functional>
#include <vector>

namespace orvane::platform::scene {

// A scene shown in a window of the display host, fitted as its scale mode says (y up; a
// resize-fill scene takes the window's size in points). Attach it to a frame ticker as its
// target: each frame is drawn into the content's buffer, and the window redraws just the part
// that changed (an unchanged frame costs the window nothing). A frame counts as presented once
// the window's drawing of it is on screen, so a busy display server holds the ticker back. Until
// the first frame arrives, and after a resize, the content draws the scene as it stands.
class SceneContent final : public display::WindowContent, public FrameTarget {
public:
    explicit SceneContent(ScenePtr scene = nullptr);
    ~SceneContent() override;

    const ScenePtr& scene() const { return scene_; }
    // Give the frame ticker the same scene.
    void setScene(ScenePtr scene);

    // Pointer events with their location in scene coordinates; unset, the scene takes no input.
    std::function<void(const display::PointerEvent&, Point scenePoint)> onPointer;
    // A point of the window (points from the top left, y down) in scene coordinates.
    Point scenePoint(display::Point windowPoint) const;
    // Frames handed over by a ticker and not yet on screen.
    int framesInFlight() const { return int(waiting_.size() + drawn_.size()); }

    // WindowContent
    void draw(cairo_t* cr, const display::Rect& dirty, double scale) override;
    void sizeChanged(display::Size size) override;
    void pointerEvent(const display::PointerEvent& event) override;
    void didPresent() override;
    void hostChanged() override;

    // FrameTarget
    cairo_surface_t* nextFrame() override;
    bool holdsLastFrame() const override;
    bool keepsFrame() const override { return true; }
    void present(const Rect& changed, std::function<void()> presented) override;

private:
    // A buffer the window's size in device pixels; false when the window has no area.
    bool prepareBuffer();
    void dropBuffer();
    void fitScene(display::Size size);
    // Tells the ticker that every frame it handed over is done with.
    void releaseFrames();

    ScenePtr scene_;
    Renderer renderer_;  // for the frames the content draws itself
    cairo_surface_t* buffer_ = nullptr;
    double scale_ = 1;
    // The buffer holds no frame yet (or an outdated one): draw the scene before showing it.
    bool stale_ = true;
    // The buffer holds a frame the ticker did not draw: its next frame replaces all of it.
    bool outOfStep_ = false;
    std::vector<std::function<void()>> waiting_;  // presented, not yet drawn by the window
    std::vector<std::function<void()>> drawn_;    // drawn, not yet on screen
};

} // namespace orvane::platform::scene
