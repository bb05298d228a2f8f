// The statistics over ten years of use (support/TenYearHistory.h): 3,652 days, about 58,000
// sessions of every kind and status, about 29,000 planted objects, 12 projects of which 2 are
// archived, a tenth of the sessions linked to tasks.

#include "TenYears.h"

#include "stats/history/SessionExplorerIndex.h"
#include "stats/metrics/ChapterProjectMetrics.h"
#include "stats/metrics/ForestArchiveChapters.h"
#include "stats/metrics/TodayFocus.h"
#include "stats/progress/ProgressSnapshotIndex.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace orvane;

namespace {

// Times the statistics indexes directly, without a page, on the one TenYears that all cases share.
// The snapshot cases differ in what their ProgressSnapshotIndex already holds: nothing, another
// period, or the same period. The query cases first fill a SessionExplorerIndex outside the
// timing, then search and group the result by day. QueryAfterOneAppendedSession adds its sessions
// to the shared list for good, so the cases registered after it run over a slightly longer
// history.
TenYears& fixture() { return tenYears(); }

void SnapshotCold(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        // A new index for each iteration, so nothing is reused; its destruction is timed as well.
        ProgressSnapshotIndex index;
        benchmark::DoNotOptimize(f.snapshot(index, ProgressPeriod::thisMonth, f.now));
    }
}
BENCHMARK(SnapshotCold)->Unit(benchmark::kMillisecond);

void SnapshotAfterPeriodChange(benchmark::State& state) {
    auto& f = fixture();
    const auto period = allProgressPeriods[static_cast<std::size_t>(state.range(0))];
    // Must differ from the period measured, or the timed call would find its own result: this
    // month is warmed with this week, every other period with this month.
    const auto warmed = period == ProgressPeriod::thisMonth ? ProgressPeriod::thisWeek : ProgressPeriod::thisMonth;
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that it can be destroyed while the timer is paused; a local object
        // would go at the end of the iteration, after timing has resumed.
        auto index = std::make_unique<ProgressSnapshotIndex>();
        f.snapshot(*index, warmed, f.now);
        state.ResumeTiming();
        benchmark::DoNotOptimize(f.snapshot(*index, period, f.now));
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(toString(period)));
}
// The arguments 0 to 4 index allProgressPeriods. The fixed count also bounds the untimed warming,
// which the library would not reckon with when choosing a count itself.
BENCHMARK(SnapshotAfterPeriodChange)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(40);

void SnapshotWithNothingChanged(benchmark::State& state) {
    auto& f = fixture();
    ProgressSnapshotIndex index;
    f.snapshot(index, ProgressPeriod::thisMonth, f.now);
    // A copy, so the shared f.now stays as it is for the other cases.
    Date at = f.now;
    for (auto _ : state) {
        at += 0.001; // a hover redraws at a later instant of the same day
        benchmark::DoNotOptimize(f.snapshot(index, ProgressPeriod::thisMonth, at));
    }
}
BENCHMARK(SnapshotWithNothingChanged)->Unit(benchmark::kMicrosecond);

void QueryKeystroke(benchmark::State& state) {
    auto& f = fixture();
    const std::string typed = std::string("deep work").substr(0, static_cast<std::size_t>(state.range(0)));
    SessionExplorerIndex index;
    const auto texts = f.texts();
    SessionExplorerQuery query;
    query.searchText = "d";
    // Fills the index with a one-letter search before the loop, so building it is not part of the
    // keystroke.
    index.filteredSessions(f.sessions, query, f.now, f.calendar, texts);
    query.searchText = typed;
    std::size_t listed = 0;
    for (auto _ : state) {
        auto sessions = index.filteredSessions(f.sessions, query, f.now, f.calendar, texts);
        auto groups = index.dayGroups(sessions, f.calendar);
        listed = sessions.size();
        benchmark::DoNotOptimize(groups);
    }
    state.SetLabel("\"" + typed + "\", " + std::to_string(listed) + " listed");
}
BENCHMARK(QueryKeystroke)->DenseRange(1, 9)->Unit(benchmark::kMillisecond);

void QueryAfterOneAppendedSession(benchmark::State& state) {
    auto& f = fixture();
    SessionExplorerIndex index;
    const auto texts = f.texts();
    SessionExplorerQuery query;
    query.searchText = "deep work";
    index.filteredSessions(f.sessions, query, f.now, f.calendar, texts);
    for (auto _ : state) {
        state.PauseTiming();
        f.sessions.modify([&](std::vector<FocusSession>& list) {
            // The copy gets a new id, a text numbered by the list's length and an end 60 seconds
            // later, then becomes the front that the next iteration copies. After 20 iterations
            // the front ends 20 minutes later than at the start. The front session must have an
            // end, since endedAt is dereferenced.
            FocusSession s = list.front();
            s.id = UUID::random();
            s.focusIntention = "Deep work, part " + std::to_string(list.size());
            *s.endedAt += 60;
            list.insert(list.begin(), s);
        });
        state.ResumeTiming();
        auto sessions = index.filteredSessions(f.sessions, query, f.now, f.calendar, texts);
        benchmark::DoNotOptimize(index.dayGroups(sessions, f.calendar));
    }
}
BENCHMARK(QueryAfterOneAppendedSession)->Unit(benchmark::kMillisecond)->Iterations(20);

void TodaySummary(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(todayFocusSummary(f.sessions.get(), f.world.get().objects, f.now, f.calendar));
}
BENCHMARK(TodaySummary)->Unit(benchmark::kMillisecond);

void ChaptersWithCurrentChapterMetrics(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        // Made anew each time so the chapters are derived again. The chapters are held by
        // reference, so the cache has to outlive their use below.
        ForestArchiveChapterCache cache;
        const auto& chapters = cache.chapters(f.world);
        benchmark::DoNotOptimize(
            chapterProjectMetrics(chapters.back(), f.world.get().objects, f.sessions.get(), f.projects.get()));
    }
}
BENCHMARK(ChaptersWithCurrentChapterMetrics)->Unit(benchmark::kMillisecond);

} // namespace
