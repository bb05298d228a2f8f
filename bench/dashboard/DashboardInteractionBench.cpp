// What the dashboard costs the main thread as it is used, over the stored ten years (58,432
// sessions, about 29,700 trees), at its window's size, drawn as the window draws it (the damaged
// areas only, into the image it keeps): opening each page from Today with a click on its sidebar
// row, the reactions to its appearing included; a hover change on each page (the pointer moving
// from one sidebar row onto another); one wheel click in History's list with every frame it starts
// until its scroll indicator has faded; and a key typed into History's search field, the first
// three of a fresh page. Counters give the frames a wheel click draws, its dearest frame, the
// bodies a change runs and the area a hover change draws again (square points).
//
// Targets: opening any page at most 100 ms; a hover change at most 1 ms (in the window alone: the
// real program adds its X requests); a scroll frame at most 8 ms and a wheel click's whole scroll
// at most 50 ms; every key typed at most 16 ms.
//
// On a busy machine, count instructions instead: each measured step is a function of its own,
// e.g. valgrind --tool=callgrind --toggle-collect='*hoverOnce*' dashboard_bench
// --benchmark_filter=DashboardHover/4 (openOnce, hoverOnce, wheelClickOnce, keyOnce).

#include "../stats/StoredYears.h"
#include "BenchDashboard.h"

#include "platform/ui/nodes/TextFieldNode.h"
#include "platform/ui/nodes/TextNode.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

using namespace orvane;
using namespace orvane::platform::ui;
namespace display = orvane::platform::display;

namespace {

const Size windowSize{1320, 820};

Node* findText(Node& node, const std::string& text) {
    if (auto* t = dynamic_cast<TextNode*>(&node); t && t->string() == text) return &node;
    for (auto& child : node.children())
        if (Node* found = findText(*child, text)) return found;
    return nullptr;
}

Node* findField(Node& node) {
    if (dynamic_cast<TextFieldNode*>(&node)) return &node;
    for (auto& child : node.children())
        if (Node* found = findField(*child)) return found;
    return nullptr;
}

// The dashboard in its window, on the loop of the stored years.
struct Dashboard {
    StoredYears& years = storedYears();
    DashboardNavigationState navigation;
    bench::BenchWindow window;

    explicit Dashboard(DashboardSection section)
        : window(View(bench::dashboardOn(*years.controller, section, navigation)), windowSize, years.loop) {
        settle();
    }

    // Runs what was posted and draws until nothing is left to do now.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            years.loop.runUntilIdle();
            if (!window.graph.needsUpdate()) return;
            window.redraw();
        }
    }
    Point centreOf(const std::string& text) {
        window.graph.update();
        Node* found = findText(*window.graph.root(), text);
        if (!found) throw std::logic_error("no text " + text);
        return {found->frame().midX(), found->frame().midY()};
    }
    void pointer(display::PointerEvent::Kind kind, Point at) { window.graph.pointerEvent(bench::pointerAt(kind, at)); }
    void click(Point at) {
        pointer(display::PointerEvent::Kind::press, at);
        pointer(display::PointerEvent::Kind::release, at);
        settle();
    }
};

DashboardSection sectionOf(const benchmark::State& state) { return allDashboardSections[static_cast<std::size_t>(state.range(0))]; }

[[gnu::noinline]] void openOnce(Dashboard& dashboard, Point row) { dashboard.click(row); }

[[gnu::noinline]] void hoverOnce(Dashboard& dashboard, Point row) {
    dashboard.pointer(display::PointerEvent::Kind::move, row);
    dashboard.settle();
}

[[gnu::noinline]] void frameOnce(Dashboard& dashboard) { dashboard.settle(); }

// One click of the wheel (as the X11 host reports it) and every frame it starts, as the loop runs
// them, until the indicator has gone; the frames drawn and the dearest, in milliseconds.
[[gnu::noinline]] std::pair<int, double> wheelClickOnce(Dashboard& dashboard, Point over, bool down) {
    display::ScrollEvent e;
    e.location = over;
    e.deltaY = down ? -30 : 30;
    dashboard.window.graph.scrollEvent(e);
    int frames = 0;
    double worst = 0;
    for (int i = 0; i < 200; ++i) {
        auto start = std::chrono::steady_clock::now();
        frameOnce(dashboard);
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!dashboard.window.graph.isAnimating()) break;
        ++frames;
        dashboard.years.loop.advance(1.0 / 60);
    }
    return {frames, worst};
}

