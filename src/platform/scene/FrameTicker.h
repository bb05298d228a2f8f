#pragma once

#include "platform/runloop/RunLoop.h"
#include "platform/scene/FrameTarget.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/Scene.h"

#include <atomic>
#include <memory>

namespace orvane::platform::scene {

// Drives a scene on the run loop: at the requested frame rate it updates the scene's actions to
// the clock's monotonic time and renders it into the target. It ticks only while it has a scene
// and a target and is not paused; starting to tick draws a frame at once. At most two frames are
// in flight: a tick that finds both still being presented is skipped. A minute and a half after
// the last frame that drew anything, the tinted copies of images it drew are let go: a scene at
// rest (the wallpaper while no session runs) holds none, and its next change makes those it
// draws again. A frame that finds nothing changed and no action running lets the ticker rest
// without a timer until the scene reports a change, which is drawn an interval later. Main thread
// only (the target may report a presented frame from any thread).
class FrameTicker {
public:
    explicit FrameTicker(RunLoop& loop);
    ~FrameTicker();
    FrameTicker(const FrameTicker&) = delete;
    FrameTicker& operator=(const FrameTicker&) = delete;

    const std::shared_ptr<Scene>& scene() const { return scene_; }
    // Setting the same scene again does nothing; a new one is drawn at once.
    void setScene(std::shared_ptr<Scene> scene);
    FrameTarget* target() const { return target_; }
    // Not owned; must outlive the ticker or be replaced first. A new target's first frame is whole.
    void setTarget(FrameTarget* target);
    bool isPaused() const { return paused_; }
    void setPaused(bool paused);
    // 1 by default; the timer runs at max(value, 1) frames per second and switches at once.
    int preferredFramesPerSecond() const { return preferredFramesPerSecond_; }
    void setPreferredFramesPerSecond(int framesPerSecond);

    // Whether it ticks (scene, target and not paused), resting or not.
    bool isTicking() const { return timer_.isScheduled() || resting_; }
    // Whether it rests until the scene changes.
    bool isResting() const { return resting_; }
    // Draws one frame now unless paused, without scene or target, with two frames in flight, or
    // without a free buffer. True when a frame was drawn.
    bool renderFrame();
    int renderedFrameCount() const { return renderedFrameCount_; }
    int framesInFlight() const { return inFlight_->load(); }
    Renderer& renderer() { return renderer_; }

private:
    // Starts or stops the timer as the state asks; true when it started (and drew a frame).
    bool updateTimer();
    void sceneChanged();
    double interval() const;

    RunLoop& loop_;
    Renderer renderer_;
    std::shared_ptr<Scene> scene_;
    FrameTarget* target_ = nullptr;
    bool paused_ = false;
    bool resting_ = false;
    int preferredFramesPerSecond_ = 1;
    int renderedFrameCount_ = 0;
    // Shared with the targets' completion callbacks, which may outlive the ticker.
    std::shared_ptr<std::atomic<int>> inFlight_ = std::make_shared<std::atomic<int>>(0);
    Timer timer_;
    Timer tintRelease_;
};

} // namespace orvane::platform::scene
