/*
 * Answers the Progress page's snapshot requests from an index of focus sessions and world objects
 * sorted by time. makeSnapshot rebuilds the index when a list's revision or the calendar differs,
 * builds the day's figures when `now` leaves the cached day, and adds a period's figures the first
 * time that period is asked for. Ranges are found by binary search, so rebuild must leave the time
 * vectors ascending and free of NaN. Projects are addressed by slot numbers handed out during a
 * rebuild, which mean nothing once it runs again.
 */
#include "stats/progress/ProgressSnapshotIndex.h"

#include "stats/metrics/CalendarDayCache.h"
#include "stats/metrics/DayMetrics.h"
#include "stats/metrics/IdSlots.h"
#include "stats/metrics/PeriodMetrics.h"
#include "stats/metrics/StatisticsRules.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>

namespace orvane {

namespace {

// Slot 0 is "no project".
class ProjectSlots : public IdSlots<std::optional<UUID>> {
public:
    // Claims slot 0 for nullopt before any real id is asked for; rebuild starts from a fresh
    // ProjectSlots, so this holds for each index built.
    ProjectSlots() { slot(std::nullopt); }
    const std::vector<std::optional<UUID>>& ids() const { return keys(); }
};

// Counted in ascending order of time; sums run from the newest down, the order of the store's
// history, so they add up exactly as the plain builders do.
struct CompletedSessions {
    // Parallel vectors: entry k of each belongs to the same session, and only `time` is ordered.
    // Anything that sorts or drops entries has to treat them all alike and count newDays again.
    std::vector<double> time; // reference time
    std::vector<double> seconds;
    std::vector<std::uint32_t> project;
    std::vector<double> startedAt;
    std::vector<bool> grewObject;
    // newDays[k]: how many of the first k sessions open a day of their own.
    std::vector<std::uint32_t> newDays;
    std::size_t withAnyDate = 0; // also those whose date is not a finite number
    double medianOfAll = 0;      // all time asks for it over every session

    // Index of the first session at or after `d`. As the end of a range it leaves out a session
    // exactly at `d`, so one at midnight belongs only to the day it opens.
    std::size_t lowerBound(Date d) const {
        return static_cast<std::size_t>(std::lower_bound(time.begin(), time.end(), d.secondsSinceReferenceDate) - time.begin());
    }
    // Index just past the last session at or before `d`, so as the end of a range it takes in one
    // exactly at `d`. With times 10, 20, 20, 30 and `d` = 20, lowerBound gives 1 and this gives 3.
    std::size_t upperBound(Date d) const {
        return static_cast<std::size_t>(std::upper_bound(time.begin(), time.end(), d.secondsSinceReferenceDate) - time.begin());
    }
    // Adds up [lo, hi) afresh each time. Differences of running totals would be quicker, but
    // floating-point rounding depends on the order of addition and could move the last digits.
    double secondsIn(std::size_t lo, std::size_t hi) const {
        double sum = 0;
        for (std::size_t i = hi; i > lo; --i) sum += seconds[i - 1];
        return sum;
    }
    // The session at `lo` counts as the first of its day even when the one before it shares that
    // day, hence lo + 1 and the added 1. For days A, A, B newDays is 0, 1, 1, 2, and the range [1,
    // 3) gives 2 - 1 + 1 = 2. An empty range is caught first, as lo + 1 could then lie past the
    // end of newDays.
    std::int64_t distinctDays(std::size_t lo, std::size_t hi) const {
        return hi > lo ? static_cast<std::int64_t>(newDays[hi] - newDays[lo + 1]) + 1 : 0;
    }
};

// World objects by creation time, ascending, with the project slot of each at the same index.
struct Moments {
    std::vector<double> time;
    std::vector<std::uint32_t> project;

