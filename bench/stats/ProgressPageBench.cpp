// The Progress page over the ten-year history at 1400 × 900: a pointer move onto another day of
// the chart (the page updates and redraws, reusing its snapshot), and a change of period (the
// snapshot's period part, then the whole page rebuilt, laid out and drawn).

#include "platform/foundation/Paths.h"
#include "platform/runloop/Clock.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/ViewGraph.h"
#include "stats/progress/ProgressSnapshotIndex.h"
#include "support/TenYearHistory.h"
#include "ui/stats/progress/ProgressDashboardView.h"

#include "../ViewFrame.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace orvane;
using namespace orvane::platform::ui;
namespace display = orvane::platform::display;

namespace {

// Drives the progress page as a user would, with pointer events sent into a ViewGraph, and times
// the redraw that follows. Both benchmarks share the one Page that page() makes on first use, so
// the second starts from whatever state the first left. They find their targets by visible text
// through centreOf, which needs the layout done by the constructor's update. The graph is built
// from view() and environment(), which use the history and the clock, so those two members must
// stay declared before it.
struct Page {
    test::TenYearHistory history;
    platform::FakeClock clock{history.calendar.addingDays(history.now, -2) + 6.5 * 3600};
    ViewGraph graph;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1400, 900);

    Page() : graph(view(), environment()) {
        graph.setSize({1400, 900});
        graph.update();
    }
    ~Page() { cairo_surface_destroy(surface); }

    View view() {
        if (const char* dir = std::getenv("ORVANE_RESOURCE_DIR")) platform::paths::setResourceDirectory(dir);
        FontLibrary::shared().registerBundledFonts();
        // The source points into this Page and the lambda captures it, so a Page must stay at its
        // address; page() holds it as a static.
        ProgressDashboardSource source{&history.sessions, &history.world, &history.projects,
                                       [this](const std::optional<UUID>& id) { return history.projectName(id); }};
        return ProgressDashboardView(source, [] {});
    }
    Environment environment() {
        Environment e;
        e.colorScheme = ColorScheme::dark;
        e.clock = &clock;
        e.calendar = std::make_shared<const platform::Calendar>(history.calendar);
        return e;
    }

    // Takes the first text node whose string equals the text exactly, and throws when there is
    // none, so a renamed label stops the run instead of timing clicks on nothing.
    Point centreOf(const std::string& text) {
        auto found = Inspected(graph.root()).find([&](const Node& n) {
            return n.kind() == NodeKind::text && Inspected(const_cast<Node*>(&n)).text() == text;
        });
        if (!found) throw std::logic_error("no text " + text);
        return {found.frame().midX(), found.frame().midY()};
    }
    void pointer(display::PointerEvent::Kind kind, Point at) { graph.pointerEvent(bench::pointerAt(kind, at)); }
    void click(Point at) {
        pointer(display::PointerEvent::Kind::press, at);
        pointer(display::PointerEvent::Kind::release, at);
    }
    void draw() {
        graph.update();
        bench::drawFrame(graph, surface);
    }
};

Page& page() {
    static Page p;
    return p;
}

void ProgressHoverMove(benchmark::State& state) {
    Page& p = page();
    // Two columns of the chart, well inside the plot.
    Point a = p.centreOf("22"), b = p.centreOf("25");
    // Moves up from the day's label into the column above it, as y grows downwards.
    a.y -= 40;
    b.y -= 40;
    // Read before the loop, so the counter below reports just the snapshots made during this run;
    // 0 means that every frame reused one.
    const auto made = ProgressSnapshotIndex::snapshotsMade();
    bool first = false;
    for (auto _ : state) {
        // Alternates between the points, beginning with a, so each move lands on another day than
        // the one before.
        first = !first;
        p.pointer(display::PointerEvent::Kind::move, first ? a : b);
        p.draw();
    }
    state.counters["snapshots"] = static_cast<double>(ProgressSnapshotIndex::snapshotsMade() - made);
}
BENCHMARK(ProgressHoverMove)->Unit(benchmark::kMillisecond);

void ProgressPeriodChange(benchmark::State& state) {
    Page& p = page();
    const Point week = p.centreOf("Week"), month = p.centreOf("Month"), year = p.centreOf("Year");
    const Point segments[] = {week, month, year};
    std::size_t next = 0;
    for (auto _ : state) {
        // Goes round week, month, year and back to week, so no two clicks in a row choose the same
        // period.
        p.click(segments[next++ % 3]);
        p.draw();
    }
}
BENCHMARK(ProgressPeriodChange)->Unit(benchmark::kMillisecond);

} // namespace
