#include "stats/progress/ProgressSnapshotIndex.h"

#include "stats/metrics/CalendarDayCache.h"
#include "stats/metrics/DayMetrics.h"
#include "stats/metrics/IdSlots.h"
#include "stats/metrics/PeriodMetrics.h"
#include "stats/metrics/StatisticsRules.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace orvane {

namespace {

// Slot 0 is "no project".
class ProjectSlots : public IdSlots<std::optional<UUID>> {
public:
    ProjectSlots() { slot(std::nullopt); }
    const std::vector<std::optional<UUID>>& ids() const { return keys(); }
};

// Counted in ascending order of time; sums run from the newest down, the order of the store's
// history, so they add up exactly as the plain builders do.
struct CompletedSessions {
    std::vector<double> time; // reference time
    std::vector<double> seconds;
    std::vector<std::uint32_t> project;
    std::vector<double> startedAt;
    std::vector<bool> grewObject;
    // newDays[k]: how many of the first k sessions open a day of their own.
    std::vector<std::uint32_t> newDays;
    std::size_t withAnyDate = 0; // also those whose date is not a finite number

    std::size_t lowerBound(Date d) const {
        return static_cast<std::size_t>(std::lower_bound(time.begin(), time.end(), d.secondsSinceReferenceDate) - time.begin());
    }
    std::size_t upperBound(Date d) const {
        return static_cast<std::size_t>(std::upper_bound(time.begin(), time.end(), d.secondsSinceReferenceDate) - time.begin());
    }
    double secondsIn(std::size_t lo, std::size_t hi) const {
        double sum = 0;
        for (std::size_t i = hi; i > lo; --i) sum += seconds[i - 1];
        return sum;
    }
    std::int64_t distinctDays(std::size_t lo, std::size_t hi) const {
        return hi > lo ? static_cast<std::int64_t>(newDays[hi] - newDays[lo + 1]) + 1 : 0;
    }
};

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

// Positions of the items whose moment is finite, in ascending order of that moment. A list that
// comes newest first, as the store hands it out, is only reversed.
template <class Item, class MomentOf>
std::vector<std::uint32_t> ascendingPositions(const std::vector<Item>& items, MomentOf moment, bool (*keep)(const Item&)) {
    std::vector<std::uint32_t> positions;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (keep(items[i]) && std::isfinite(moment(items[i]))) positions.push_back(static_cast<std::uint32_t>(i));
    auto later = [&](std::uint32_t a, std::uint32_t b) { return moment(items[a]) > moment(items[b]); };
    auto earlier = [&](std::uint32_t a, std::uint32_t b) { return moment(items[a]) < moment(items[b]); };
    if (std::is_sorted(positions.begin(), positions.end(), later)) std::reverse(positions.begin(), positions.end());
    else if (!std::is_sorted(positions.begin(), positions.end(), earlier))
        std::stable_sort(positions.begin(), positions.end(), earlier);
    return positions;
}

double referenceSeconds(const FocusSession& s) { return referenceTime(s).secondsSinceReferenceDate; }
bool keepCompleted(const FocusSession& s) { return isCompletedFocus(s); }
bool keepCancelled(const FocusSession& s) { return s.kind == SessionKind::focus && s.status == SessionStatus::cancelled; }
bool keepObject(const WorldObject&) { return true; }

struct PeriodFigures {
    DashboardOverviewSummary summary;
    DashboardPeriodMetrics periodMetrics;
    std::vector<DashboardProjectMetrics> projectMetrics;
    double maximumProjectFocusSeconds = 1;
};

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
        if (!days || !days->matches(calendar)) days.emplace(calendar);
        slots = ProjectSlots();
        completed = CompletedSessions();
        cancelledTimes.clear();
        objects = Moments();
        today.reset();