    std::size_t lowerBound(Date d) const {
        return static_cast<std::size_t>(std::lower_bound(time.begin(), time.end(), d.secondsSinceReferenceDate) - time.begin());
    }
    std::size_t upperBound(Date d) const {
        return static_cast<std::size_t>(std::upper_bound(time.begin(), time.end(), d.secondsSinceReferenceDate) - time.begin());
    }
};

// Brings records with a `time` into ascending order of it. A list that comes newest first, as the
// store hands the history out, is only reversed; one already ascending is left alone.
template <class Record>
void sortAscending(std::vector<Record>& records) {
    // Ties don't break either order, so a list with equal times still counts as newest first.
    // Reversing flips the ties too, and a walk from the newest down then meets the records in the
    // list's own order.
    auto later = [](const Record& a, const Record& b) { return a.time > b.time; };
    auto earlier = [](const Record& a, const Record& b) { return a.time < b.time; };
    if (std::is_sorted(records.begin(), records.end(), later)) std::reverse(records.begin(), records.end());
    else if (!std::is_sorted(records.begin(), records.end(), earlier))
        std::stable_sort(records.begin(), records.end(), earlier);
}

// One completed session while it is being sorted: its values move as one before rebuild splits
// them into parallel vectors.
struct CompletedRecord {
    double time, seconds, startedAt;
    std::uint32_t project;
    bool grewObject;
};

struct Moment {
    double time;
    std::uint32_t project;
};

// Figures of one period. The maximum starts at 1, so it is at least 1 even if no project has any
// focus time.
struct PeriodFigures {
    DashboardOverviewSummary summary;
    DashboardPeriodMetrics periodMetrics;
    std::vector<DashboardProjectMetrics> projectMetrics;
    double maximumProjectFocusSeconds = 1;
};

// What depends on the day but not on the instant within it. It holds while `now` lies in `today`;
// a new day replaces it whole, with the periods gathered in it, and a rebuild drops it.
struct TodayFigures {
    platform::DateInterval today;
    std::vector<DashboardDayMetrics> recentDays;
    std::vector<DashboardProjectFocusSegment> recentProjectSegments;
    std::int64_t chartMaximumMinutes = 60;
    Date weekStart;
    std::optional<GentleInsight> focusWindow;
    std::optional<GentleInsight> projectShare;
    std::map<ProgressPeriod, PeriodFigures> periods;
};

} // namespace

struct ProgressSnapshotIndex::State {
    // What the index was built from.
    std::uint64_t sessionsRevision = 0, objectsRevision = 0, projectsRevision = 0;
    // Empty until the first rebuild, which keeps isCurrent from taking the initial revisions of 0
    // for a match.
    std::optional<CalendarDayCache> days;

    ProjectSlots slots;
    std::vector<ProjectLabel> labels; // by slot, from the current projects
    ProjectsByID projectsByID;
    CompletedSessions completed;
    std::vector<double> cancelledTimes;
    Moments objects;

    std::optional<TodayFigures> today;

    bool isCurrent(const platform::Calendar& calendar, const platform::Published<std::vector<FocusSession>>& sessions,
                   const platform::Published<WorldState>& world,
                   const platform::Published<std::vector<FocusProject>>& projects) const {
        return days && days->matches(calendar) && sessionsRevision == sessions.revision() &&
               objectsRevision == world.revision() && projectsRevision == projects.revision();
    }

