// Measures, by hand, what the pet's eyes cost the main thread: the X11 host and a mouse-look
// tracker as the pet's view starts it, while a second connection moves the pointer with XTest
// 500 times a second for 20 s, then leaves it still for 5 s. Prints the main thread's CPU time
// per wall second and the evaluations (pointer queries) per second. Then it moves the pointer
// suddenly to the other side of the pet, 20 times from rest and 20 times after moving it for a
// while straight away from the pet (so going on as it went would never turn the eyes), and
// prints how long after each move the eyes turned. Targets: under 0.5 % of one core, at most 30
// evaluations a second, nothing at all while the pointer is still, and the eyes turned at most
// 42 ms (a period of 1/30 s and its tolerance) after a sudden move.

#include "CountingPointerHost.h"
#include "ThreadCPU.h"

#include "companion/FennoluxPetMouseLookTracker.h"
#include "platform/display/X11Host.h"
#include "platform/runloop/MainRunLoop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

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

    // The index shown last and when (steady clock, ns), for the mover's sudden moves.
    using Clock = std::chrono::steady_clock;
    std::atomic<int> shown{tracker.directionIndex().value_or(-1)};
    std::atomic<long long> shownAt{0};
    auto watching = tracker.directionIndexAssigned.connect([&](const std::optional<int>& index) {
        shownAt = Clock::now().time_since_epoch().count();
        shown = index.value_or(-1);
    });

    constexpr int movingSeconds = 20, stillSeconds = 5, suddenMoves = 20;
    std::atomic<bool> done{false}, suddenPhase{false}, finished{false};
    // Milliseconds from each sudden move to the eyes' turn: from rest, then from motion.
    std::vector<double> delays[2];
    std::thread mover([&] {
        Display* peer = XOpenDisplay(nullptr);
        if (!peer) return;
        auto start = Clock::now();
        // X's coordinates, y down; the centre is the screen's middle in either.
        int cx = int(centre.x), cy = int(screen ? screen->frame.height - centre.y : 400);
        auto warp = [&](int x, int y) {
            XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
            XFlush(peer);
        };
        for (int i = 0; i < movingSeconds * 500 && !done; ++i) {
            double a = i * 0.01;
            warp(int(cx + 300 * std::cos(a)), int(cy + 300 * std::sin(a)));
            std::this_thread::sleep_until(start + std::chrono::microseconds(2000 * (i + 1)));
        }
        while (!suddenPhase && !done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int trial = 0; trial < 2 * suddenMoves && !done; ++trial) {
            bool fromMotion = trial >= suddenMoves;
            int side = trial % 2 ? -1 : 1;  // right of the pet (index 4) or left (12)
            if (fromMotion) {
                // Straight away from the pet for 250 to 400 ms, so the move falls anywhere between readings.
                int steps = (250 + (trial * 37) % 150) / 2;
                auto from = Clock::now();
                for (int k = 0; k < steps; ++k) {
                    warp(cx + side * (60 + 250 * k / steps), cy);
                    std::this_thread::sleep_until(from + std::chrono::microseconds(2000 * (k + 1)));
                }
            } else {
                warp(cx + side * 300, cy);
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            }
            int expected = side > 0 ? 12 : 4;
            long long movedAt = Clock::now().time_since_epoch().count();
            warp(cx - side * 300, cy);
            auto deadline = Clock::now() + std::chrono::seconds(1);
            while (shown != expected && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::microseconds(200));
            delays[fromMotion ? 1 : 0].push_back(shown == expected ? double(shownAt - movedAt) / 1e6 : 1000.0);
        }
        XCloseDisplay(peer);
        finished = true;
    });

    int second = 0;
    double lastCPU = threadCPUSeconds();
    long lastQueries = host.queries, lastMoves = host.moves;
    double movingCPU = 0, stillCPU = 0;
    long movingQueries = 0, stillQueries = 0, stillMoves = 0;
    std::printf("second  phase   cpu%%    evaluations  pointer-batches\n");
    // Sampling wakes the loop once a second; it is counted apart from the tracker's own work.
    auto sampler = loop.repeating(1.0, [&] {
        if (suddenPhase) {
            if (finished) loop.quit();
            return;
        }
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
        if (second >= movingSeconds + stillSeconds) suddenPhase = true;
    });
    loop.run();
    done = true;
    mover.join();
    std::printf("moving: %.3f %% of one core, %.1f evaluations a second\n", movingCPU / movingSeconds * 100,
                double(movingQueries) / movingSeconds);
    std::printf("still: %.3f %% of one core, %ld evaluations, %ld pointer batches\n", stillCPU / stillSeconds * 100,
                stillQueries, stillMoves);
    for (int i = 0; i < 2; ++i) {
        std::vector<double>& d = delays[i];
        if (d.empty()) continue;
        std::sort(d.begin(), d.end());
        std::printf("sudden move %s: the eyes turned after %.1f ms at the worst, %.1f ms in the middle (%zu moves)\n",
                    i == 0 ? "from rest" : "from motion", d.back(), d[d.size() / 2], d.size());
    }
    tracker.stop();
    return 0;
}