        for (const auto& session : sessions)
            if (isCompletedFocus(session)) ++completed.withAnyDate;
        const auto order = ascendingPositions(sessions, referenceSeconds, keepCompleted);
        const std::size_t n = order.size();
        completed.time.reserve(n);
        completed.seconds.reserve(n);
        completed.project.reserve(n);
        completed.startedAt.reserve(n);
        completed.grewObject.reserve(n);
        completed.newDays.assign(n + 1, 0);
        double previousDay = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const FocusSession& s = sessions[order[k]];
            const Date time = referenceTime(s);
            completed.time.push_back(time.secondsSinceReferenceDate);
            completed.seconds.push_back(countedSeconds(s));
            completed.project.push_back(slots.slot(s.projectId));
            completed.startedAt.push_back(s.startedAt.secondsSinceReferenceDate);
            completed.grewObject.push_back(s.generatedObjectId.has_value());
            const double day = days->day(time).start.secondsSinceReferenceDate;
            completed.newDays[k + 1] = completed.newDays[k] + ((k == 0 || day != previousDay) ? 1 : 0);
            previousDay = day;
        }

        for (std::uint32_t i : ascendingPositions(sessions, referenceSeconds, keepCancelled))
            cancelledTimes.push_back(referenceSeconds(sessions[i]));

        auto createdAt = [](const WorldObject& o) { return o.createdAt.secondsSinceReferenceDate; };
        for (std::uint32_t i : ascendingPositions(worldObjects, createdAt, keepObject)) {
            objects.time.push_back(createdAt(worldObjects[i]));
            objects.project.push_back(slots.slot(worldObjects[i].projectId));
        }

        projectsByID = orvane::projectsByID(projects);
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

    void buildToday(Date now, const platform::Calendar& calendar, const ProjectNameLookup& projectName) {
        TodayFigures figures;
        figures.today = days->day(now);
        const Date todayStart = figures.today.start;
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

    PeriodFigures periodFigures(const platform::DateInterval& interval) const {
        PeriodFigures figures;
        const std::size_t lo = completed.lowerBound(interval.start), hi = completed.upperBound(interval.end);
        const auto count = static_cast<std::int64_t>(hi - lo);
        const double seconds = completed.secondsIn(lo, hi);
        std::vector<double> lengths(completed.seconds.begin() + static_cast<std::ptrdiff_t>(lo),
                                    completed.seconds.begin() + static_cast<std::ptrdiff_t>(hi));
        const std::size_t objectsLo = objects.lowerBound(interval.start), objectsHi = objects.upperBound(interval.end);
        figures.summary = {seconds, count, static_cast<std::int64_t>(objectsHi - objectsLo),
                           completed.distinctDays(lo, hi), medianOf(lengths)};

        const auto cancelledLo = std::lower_bound(cancelledTimes.begin(), cancelledTimes.end(), interval.start.secondsSinceReferenceDate);
        const auto cancelledHi = std::upper_bound(cancelledTimes.begin(), cancelledTimes.end(), interval.end.secondsSinceReferenceDate);
        figures.periodMetrics = {seconds, count, static_cast<std::int64_t>(cancelledHi - cancelledLo)};

        struct Row {
            double seconds = 0;
            std::int64_t sessions = 0, objects = 0;
        };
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

    std::optional<GentleInsight> weeklyComparison(Date now, const platform::Calendar& calendar) const {
        const WeeklyComparisonStretches week = weeklyComparisonStretches(now, calendar, today->weekStart);
        auto secondsIn = [&](const platform::DateInterval& stretch) {
            return completed.secondsIn(completed.lowerBound(stretch.start), completed.lowerBound(stretch.end));
        };
        return weeklyComparisonInsight(secondsIn(week.current), secondsIn(week.previous));
    }
};

ProgressSnapshotIndex::ProgressSnapshotIndex() : state_(std::make_unique<State>()) {}
ProgressSnapshotIndex::~ProgressSnapshotIndex() = default;

ProgressDashboardSnapshot ProgressSnapshotIndex::makeSnapshot(
    ProgressPeriod period, Date now, const platform::Calendar& calendar,
    const platform::Published<std::vector<FocusSession>>& sessionHistory, const platform::Published<WorldState>& worldState,
    const platform::Published<std::vector<FocusProject>>& projects, const ProjectNameLookup& projectName) {
    State& s = *state_;
    if (!s.isCurrent(calendar, sessionHistory, worldState, projects)) {
        s.rebuild(calendar, sessionHistory.get(), worldState.get().objects, projects.get());
        s.sessionsRevision = sessionHistory.revision();
        s.objectsRevision = worldState.revision();
        s.projectsRevision = projects.revision();
    }
    if (!s.today || !s.today->today.contains(now)) s.buildToday(now, calendar, projectName);
    TodayFigures& today = *s.today;
    auto figures = today.periods.find(period);
    if (figures == today.periods.end())
        figures = today.periods.emplace(period, s.periodFigures(dateInterval(period, now, calendar))).first;

    ProgressDashboardSnapshot snapshot{figures->second.summary, figures->second.periodMetrics, today.recentDays,
                                       today.recentProjectSegments, today.chartMaximumMinutes,
                                       figures->second.projectMetrics, {}, figures->second.maximumProjectFocusSeconds};
    if (s.completed.withAnyDate > 0) {
        if (auto weekly = s.weeklyComparison(now, calendar)) snapshot.gentleInsights.push_back(std::move(*weekly));
        if (today.focusWindow) snapshot.gentleInsights.push_back(*today.focusWindow);
        if (today.projectShare) snapshot.gentleInsights.push_back(*today.projectShare);
    }
    return snapshot;
}

} // namespace orvane