    void rebuild(const platform::Calendar& calendar, const std::vector<FocusSession>& sessions,
                 const std::vector<WorldObject>& worldObjects, const std::vector<FocusProject>& projects) {
        // A change of the lists alone keeps the day cache, which is made from nothing but the
        // calendar.
        if (!days || !days->matches(calendar)) days.emplace(calendar);
        slots = ProjectSlots();
        completed = CompletedSessions();
        cancelledTimes.clear();
        objects = Moments();
        today.reset();

        // One pass over the history: it is by far the largest thing read, so the rest works on
        // these small records.
        std::vector<CompletedRecord> done;
        std::vector<Moment> cancelled;
        for (const auto& session : sessions) {
            if (session.kind != SessionKind::focus) continue;
            const double time = referenceTime(session).secondsSinceReferenceDate;
            if (session.status == SessionStatus::completed) {
                // Counted before the check on the date, for gentleInsights, while the vectors take
                // only finite times. NaN compares false with everything and would upset both the
                // sorting and the binary searches.
                ++completed.withAnyDate;
                if (std::isfinite(time))
                    done.push_back({time, countedSeconds(session), session.startedAt.secondsSinceReferenceDate,
                                    slots.slot(session.projectId), session.generatedObjectId.has_value()});
            } else if (session.status == SessionStatus::cancelled && std::isfinite(time)) {
                // Cancelled sessions are counted but not split by project, so the slot is a plain
                // 0.
                cancelled.push_back({time, 0});
            }
        }
        sortAscending(done);
        sortAscending(cancelled);

        const std::size_t n = done.size();
        completed.time.reserve(n);
        completed.seconds.reserve(n);
        completed.project.reserve(n);
        completed.startedAt.reserve(n);
        completed.grewObject.reserve(n);
        completed.newDays.assign(n + 1, 0);
        double previousDay = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const CompletedRecord& r = done[k];
            completed.time.push_back(r.time);
            completed.seconds.push_back(r.seconds);
            completed.project.push_back(r.project);
            completed.startedAt.push_back(r.startedAt);
            completed.grewObject.push_back(r.grewObject);
            const double day = days->day(Date(r.time)).start.secondsSinceReferenceDate;
            // `k == 0` is tested by itself because the first session's day may start at 0, the
            // value previousDay begins with. The sessions are ascending, so those of one day lie
            // together and comparing with the one before is enough.
            completed.newDays[k + 1] = completed.newDays[k] + ((k == 0 || day != previousDay) ? 1 : 0);
            previousDay = day;
        }
        // medianOf gets a copy, so completed.seconds keeps its order by time.
        std::vector<double> lengths = completed.seconds;
        completed.medianOfAll = medianOf(lengths);
        for (const Moment& m : cancelled) cancelledTimes.push_back(m.time);

        std::vector<Moment> planted;
        planted.reserve(worldObjects.size());
        // Objects may bring in projects that no completed session has, so slots can still grow
        // here.
        for (const auto& object : worldObjects)
            if (std::isfinite(object.createdAt.secondsSinceReferenceDate))
                planted.push_back({object.createdAt.secondsSinceReferenceDate, slots.slot(object.projectId)});
        sortAscending(planted);
        objects.time.reserve(planted.size());
        objects.project.reserve(planted.size());
        for (const Moment& m : planted) {
            objects.time.push_back(m.time);
            objects.project.push_back(m.project);
        }

        projectsByID = orvane::projectsByID(projects);
        // Waits until sessions and objects have both handed out their slots, because periodFigures
        // indexes labels by slot directly. An id missing from `projects`, like no project at all,
        // reaches projectLabel with a null pointer.
        labels.clear();
        for (const auto& id : slots.ids()) {
            const FocusProject* found = nullptr;
            if (id)
                if (auto it = projectsByID.find(*id); it != projectsByID.end()) found = &it->second;
            labels.push_back(projectLabel(id, found));
        }
    }

    DashboardDayMetrics dayMetrics(const platform::DateInterval& day) const {
        DashboardDayMetrics metrics;
        metrics.day = day.start;
        const std::size_t lo = completed.lowerBound(day.start), hi = completed.lowerBound(day.end);
        std::vector<double> bySlot(slots.ids().size(), 0);
        // Slots in the order they are first met, newest session first. Segments go to
        // sortDaySegments in that order, and projects without a session that day get none.
        std::vector<std::uint32_t> met;
        for (std::size_t i = hi; i > lo; --i) {
            const std::uint32_t slot = completed.project[i - 1];
            if (std::find(met.begin(), met.end(), slot) == met.end()) met.push_back(slot);
            bySlot[slot] += completed.seconds[i - 1];
            metrics.focusSeconds += completed.seconds[i - 1];
        }
        metrics.completedFocusSessions = static_cast<std::int64_t>(hi - lo);
        metrics.plantedObjects = static_cast<std::int64_t>(objects.lowerBound(day.end) - objects.lowerBound(day.start));
        for (std::uint32_t slot : met)
            metrics.projectSegments.push_back(makeProjectFocusSegment(slots.ids()[slot], bySlot[slot], projectsByID));
        sortDaySegments(metrics.projectSegments);
        return metrics;
    }

