#include "platform/scene/FrameTicker.h"

#include "platform/display/FrameStages.h"

#include <malloc.h>

#include <algorithm>

namespace orvane::platform::scene {

namespace {
constexpr int maxFramesInFlight = 2;
// Longer than the slowest a running session changes the picture (a desktop backdrop's calm
// minute): a session's frames keep their copies, only a scene at rest lets them go.
constexpr double tintReleaseDelay = 90;
} // namespace

FrameTicker::FrameTicker(RunLoop& loop) : loop_(loop) {}

FrameTicker::~FrameTicker() {
    if (scene_) scene_->stopListening(this);
    timer_.cancel();
    tintRelease_.cancel();
}

void FrameTicker::setScene(std::shared_ptr<Scene> scene) {
    if (scene == scene_) return;
    if (scene_) scene_->stopListening(this);
    scene_ = std::move(scene);
    if (scene_) scene_->listenForChanges(this, [this] { sceneChanged(); });
    if (!scene_) renderer_.purge();
    // A new scene may come with actions already running.
    sceneChanged();
    if (!updateTimer()) renderFrame();
}

void FrameTicker::sceneChanged() {
    if (!resting_) return;
    // Drawn a frame's interval from now, as a running ticker would draw it; changes made meanwhile
    // join that frame.
    resting_ = false;
    timer_ = loop_.repeating(interval(), [this] { renderFrame(); });
}

void FrameTicker::setTarget(FrameTarget* target) {
    if (target == target_) return;
    target_ = target;
    // The kept frame is what the old target shows; a new one starts with a whole frame, tried
    // again at every tick until it has a buffer to draw into.
    renderer_.purge();
    sceneChanged();
    if (!updateTimer()) renderFrame();
}

void FrameTicker::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    updateTimer();
}

void FrameTicker::setPreferredFramesPerSecond(int framesPerSecond) {
    if (framesPerSecond == preferredFramesPerSecond_) return;
    double before = interval();
    preferredFramesPerSecond_ = framesPerSecond;
    // A new rate takes effect now, not after the old interval has run out.
    if (timer_.isScheduled() && !resting_ && interval() != before) {
        timer_ = loop_.repeating(interval(), [this] { renderFrame(); });
    }
}

double FrameTicker::interval() const { return 1.0 / std::max(preferredFramesPerSecond_, 1); }

bool FrameTicker::updateTimer() {
    bool wanted = scene_ && target_ && !paused_;
    if (wanted == isTicking()) return false;
    if (!wanted) {
        timer_.cancel();
        resting_ = false;
        return false;
    }
    timer_ = loop_.repeating(interval(), [this] { renderFrame(); });
    renderFrame();
    return true;
}

bool FrameTicker::renderFrame() {
    if (paused_ || !scene_ || !target_) return false;
    if (inFlight_->load() >= maxFramesInFlight) return false;
    display::FrameStageTimer timed(display::FrameStages::scene);
    // The scene's actions may replace the scene or the target; draw what was current at the
    // start of the frame, and keep it alive until then.
    std::shared_ptr<Scene> scene = scene_;
    FrameTarget* target = target_;
    scene->update(loop_.clock().monotonic());
    if (scene != scene_ || target != target_ || paused_) return false;
    cairo_surface_t* surface = target->nextFrame();
    if (!surface) return false;
    inFlight_->fetch_add(1);
    if (!target->keepsFrame() || !renderer_.renderInPlace(*scene, surface, target->holdsLastFrame()))
        renderer_.render(*scene, surface, target->holdsLastFrame());
    ++renderedFrameCount_;
    target->present(renderer_.lastStats().damagedRect, [inFlight = inFlight_] { inFlight->fetch_sub(1); });
    // Nothing changed and nothing runs: the ticker rests until the scene changes, rather than
    // waking the program every interval to find the same frame (the wallpaper between the
    // session's steps).
    if (renderer_.lastStats().frameReused && !scene->hasActionsInSubtree() && timer_.isScheduled()) {
        timer_.cancel();
        resting_ = true;
    }
    if (!renderer_.lastStats().frameReused) {
        tintRelease_ = loop_.oneShot(tintReleaseDelay, [this] {
            renderer_.releaseTintedCopies();
            // What the copies held goes back to the system while nothing draws.
            malloc_trim(0);
        });
    }
    return true;
}

} // namespace orvane::platform::scene
