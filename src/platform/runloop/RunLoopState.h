#pragma once

// Internal state shared by RunLoop and its handles; not for use outside the run loop.

#include "platform/runloop/RunLoop.h"

namespace orvane::platform {

struct TimerState {
    RunLoop* loop = nullptr;
    std::uint64_t sequence = 0;
    bool scheduled = false;
    bool isWall = false;
    bool isBoot = false;
    double fireAt = 0;        // monotonic seconds (monotonic timers)
    Date wallFireAt;          // wall clock (wall timers)
    double bootFireAt = 0;    // boot-clock seconds (boot timers)
    double interval = 0;      // > 0 for repeating timers
    double tolerance = 0;
    std::function<void()> handler;
};

struct FdWatchState {
    RunLoop* loop = nullptr;
    int fd = -1;
    short events = 0;
    bool active = false;
    std::function<void(short)> handler;
};

} // namespace orvane::platform