    // Needs a rebuild before it, as it reads `days`, the slots and the sorted sessions. The names
    // projectName gives go into the project share insight and aren't asked for again until the
    // next call.
    void buildToday(Date now, const platform::Calendar& calendar, const ProjectNameLookup& projectName) {
        TodayFigures figures;
        figures.today = days->day(now);
        const Date todayStart = figures.today.start;
        // -13 to 0 gives fourteen days, oldest first and today last.
        for (int n = -13; n <= 0; ++n) figures.recentDays.push_back(dayMetrics(days->day(calendar.addingDays(todayStart, n))));
        figures.recentProjectSegments = mergeProjectSegments(figures.recentDays);
        figures.chartMaximumMinutes = chartMaximumMinutes(figures.recentDays);
        figures.weekStart = calendar.weekInterval(now).start;

        const platform::DateInterval window = lastThirtyDaysInterval(now, calendar);
        const std::size_t lo = completed.lowerBound(window.start), hi = completed.lowerBound(window.end);
        auto blocks = DashboardTimeBlock::emptyBlocks();
        std::vector<double> bySlot(slots.ids().size(), 0);
        std::vector<std::uint32_t> met;
        double total = 0;
        for (std::size_t i = hi; i > lo; --i) {
            const std::size_t k = i - 1;
            // A session falls into the window by its reference time, but into a time block by the
            // hour it started.
            DashboardTimeBlock::add(blocks, calendar.hour(Date(completed.startedAt[k])), completed.seconds[k],
                                    completed.grewObject[k]);
            const std::uint32_t slot = completed.project[k];
            if (std::find(met.begin(), met.end(), slot) == met.end()) met.push_back(slot);
            bySlot[slot] += completed.seconds[k];
            total += completed.seconds[k];
        }
        figures.focusWindow = focusWindowInsight(blocks);
        std::vector<ProjectFocusShare> shares;
        for (std::uint32_t slot : met) shares.push_back({slots.ids()[slot], projectName(slots.ids()[slot]), bySlot[slot]});
        figures.projectShare = projectShareInsight(shares, total);
        today = std::move(figures);
    }

    // Works on a closed interval: a record exactly at interval.end counts here, unlike in
    // dayMetrics.
    PeriodFigures periodFigures(const platform::DateInterval& interval) const {
        PeriodFigures figures;
        const std::size_t lo = completed.lowerBound(interval.start), hi = completed.upperBound(interval.end);
        const auto count = static_cast<std::int64_t>(hi - lo);
        const double seconds = completed.secondsIn(lo, hi);
        double median = completed.medianOfAll;
        // The ready median serves only when the range takes in every session: of 5 sessions, [0,
        // 5) uses it, while [1, 5) takes its own from a copy of four lengths.
        if (lo != 0 || hi != completed.time.size()) {
            std::vector<double> lengths(completed.seconds.begin() + static_cast<std::ptrdiff_t>(lo),
                                        completed.seconds.begin() + static_cast<std::ptrdiff_t>(hi));
            median = medianOf(lengths);
        }
        const std::size_t objectsLo = objects.lowerBound(interval.start), objectsHi = objects.upperBound(interval.end);
        // Filled by position, so the values must stay in the order of the struct's fields; two
        // swapped counts would still compile.
        figures.summary = {seconds, count, static_cast<std::int64_t>(objectsHi - objectsLo),
                           completed.distinctDays(lo, hi), median};

        const auto cancelledLo = std::lower_bound(cancelledTimes.begin(), cancelledTimes.end(), interval.start.secondsSinceReferenceDate);
        const auto cancelledHi = std::upper_bound(cancelledTimes.begin(), cancelledTimes.end(), interval.end.secondsSinceReferenceDate);
        figures.periodMetrics = {seconds, count, static_cast<std::int64_t>(cancelledHi - cancelledLo)};

        struct Row {
            double seconds = 0;
            std::int64_t sessions = 0, objects = 0;
        };
        // One row per slot of the whole index, so projects with nothing in this interval leave
        // empty rows, skipped below. A project with objects but no sessions stays, with 0 seconds.
        std::vector<Row> rows(slots.ids().size());
        for (std::size_t i = hi; i > lo; --i) {
            Row& row = rows[completed.project[i - 1]];
            row.seconds += completed.seconds[i - 1];
            ++row.sessions;
        }
        for (std::size_t i = objectsLo; i < objectsHi; ++i) ++rows[objects.project[i]].objects;
        for (std::size_t slot = 0; slot < rows.size(); ++slot) {
            const Row& row = rows[slot];
            if (row.sessions == 0 && row.objects == 0) continue;
            figures.projectMetrics.push_back({slots.ids()[slot], labels[slot].name, labels[slot].colorHex, row.seconds,
                                              row.sessions, row.objects});
            figures.maximumProjectFocusSeconds = std::max(figures.maximumProjectFocusSeconds, row.seconds);
        }
        sortProjectMetrics(figures.projectMetrics);
        return figures;
    }

