// Measures, by hand, what the companion costs the main thread at rest: the X11 host shows the
// pet's panel with its views in the idle pose, the pointer resting on the pet, for 30 s; then a
// second connection moves the pointer with XTest 500 times a second for 20 s around the pet (a
// circle 600 by 400 pixels about its eyes, once every 1.3 s: the eyes turn through all their
// directions, the dearest way to move the pointer), and then 20 s back and forth across the
// screen 300 pixels above or below the pet (a pointer on its way between windows, there and
// back every 1.3 s: the eyes turn through the directions it passes). Prints the main thread's
// CPU per wall second, the panel's draw passes and the idle pose's frame changes over the same
// time, and, for each way of moving, the pointer readings a second against the draw passes and
// the share without its first second (the first turns fill the caches of the looks) and in its
// middle second (without the odd dear seconds a busy host may charge to it). Then 30 s
// with the pointer at rest measure the floor under a moving pointer: the loop woken as often as
// the eyes read a pointer on the move (once a period and its tolerance), doing nothing, and
// reading the pointer. With `--stages` it also
// splits each way of moving by stage (timing them costs a little of what is measured). Targets:
// under 0.2 % of one core at rest with one draw per frame change; while the pointer moves, what it
// costs over rest at most 1.5 times the floor around the pet and 1.3 times across the screen.
//
// With `--benchmark_format=json`, as bench/beside.sh runs a program, the report in words goes to
// standard error and the figures to standard output in the shape of Google Benchmark's JSON: one
// median for rest, each way of moving and the floor, its figures as counters. beside.sh then puts
// the figures of two builds side by side (e.g. `bench/beside.sh main pet_idle_probe 3 1` under
// `xvfb-run -a`).

#include "CountingPointerHost.h"
#include "ThreadCPU.h"

#include "companion/FennoluxPetMouseLookTracker.h"
#include "persistence/WorldStore.h"
#include "platform/display/FrameStages.h"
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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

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

// The figures of one part of the run, for the JSON report.
struct Figures {
    const char* name;
    std::vector<std::pair<const char*, double>> measures;
};

// Each part as a Google Benchmark median whose counters are its figures (the shape bench/beside.sh
// reads); a single run is its own median.
void printJSON(const std::vector<Figures>& parts) {
    std::printf("{\n  \"context\": {\n    \"executable\": \"pet_idle_probe\"\n  },\n  \"benchmarks\": [\n");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Figures& part = parts[i];
        std::printf("    {\n      \"name\": \"%s_median\",\n      \"run_name\": \"%s\",\n      \"run_type\": \"aggregate\",\n"
                    "      \"aggregate_name\": \"median\"",
                    part.name, part.name);
        for (const auto& [key, value] : part.measures) std::printf(",\n      \"%s\": %.4f", key, value);
        std::printf("\n    }%s\n", i + 1 < parts.size() ? "," : "");
    }
    std::printf("  ]\n}\n");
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

