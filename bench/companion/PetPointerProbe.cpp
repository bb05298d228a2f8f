// Measures, by hand, what the pet's eyes cost the main thread: the X11 host and a mouse-look
// tracker as the pet's view starts it, while a second connection moves the pointer with XTest
// 500 times a second for 20 s, then leaves it still for 5 s. Prints the main thread's CPU time
// per wall second and the evaluations (pointer queries) per second. Targets: under 0.5 % of one
// core, at most 30 evaluations a second, and nothing at all while the pointer is still.

#include "CountingPointerHost.h"
#include "ThreadCPU.h"

#include "companion/FennoluxPetMouseLookTracker.h"
#include "platform/display/X11Host.h"
#include "platform/runloop/MainRunLoop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

using namespace orvane;
namespace display = platform::display;

int main() {
    platform::MainRunLoop loop;
    auto x11 = display::X11Host::open(loop);
    if (!x11) {
        std::fprintf(stderr, "pet_pointer_probe: no X display (run it under Xvfb)\n");
        return 1;
    }
    CountingPointerHost host(std::move(x11));
    FennoluxPetMouseLookTracker tracker(host, loop);
    auto screen = host.primaryScreen();
    display::Point centre = screen ? display::Point{screen->frame.midX(), screen->frame.midY()} : display::Point{640, 400};
    tracker.start(28, [centre] { return std::optional<display::Point>(centre); });

    constexpr int movingSeconds = 20, stillSeconds = 5;
    std::atomic<bool> done{false};
    std::thread mover([&] {
        Display* peer = XOpenDisplay(nullptr);
        if (!peer) return;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < movingSeconds * 500 && !done; ++i) {
            double a = i * 0.01;
            XTestFakeMotionEvent(peer, -1, int(640 + 300 * std::cos(a)), int(400 + 300 * std::sin(a)), CurrentTime);
            XFlush(peer);
            std::this_thread::sleep_until(start + std::chrono::microseconds(2000 * (i + 1)));
        }
        XCloseDisplay(peer);
    });

    int second = 0;
    double lastCPU = threadCPUSeconds();
    long lastQueries = host.queries, lastMoves = host.moves;
    double movingCPU = 0, stillCPU = 0;
    long movingQueries = 0, stillQueries = 0, stillMoves = 0;
    std::printf("second  phase   cpu%%    evaluations  pointer-batches\n");
    // Sampling wakes the loop once a second; it is counted apart from the tracker's own work.
    auto sampler = loop.repeating(1.0, [&] {
        ++second;
        double cpu = threadCPUSeconds();
        long q = host.queries - lastQueries, m = host.moves - lastMoves;
        bool moving = second <= movingSeconds;
        std::printf("%6d  %-6s  %6.3f  %11ld  %15ld\n", second, moving ? "moving" : "still", (cpu - lastCPU) * 100, q, m);
        if (moving) {
            movingCPU += cpu - lastCPU;
            movingQueries += q;
        } else {
            stillCPU += cpu - lastCPU;
            stillQueries += q;
            stillMoves += m;
        }
        lastCPU = cpu;
        lastQueries = host.queries;
        lastMoves = host.moves;
        if (second >= movingSeconds + stillSeconds) loop.quit();
    });
    loop.run();
    done = true;
    mover.join();
    std::printf("moving: %.3f %% of one core, %.1f evaluations a second\n", movingCPU / movingSeconds * 100,
                double(movingQueries) / movingSeconds);
    std::printf("still: %.3f %% of one core, %ld evaluations, %ld pointer batches\n", stillCPU / stillSeconds * 100,
                stillQueries, stillMoves);
    tracker.stop();
    return 0;
}