    // Reads `today` unchecked, so the caller has to make sure it is set. Both stretches leave out
    // their end, so where one ends as the other begins no session counts twice.
    std::optional<GentleInsight> weeklyComparison(Date now, const platform::Calendar& calendar) const {
        const WeeklyComparisonStretches week = weeklyComparisonStretches(now, calendar, today->weekStart);
        auto secondsIn = [&](const platform::DateInterval& stretch) {
            return completed.secondsIn(completed.lowerBound(stretch.start), completed.lowerBound(stretch.end));
        };
        return weeklyComparisonInsight(secondsIn(week.current), secondsIn(week.previous));
    }
};

namespace {
// Relaxed order is enough for this count, as no other data is handed between threads through it.
std::atomic<std::uint64_t> snapshotCount{0};
}

ProgressSnapshotIndex::ProgressSnapshotIndex() : state_(std::make_unique<State>()) {}

std::uint64_t ProgressSnapshotIndex::snapshotsMade() { return snapshotCount.load(std::memory_order_relaxed); }
// Defined here because State is incomplete in the header, and unique_ptr needs the full type to
// delete it.
ProgressSnapshotIndex::~ProgressSnapshotIndex() = default;

ProgressDashboardSnapshot ProgressSnapshotIndex::makeSnapshot(
    ProgressPeriod period, Date now, const platform::Calendar& calendar,
    const platform::Published<std::vector<FocusSession>>& sessionHistory, const platform::Published<WorldState>& worldState,
    const platform::Published<std::vector<FocusProject>>& projects, const ProjectNameLookup& projectName) {
    snapshotCount.fetch_add(1, std::memory_order_relaxed);
    State& s = *state_;
    // This comes before the check on the day: rebuild drops `today`, which must then be built
    // again from the new index.
    if (!s.isCurrent(calendar, sessionHistory, worldState, projects)) {
        s.rebuild(calendar, sessionHistory.get(), worldState.get().objects, projects.get());
        s.sessionsRevision = sessionHistory.revision();
        s.objectsRevision = worldState.revision();
        s.projectsRevision = projects.revision();
    }
    if (!s.today || !s.today->today.contains(now)) s.buildToday(now, calendar, projectName);
    TodayFigures& today = *s.today;
    // A period's interval is fixed by the first request of the day; a later `now` on that day
    // reuses the figures without moving it.
    auto figures = today.periods.find(period);
    if (figures == today.periods.end())
        figures = today.periods.emplace(period, s.periodFigures(dateInterval(period, now, calendar))).first;

    ProgressDashboardSnapshot snapshot{figures->second.summary, figures->second.periodMetrics, today.recentDays,
                                       today.recentProjectSegments, today.chartMaximumMinutes,
                                       figures->second.projectMetrics, {}, figures->second.maximumProjectFocusSeconds};
    snapshot.gentleInsights = gentleInsights(now, calendar);
    return snapshot;
}

std::vector<GentleInsight> ProgressSnapshotIndex::gentleInsights(Date now, const platform::Calendar& calendar) const {
    const State& s = *state_;
    std::vector<GentleInsight> insights;
    // Without `today` there is no week start to compare from. If sessions were completed but none
    // has a finite date, the insights are still worked out, from zero seconds.
    if (!s.today || s.completed.withAnyDate == 0) return insights;
    if (auto weekly = s.weeklyComparison(now, calendar)) insights.push_back(std::move(*weekly));
    if (s.today->focusWindow) insights.push_back(*s.today->focusWindow);
    if (s.today->projectShare) insights.push_back(*s.today->projectShare);
    return insights;
}

} // namespace orvane
