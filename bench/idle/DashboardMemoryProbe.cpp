// Whether closing the dashboard gives back what opening it took. Composes the program in this
// process as main() does (the same delegate, windows and services over a real X connection) on a
// private X server with openbox, a private session bus and a home of its own whose store holds 150
// planted trees, during a focus session. After settling, the popover and Quick Focus are shown
// and closed once, each read before it opens and 10 s after it closes; then the dashboard is
// opened and every page visited (Today, World, Progress, History and each Settings page, by
// clicking the sidebar and the settings list), and closed, ten times over. Prints the resident
// memory (VmRSS) before the first opening, the highest while open and after each closing, and
// 10 s and 30 s after the last.
//
// Two things that are no window's to give back are kept out of the figures: the companion's
// sprite sheet, decoded once for the life of the process by whichever shows the pet first (the
// popover's pet button here), is loaded before the first reading; and the system's memory
// warnings are not listened to, since a warning empties the forest's caches and the wallpaper's
// tinted copies, which its later frames make again, and that moves the figures by as much as they
// hold (machines that reclaim memory ahead of need raise them every minute or so).
//
// Target: 10 s after closing, within 5 MB of the figure before opening, with no growth across the
// cycles. Run by hand in Release (scripts/bench dashboard_memory_probe); not a test.

#include "ComposedProgram.h"

#include "app/windows/DashboardWindowController.h"
#include "app/windows/QuickFocusWindowController.h"
#include "companion/FennoluxPetAtlasCache.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/system/SystemEvents.h"
#include "platform/ui/ResourceCaches.h"
#include "ui/design/DashboardSection.h"
#include "ui/design/DashboardSettingsSection.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace orvane;
namespace display = platform::display;

// As the program's main() does, before any library starts.
[[gnu::used, gnu::section(".preinit_array")]] static void (*const beforeLibraries)(int, char**, char**) =
    platform::ui::takeGLibSlicesFromMalloc;

namespace {

constexpr int cycles = 10;
constexpr double settleSeconds = 10;   // launch, the wallpaper's first frames
constexpr double pageSeconds = 1.0;    // each page drawn and its tick seen
// After a window closes, before reading: the wallpaper draws where the window was and lets its
// image go 3 s after drawing.
constexpr double closedSeconds = 5.0;
constexpr double lateSeconds = 30;     // the last reading, after the last closing

// Steps run one after another on the main loop, each after its delay.
class Script {
public:
    explicit Script(platform::RunLoop& loop) : loop_(loop) {}
    void then(double delay, std::function<void()> step) { steps_.emplace_back(delay, std::move(step)); }
    void start() { next(); }

private:
    void next() {
        if (at_ == steps_.size()) return;
        auto& [delay, step] = steps_[at_++];
        timer_ = loop_.oneShot(delay, [this, &step = step] {
            step();
            next();
        });
    }
    platform::RunLoop& loop_;
    std::vector<std::pair<double, std::function<void()>>> steps_;
    std::size_t at_ = 0;
    platform::Timer timer_;
};

double resident() { return bench::residentMB("self"); }

// What the resident memory is made of (anonymous memory, pages of mapped files such as fonts,
// libraries and ICU's data, shared memory such as window images), and the heap's own count: what
// is in use, and what is free but still held from the system.
std::string heap() {
    struct mallinfo2 info = mallinfo2();
    char text[160];
    std::snprintf(text, sizeof text, "anon %6.1f, files %5.1f, shared %5.1f MB; heap in use %6.1f MB, held free %6.1f MB",
                  bench::statusMB("self", "RssAnon"), bench::statusMB("self", "RssFile"), bench::statusMB("self", "RssShmem"),
                  double(info.uordblks + info.hblkhd) / 1048576, double(info.fordblks) / 1048576);
    return text;
}

} // namespace

