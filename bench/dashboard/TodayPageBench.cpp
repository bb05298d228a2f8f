// The Today page over ten years of use (the stored years the page benchmarks share: 58,432
// sessions, about 29,700 world objects), rebuilt and laid out at the dashboard window's size, as on
// every publish of the controller (once a second during an automatic-start countdown). The clock
// stands late on the history's last day, so the page shows a full day of sessions and the trees
// they grew. Target: at most 10 ms per rebuild.

#include "../stats/StoredYears.h"

#include "platform/ui/ViewDriver.h"
#include "ui/dashboard/TodayDashboardView.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvane;

namespace {

void TodayPageBench(benchmark::State& state) {
    StoredYears& years = storedYears();
    const platform::Calendar& calendar = tenYears().calendar;
    years.loop.setNow(*calendar.date(2024, 5, 30, 23, 0));
    FocusAppController& c = *years.controller;
    TodayDashboardView page{.controller = c, .calendar = calendar};
    platform::ui::ViewDriver driver(page, platform::ui::Size{1320, 820}, platform::ui::Environment{}.withRunLoop(years.loop));
    driver.update();
    bool throttled = false;
    for (auto _ : state) {
        // Any publish rebuilds the page; this one changes nothing it shows.
        c.setRenderingThrottled(throttled = !throttled);
        driver.update();
        benchmark::DoNotOptimize(driver.root().frame());
    }
    state.counters["sessions"] = static_cast<double>(c.sessionHistory().get().size());
    state.counters["objects"] = static_cast<double>(c.worldState().get().objects.size());
}
BENCHMARK(TodayPageBench)->Unit(benchmark::kMillisecond);

} // namespace