[[gnu::noinline]] void keyOnce(Dashboard& dashboard, char c) {
    display::KeyEvent e;
    e.keysym = static_cast<unsigned char>(c);
    e.text = std::string(1, c);
    dashboard.window.graph.keyEvent(e);
    dashboard.settle();
}

void DashboardPageOpen(benchmark::State& state) {
    const DashboardSection section = sectionOf(state);
    state.SetLabel(std::string(title(section)));
    std::uint64_t bodies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A dashboard that has not shown the page yet, opened on another one.
        auto dashboard = std::make_unique<Dashboard>(section == DashboardSection::today ? DashboardSection::settings : DashboardSection::today);
        const Point row = dashboard->centreOf(std::string(title(section)));
        const auto before = dashboard->window.graph.bodiesRun();
        state.ResumeTiming();
        openOnce(*dashboard, row);
        state.PauseTiming();
        bodies += dashboard->window.graph.bodiesRun() - before;
        dashboard.reset();
        state.ResumeTiming();
    }
    state.counters["bodies"] = benchmark::Counter(static_cast<double>(bodies), benchmark::Counter::kAvgIterations);
}
BENCHMARK(DashboardPageOpen)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(8);

void DashboardHover(benchmark::State& state) {
    const DashboardSection section = sectionOf(state);
    state.SetLabel(std::string(title(section)));
    Dashboard dashboard(section);
    // Two rows of the sidebar other than the page's own.
    std::vector<Point> rows;
    for (DashboardSection other : allDashboardSections)
        if (other != section && rows.size() < 2) rows.push_back(dashboard.centreOf(std::string(title(other))));
    dashboard.pointer(display::PointerEvent::Kind::move, rows[0]);
    dashboard.settle();
    std::size_t next = 1;
    const auto before = dashboard.window.graph.bodiesRun();
    dashboard.window.drawnArea = 0;
    for (auto _ : state) {
        hoverOnce(dashboard, rows[next]);
        next = 1 - next;
    }
    state.counters["bodies"] =
        benchmark::Counter(static_cast<double>(dashboard.window.graph.bodiesRun() - before), benchmark::Counter::kAvgIterations);
    state.counters["drawnPoints2"] = benchmark::Counter(dashboard.window.drawnArea, benchmark::Counter::kAvgIterations);
}
BENCHMARK(DashboardHover)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void HistoryWheelClick(benchmark::State& state) {
    Dashboard dashboard(DashboardSection::history);
    // The middle of the list of sessions (the left column of the page).
    const Point over{windowSize.width * 0.45, windowSize.height * 0.6};
    double frames = 0, worst = 0;
    bool down = true;
    for (auto _ : state) {
        // Down, then back up.
        auto [drawn, dearest] = wheelClickOnce(dashboard, over, down);
        down = !down;
        frames += drawn;
        worst = std::max(worst, dearest);
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["worstFrame_ms"] = worst;
}
BENCHMARK(HistoryWheelClick)->Unit(benchmark::kMillisecond);

void HistorySearchKey(benchmark::State& state) {
    const std::string typed = "dee";
    const auto n = static_cast<std::size_t>(state.range(0));
    state.SetLabel("key " + std::to_string(n) + " of \"" + typed + "\"");
    for (auto _ : state) {
        state.PauseTiming();
        auto dashboard = std::make_unique<Dashboard>(DashboardSection::history);
        Node* field = findField(*dashboard->window.graph.root());
        if (!field) throw std::logic_error("no search field");
        dashboard->window.graph.focus(*field, FocusReason::keyboard);
        dashboard->settle();
        for (std::size_t i = 0; i + 1 < n; ++i) keyOnce(*dashboard, typed[i]);
        state.ResumeTiming();
        keyOnce(*dashboard, typed[n - 1]);
        state.PauseTiming();
        dashboard.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(HistorySearchKey)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
