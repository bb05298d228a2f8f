#pragma once

#include <system_error>
#include <thread>
#include <utility>

namespace orvane::platform {

// Runs `work` on a thread that ends as soon as it is done, and waits for it. glibc gives such a
// thread a heap of its own and takes back what it kept for reuse when it ends: what `work` makes
// to keep lands there, not among pages the calling thread has just freed, and what it frees goes
// back to the common heap. With no thread to be had, `work` runs here.
template <class Work> void runOnThreadOfItsOwn(Work&& work) {
    try {
        std::thread([&work] { std::forward<Work>(work)(); }).join();
    } catch (const std::system_error&) {
        std::forward<Work>(work)();
    }
}

} // namespace orvane::platform
