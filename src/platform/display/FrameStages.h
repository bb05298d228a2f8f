#pragma once

#include <array>
#include <ctime>

namespace orvane::platform::display {

// Where the windows' drawing spends the main thread, stage by stage, while a measurement listens
// (the tick benchmark sets `listening`); with nobody listening nothing is read or counted. Times
// are the thread's own CPU time, as a process's CPU share counts it, so a wait for the server
// costs nothing here and its answer is counted when it is read.
struct FrameStages {
    enum Stage {
        // The content brought up to date: bodies run, layout, the view's own image drawn again.
        update,
        // The damaged areas painted into the window's image (and its shape read from them).
        paint,
        // A window's image taken or let go, with the pages a new one faults in.
        image,
        // The damaged areas put to the server, and the requests flushed.
        requests,
        // The server's events and replies read and handled (the word that it read an image).
        events,
        // A scene's frame (the wallpaper's forest): its actions run and its changes drawn into
        // the frame its window shows.
        scene,
        count
    };
    std::array<double, count> seconds{};
    std::array<long, count> passes{};

    static inline FrameStages* listening = nullptr;
};

// Counts the time until it goes to `stage`. Stages nest: an inner stage's time is not counted in
// the outer one as well.
class FrameStageTimer {
public:
    explicit FrameStageTimer(FrameStages::Stage stage) : stage_(stage) {
        if (!FrameStages::listening) return;
        double now = threadSeconds();
        if (running_) running_->stop(now);
        outer_ = running_;
        running_ = this;
        start_ = now;
    }
    ~FrameStageTimer() {
        if (running_ != this) return;
        double now = threadSeconds();
        stop(now);
        if (FrameStages::listening) ++FrameStages::listening->passes[stage_];
        running_ = outer_;
        if (outer_) outer_->start_ = now;
    }
    FrameStageTimer(const FrameStageTimer&) = delete;
    FrameStageTimer& operator=(const FrameStageTimer&) = delete;

private:
    static double threadSeconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    void stop(double now) {
        if (FrameStages::listening) FrameStages::listening->seconds[stage_] += now - start_;
    }

    FrameStages::Stage stage_;
    double start_ = 0;
    FrameStageTimer* outer_ = nullptr;
    static inline thread_local FrameStageTimer* running_ = nullptr;
};

} // namespace orvane::platform::display