int main(int argc, char** argv) {
    // Timing the stages reads the thread's clock at each one, which costs a share of its own.
    bool splitsStages = false, json = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--stages") {
            splitsStages = true;
        } else if (arg == "--benchmark_format=json") {
            json = true;
        } else {
            std::fprintf(stderr, "usage: pet_idle_probe [--stages] [--benchmark_format=json]\n");
            return 2;
        }
    }
    FILE* text = json ? stderr : stdout;
    std::vector<Figures> figures;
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
        double screenWidth = screen ? screen->frame.width : 1280, screenHeight = screen ? screen->frame.height : 800;
        // The sweep's row: 300 pixels above the pet's eyes, or below where the screen ends first.
        int sweepY = eyesY >= 300 ? eyesY - 300 : std::min(int(screenHeight) - 1, eyesY + 300);
        std::atomic<int> phase{0};  // 0 still, 1 around the pet, 2 across the screen
        std::atomic<bool> done{false};
        std::thread mover([&] {
            Display* peer = nullptr;
            for (int moving : {1, 2}) {
                while (phase < moving && !done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (done) break;
                if (!peer && !(peer = XOpenDisplay(nullptr))) return;
                auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < movingSeconds * 500 && !done && phase == moving; ++i) {
                    double a = i * 0.01;
                    if (moving == 1) {
                        XTestFakeMotionEvent(peer, -1, int(eyesX + 300 * std::cos(a)), int(eyesY + 200 * std::sin(a)), CurrentTime);
                    } else {
                        // Left to right and back, at an even speed.
                        double across = std::fmod(a / (2 * M_PI), 1.0);
                        double x = (across < 0.5 ? across * 2 : 2 - across * 2) * (screenWidth - 1);
                        XTestFakeMotionEvent(peer, -1, int(x), sweepY, CurrentTime);
                    }
                    XFlush(peer);
                    std::this_thread::sleep_until(start + std::chrono::microseconds(2000 * (i + 1)));
                }
            }
            if (peer) XCloseDisplay(peer);
        });

        int second = 0;
        // What each way of moving cost, counted from its start.
        struct Moving {
            explicit Moving(const char* name) : name(name) {}
            const char* name;
            double cpu = 0, firstSecondCPU = 0;
            int startDraws = 0, draws = 0;
            long startQueries = 0, queries = 0;
            double startQuerySeconds = 0, querySeconds = 0;
            std::vector<double> seconds;
            display::FrameStages stages;
        };
        Moving ways[] = {Moving("around the pet"), Moving("across the screen")};
        double lastCPU = threadCPUSeconds(), stillCPU = 0;
        int stillStartDraws = 0, lastDraws = 0;
        std::fprintf(text, "second  phase   cpu%%    draws\n");
        const int movingFrom = settleSeconds + stillSeconds;
        constexpr int floorSeconds = 10;
        constexpr double wakesPerSecond =
            1 / (FennoluxPetMouseLookTracker::evaluationInterval + FennoluxPetMouseLookTracker::evaluationTolerance);
        double floorCPU[3] = {0, 0, 0};
        long wakes[2] = {0, 0};
        platform::Timer wakeTimer;
        auto sampler = loop.repeating(1.0, [&] {
            ++second;
            double cpu = threadCPUSeconds();
            int draws = pet.panel()->drawCount();
            const char* name = second <= settleSeconds            ? "settle"
                               : second <= movingFrom                  ? "still"
                               : second <= movingFrom + movingSeconds  ? "around"
                               : second <= movingFrom + 2 * movingSeconds ? "across"
                                                                       : "floor";
            std::fprintf(text, "%6d  %-6s  %6.3f  %5d\n", second, name, (cpu - lastCPU) * 100, draws - lastDraws);
            if (second == settleSeconds) stillStartDraws = draws;
            else if (second > settleSeconds && second <= movingFrom) stillCPU += cpu - lastCPU;
            else if (second > movingFrom && second <= movingFrom + 2 * movingSeconds) {
                Moving& way = ways[(second - movingFrom - 1) / movingSeconds];
                way.cpu += cpu - lastCPU;
                way.seconds.push_back(cpu - lastCPU);
                if ((second - movingFrom - 1) % movingSeconds == 0) way.firstSecondCPU = cpu - lastCPU;
            }
            if (second == movingFrom) {
                const int stillDraws = draws - stillStartDraws, frameChanges = idleFrameChanges(movingFrom) - idleFrameChanges(settleSeconds);
                std::fprintf(text, "still: %.3f %% of one core, %d draw passes, %d frame changes of the idle pose\n",
                             stillCPU / stillSeconds * 100, stillDraws, frameChanges);
                figures.push_back({"at rest", {{"cpu_percent", stillCPU / stillSeconds * 100}, {"draws", double(stillDraws)}, {"frame_changes", double(frameChanges)}}});
            }
            // Each way of moving ends where the next begins.
            for (int i = 0; i < 2; ++i) {
                if (second == movingFrom + i * movingSeconds) {
                    ways[i].startDraws = draws;
                    ways[i].startQueries = counting.queries;
                    ways[i].startQuerySeconds = counting.querySeconds;
                    if (splitsStages) display::FrameStages::listening = &ways[i].stages;
                    phase = i + 1;
                } else if (second == movingFrom + (i + 1) * movingSeconds) {
                    ways[i].draws = draws - ways[i].startDraws;
                    ways[i].queries = counting.queries - ways[i].startQueries;
                    ways[i].querySeconds = counting.querySeconds - ways[i].startQuerySeconds;
                    if (display::FrameStages::listening == &ways[i].stages) display::FrameStages::listening = nullptr;
                }
            }
            // Then the floor under a moving pointer: the pointer rests, and a timer wakes the loop as
            // often as the eyes read a pointer on the move, first doing nothing, then reading it.
            const int floorFrom = movingFrom + 2 * movingSeconds;
            if (second > floorFrom) floorCPU[(second - floorFrom - 1) / floorSeconds] += cpu - lastCPU;
            if (second == floorFrom + floorSeconds || second == floorFrom + 2 * floorSeconds) {
                bool reads = second == floorFrom + 2 * floorSeconds;
                wakeTimer = loop.repeating(1.0 / wakesPerSecond, [&, reads] {
                    ++wakes[reads ? 1 : 0];
                    if (reads) (void)host->pointerLocation();
                });
            }
            lastCPU = cpu;
            lastDraws = draws;
            if (second >= floorFrom + 3 * floorSeconds) loop.quit();
        });
        loop.run();
        done = true;
        mover.join();
        double rest = stillCPU / stillSeconds;
        for (const Moving& way : ways) {
            std::fprintf(text, "%s: %.3f %% of one core (%.3f %% more than at rest); without its first second %.3f %% (%.3f %% more)\n",
                               way.name, way.cpu / movingSeconds * 100, (way.cpu / movingSeconds - rest) * 100,
                               (way.cpu - way.firstSecondCPU) / (movingSeconds - 1) * 100,
                               ((way.cpu - way.firstSecondCPU) / (movingSeconds - 1) - rest) * 100);
            // On a virtual machine a few seconds can cost many times their neighbours with the same
            // draw passes (one that reports no stolen time may charge the host's pauses to the
            // thread that ran): the middle second leaves them out.
            std::vector<double> sorted = way.seconds;
            std::sort(sorted.begin(), sorted.end());
            if (!sorted.empty())
                std::fprintf(text, "%s: its middle second %.3f %% of one core (%.3f %% more than at rest)\n", way.name,
                                   sorted[sorted.size() / 2] * 100, (sorted[sorted.size() / 2] - rest) * 100);
            std::fprintf(text, "%s: %.1f pointer readings and %.1f draw passes a second\n", way.name,
                               double(way.queries) / movingSeconds, double(way.draws) / movingSeconds);
            // Where the main thread's time went, in ms a second: the stages of the draw passes,
            // the pointer readings, and the rest (the run loop's waking, timers, posted tasks).
            if (!splitsStages) continue;
            using S = display::FrameStages;
            auto ms = [&](double seconds) { return 1000 * seconds / movingSeconds; };
            double staged = way.querySeconds;
            for (double seconds : way.stages.seconds) staged += seconds;
            std::fprintf(text, "%s, ms a second: update %.3f, paint %.3f, image %.3f, requests %.3f, events %.3f, pointer %.3f, loop %.3f (of %.3f)\n",
                               way.name, ms(way.stages.seconds[S::update]), ms(way.stages.seconds[S::paint]), ms(way.stages.seconds[S::image]),
                               ms(way.stages.seconds[S::requests]), ms(way.stages.seconds[S::events]), ms(way.querySeconds),
                               ms(way.cpu - staged), ms(way.cpu));
        }
        wakeTimer.cancel();
        double resting = floorCPU[0] / floorSeconds;
        Figures floor{"the floor", {}};
        for (int i = 0; i < 2; ++i) {
            double more = floorCPU[i + 1] / floorSeconds - resting;
            floor.measures.push_back({i == 0 ? "bare_wake_ms" : "reading_wake_ms", wakes[i] ? 1000 * more * floorSeconds / double(wakes[i]) : 0.0});
            if (i == 1) floor.measures.push_back({"reading_percent", 100 * more});
            std::fprintf(text, "%s: %.3f ms a wake-up, %.3f %% of one core at %.1f a second\n",
                               i == 0 ? "a bare wake-up of the loop" : "a wake-up reading the pointer",
                               wakes[i] ? 1000 * more * floorSeconds / double(wakes[i]) : 0.0, 100 * more, wakesPerSecond);
        }
        // Each way of moving against the floor of the same run: what it costs over rest, as a
        // multiple of what reading the pointer at the eyes' cadence costs, so a slower machine
        // moves both alike. Targets: 1.5 around the pet, 1.3 across the screen.
        const double floorShare = floorCPU[2] / floorSeconds - resting;
        const double targets[] = {1.5, 1.3};
        for (int i = 0; i < 2; ++i) {
            const Moving& way = ways[i];
            std::vector<double> sorted = way.seconds;
            std::sort(sorted.begin(), sorted.end());
            double mean = way.cpu / movingSeconds - rest, middle = sorted.empty() ? 0 : sorted[sorted.size() / 2] - rest;
            std::fprintf(text, "%s against the floor: %.2f times it (%.2f in its middle second), target at most %.1f: %s\n", way.name,
                               floorShare > 0 ? mean / floorShare : 0.0, floorShare > 0 ? middle / floorShare : 0.0, targets[i],
                               floorShare > 0 && mean / floorShare <= targets[i] ? "met" : "NOT met");
            figures.push_back({way.name,
                               {{"cpu_percent", way.cpu / movingSeconds * 100},
                                {"over_rest_percent", mean * 100},
                                {"middle_over_rest_percent", middle * 100},
                                {"readings_per_second", double(way.queries) / movingSeconds},
                                {"draws_per_second", double(way.draws) / movingSeconds},
                                {"times_floor", floorShare > 0 ? mean / floorShare : 0.0},
                                {"middle_times_floor", floorShare > 0 ? middle / floorShare : 0.0}}});
        }
        figures.push_back(floor);
        if (json) printJSON(figures);
        pet.close();
    }
    std::filesystem::remove_all(folder);
    return status;
}
