#pragma once

// CPU time the calling thread has used, for the probes that measure the main thread.

#include <ctime>

inline double threadCPUSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
