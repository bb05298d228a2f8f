// Measures, by hand, what the companion costs the main thread at rest: the X11 host shows the
// pet's panel with its views in the idle pose, the pointer resting on the pet, for 30 s; then a
// second connection moves the pointer with XTest 500 times a second for 20 s. Prints the main
// thread's CPU per wall second, the panel's draw passes and the idle pose's frame changes over the
// same time, and, while the pointer moves, the pointer readings a second against the draw passes
// and the share without the first second (the first turn around the pet fills the caches of the
// looks). Targets: under 0.2 % of one core at rest with one draw per frame change, and under
// 0.5 % more while the pointer moves.

#include "CountingPointerHost.h"
#include "ThreadCPU.h"

#include "persistence/WorldStore.h"
#include "platform/display/X11Host.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/MainRunLoop.h"
#include "session/FocusAppController.h"
#include "ui/companion/FennoluxPetView.h"
#include "ui/companion/FennoluxPetWindowController.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace orvane;
namespace display = platform::display;

// Frame changes of the idle pose (a six-frame loop of 6.6 s) within `seconds` of its start.
int idleFrameChanges(double seconds) {
    const double durations[] = {1.68, 0.66, 0.66, 0.84, 0.84, 1.92};
    int changes = 0;
    double t = 0;
    for (int i = 0;; i = (i + 1) % 6) {
        t += durations[i];
        if (t > seconds) return changes;
        ++changes;
    }
}

// Moves the pointer (from another connection) to a point in X's coordinates.
void warp(int x, int y) {
    if (Display* peer = XOpenDisplay(nullptr)) {
        XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
        XFlush(peer);
        XCloseDisplay(peer);
    }
}

} // namespace

int main() {
    if (const char* dir = std::getenv("ORVANE_RESOURCE_DIR")) platform::paths::setResourceDirectory(dir);
    platform::MainRunLoop loop;
    auto x11 = display::X11Host::open(loop);
    if (!x11) {
        std::fprintf(stderr, "pet_idle_probe: no X display (run it under Xvfb)\n");
        return 1;
    }
    auto folder = std::filesystem::temp_directory_path() / ("orvane-pet-probe-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    int status = 0;
    CountingPointerHost counting(std::move(x11));
    display::DisplayHost* host = &counting;
    {
        WorldStore store(folder);
        FocusAppController::Collaborators collaborators;
        collaborators.loop = &loop;
        FocusAppController controller(store, std::move(collaborators));
        platform::UserDefaults defaults;
        FennoluxPetWindowController pet(controller, defaults, *host, loop, [] {}, [] {});
        pet.show();
        // The pointer on the pet's eyes: inside the dead zone, so the pet idles.
        auto centre = *FennoluxPetView::mouseLookPetCenter(pet);
        auto screen = host->primaryScreen();
        double top = screen ? screen->frame.y + screen->frame.height : 800;
        int eyesX = int(centre.x), eyesY = int(top - centre.y);
        warp(eyesX, eyesY);

        constexpr int settleSeconds = 2, stillSeconds = 30, movingSeconds = 20;
        std::atomic<bool> startMoving{false}, done{false};
        std::thread mover([&] {
            while (!startMoving && !done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Display* peer = XOpenDisplay(nullptr);
            if (!peer) return;
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < movingSeconds * 500 && !done; ++i) {
                double a = i * 0.01;
                XTestFakeMotionEvent(peer, -1, int(eyesX + 300 * std::cos(a)), int(eyesY + 200 * std::sin(a)), CurrentTime);
                XFlush(peer);
                std::this_thread::sleep_until(start + std::chrono::microseconds(2000 * (i + 1)));
            }
            XCloseDisplay(peer);
        });

        int second = 0;
        double lastCPU = threadCPUSeconds(), stillCPU = 0, movingCPU = 0;
        int stillStartDraws = 0, lastDraws = 0, movingStartDraws = 0;
        long movingStartQueries = 0;
        double firstMovingCPU = 0;
        std::printf("second  phase   cpu%%    draws\n");
        auto sampler = loop.repeating(1.0, [&] {
            ++second;
            double cpu = threadCPUSeconds();
            int draws = pet.panel()->drawCount();
            const char* phase = second <= settleSeconds ? "settle" : second <= settleSeconds + stillSeconds ? "still" : "moving";
            std::printf("%6d  %-6s  %6.3f  %5d\n", second, phase, (cpu - lastCPU) * 100, draws - lastDraws);
            if (second == settleSeconds) stillStartDraws = draws;
            else if (second > settleSeconds && second <= settleSeconds + stillSeconds) stillCPU += cpu - lastCPU;
            else if (second > settleSeconds + stillSeconds) movingCPU += cpu - lastCPU;
            if (second == settleSeconds + stillSeconds + 1) firstMovingCPU = cpu - lastCPU;
            if (second == settleSeconds + stillSeconds) {
                std::printf("still: %.3f %% of one core, %d draw passes, %d frame changes of the idle pose\n",
                            stillCPU / stillSeconds * 100, draws - stillStartDraws, idleFrameChanges(settleSeconds + stillSeconds) - idleFrameChanges(settleSeconds));
                startMoving = true;
                movingStartDraws = draws;
                movingStartQueries = counting.queries;
            }
            lastCPU = cpu;
            lastDraws = draws;
            if (second >= settleSeconds + stillSeconds + movingSeconds) loop.quit();
        });
        loop.run();
        done = true;
        mover.join();
        std::printf("moving: %.3f %% of one core (%.3f %% more than at rest)\n", movingCPU / movingSeconds * 100,
                    (movingCPU / movingSeconds - stillCPU / stillSeconds) * 100);
        std::printf("moving without its first second: %.3f %% of one core (%.3f %% more than at rest)\n",
                    (movingCPU - firstMovingCPU) / (movingSeconds - 1) * 100,
                    ((movingCPU - firstMovingCPU) / (movingSeconds - 1) - stillCPU / stillSeconds) * 100);
        std::printf("moving: %.1f pointer readings and %.1f draw passes a second\n",
                    double(counting.queries - movingStartQueries) / movingSeconds,
                    double(pet.panel()->drawCount() - movingStartDraws) / movingSeconds);
        pet.close();
    }
    std::filesystem::remove_all(folder);
    return status;
}