int main() {
    bench::Home home;
    home.fill(true);
    bench::ComposedProgram program(home, true);
    if (!program.started()) return 1;
    platform::MainRunLoop& loop = program.loop;
    AppDelegate& delegate = program.delegate();
    delegate.onTerminated = [&loop] { loop.quit(); };

    double before = 0;
    bool met = false;
    struct Cycle {
        double highest, after;
        std::string heap;
    };
    std::vector<Cycle> figures;
    double highest = 0;
    int missed = 0;
    auto sample = [&] { highest = std::max(highest, resident()); };

    Script script(loop);
    script.then(0, [&] {
        delegate.finishLaunching();
        FennoluxPetAtlasCache::shared().atlas(false);
    });
    // Each of the small windows once: the figure before it opens, and 10 s after it closes.
    double beforeWindow = 0;
    auto reportClosed = [&](const char* what) {
        double now = resident();
        std::printf("10 s after %-11s %6.1f MB (%+.1f MB over before it)  %s\n", what, now, now - beforeWindow, heap().c_str());
        beforeWindow = now;
    };
    script.then(settleSeconds, [&] { std::printf("after launch:          %6.1f MB  %s\n", resident(), heap().c_str()); });
    // The wallpaper's first full frames of the session take a while on a busy machine.
    script.then(lateSeconds, [&] {
        beforeWindow = resident();
        std::printf("before the popover:    %6.1f MB  %s\n", beforeWindow, heap().c_str());
        delegate.showPopover();
    });
    script.then(pageSeconds, [&] { delegate.togglePopover(); });
    script.then(settleSeconds, [&] {
        reportClosed("the popover:");
        delegate.perform(MenuAction::showQuickFocus);
    });
    script.then(pageSeconds, [&] {
        if (auto* quickFocus = delegate.quickFocusWindowController()) quickFocus->hide();
    });
    script.then(settleSeconds, [&] {
        reportClosed("Quick Focus:");
        before = resident();
        std::printf("before the dashboard:  %6.1f MB  %s\n", before, heap().c_str());
    });
    for (int cycle = 0; cycle < cycles; ++cycle) {
        script.then(0, [&] {
            highest = 0;
            delegate.perform(MenuAction::openDashboard);
        });
        for (auto section : allDashboardSections) {
            script.then(pageSeconds, [&, section] {
                sample();
                if (!bench::clickInDashboard(*delegate.dashboardWindowController(), std::string(title(section)))) ++missed;
            });
            if (section != DashboardSection::settings) continue;
            for (const auto& group : dashboardSettingsGroups())
                for (auto page : group.sections)
                    script.then(pageSeconds, [&, page] {
                        sample();
                        if (!bench::clickInDashboard(*delegate.dashboardWindowController(), std::string(title(page)))) ++missed;
                    });
        }
        script.then(pageSeconds, [&] {
            sample();
            delegate.dashboardWindowController()->closeWindow();
        });
        script.then(closedSeconds, [&] { figures.push_back({highest, resident(), heap()}); });
    }
    double afterSettling = 0;
    std::string heapAfterSettling;
    script.then(settleSeconds, [&] {
        afterSettling = resident();
        heapAfterSettling = heap();
    });
    // Long after: whatever the windows left open make again has been made by then.
    script.then(lateSeconds - settleSeconds, [&] {
        double after = resident();
        std::printf("cycle  open (highest)  after closing\n");
        for (std::size_t i = 0; i < figures.size(); ++i)
            std::printf("%5zu  %10.1f MB  %10.1f MB  %s\n", i + 1, figures[i].highest, figures[i].after, figures[i].heap.c_str());
        std::printf("%.0f s after the last: %6.1f MB (%+.1f MB over before the dashboard)  %s\n", settleSeconds, afterSettling,
                    afterSettling - before, heapAfterSettling.c_str());
        std::printf("%.0f s after the last: %6.1f MB (%+.1f MB over before the dashboard)  %s\n", lateSeconds, after, after - before,
                    heap().c_str());
        if (missed) std::printf("%d click(s) found no view to press\n", missed);
        double growth = figures.size() > 1 ? figures.back().after - figures.front().after : 0;
        met = std::max(afterSettling, after) - before <= 5 && growth <= 2;
        std::printf("target (within 5 MB of before, no growth over %d cycles: %+.1f MB): %s\n", cycles, growth, met ? "met" : "NOT met");
        // Torn down without the quit questions a running focus would ask.
        delegate.connectionLost();
    });
    script.start();
    loop.run();
    return met ? 0 : 1;
}
