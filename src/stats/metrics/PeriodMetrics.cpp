/*
 * Computes the figures of a chosen period: overview totals, completed and cancelled counts,
 * project rows and blocks of the day. The overview and period builders filter by the interval they
 * are given, while the project rows and time blocks take their lists as already narrowed to the
 * period. makeProjectMetrics first collects the project ids it meets, then builds one row for each
 * and sorts the rows. Sessions are placed in a period by reference time, but in a block by start
 * time.
 */
#include "stats/metrics/PeriodMetrics.h"

#include "stats/metrics/CalendarDayCache.h"
#include "stats/metrics/StatisticsRules.h"

#include <algorithm>
#include <set>

namespace orvane {

std::string DashboardProjectMetrics::id() const { return projectIdentity(projectID); }

std::array<DashboardTimeBlock, 4> DashboardTimeBlock::emptyBlocks() {
    // The blocks cover 0 to 23 without gap or overlap, so an hour in that range matches exactly
    // one of them.
    return {DashboardTimeBlock{0, 5}, DashboardTimeBlock{6, 11}, DashboardTimeBlock{12, 17}, DashboardTimeBlock{18, 23}};
}

void DashboardTimeBlock::add(std::array<DashboardTimeBlock, 4>& blocks, int hour, double countedSeconds,
                             bool grewObject) {
    // Hour 13 lands in the block 12 to 17; an hour outside 0 to 23 matches none and adds nothing.
    for (auto& block : blocks)
        if (block.startHour <= hour && hour <= block.endHour) {
            block.focusSeconds += countedSeconds;
            if (grewObject) ++block.plantedObjects;
        }
}

// Reorders `values`, so a caller that needs their order must pass a copy. No values give 0.
double medianOf(std::vector<double>& values) {
    if (values.empty()) return 0;
    const std::size_t middle = values.size() / 2;
    // Only the middle element needs its sorted place; nothing before it is then greater. For 40,
    // 10, 30, 20 the upper middle is 30, the largest value before it is 20, and the median is 25.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1) return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
    return (lower + upper) * 0.5;
}

DashboardOverviewSummary makeOverviewSummary(const platform::DateInterval& interval,
                                             const std::vector<FocusSession>& sessions,
                                             const std::vector<WorldObject>& objects,
                                             const platform::Calendar& calendar) {
    DashboardOverviewSummary summary;
    std::vector<double> seconds;
    // Sessions of one day share its start, so the set's size is the number of different days with
    // a completed session.
    std::set<double> days;
    CalendarDayCache dayCache(calendar);
    for (const auto& session : sessions) {
        if (!isCompletedFocus(session) || !liesIn(interval, referenceTime(session))) continue;
        const double counted = countedSeconds(session);
        summary.focusSeconds += counted;
        ++summary.completedSessions;
        seconds.push_back(counted);
        days.insert(dayCache.day(referenceTime(session)).start.secondsSinceReferenceDate);
    }
    summary.medianSessionSeconds = medianOf(seconds);
    summary.daysWithFocus = static_cast<std::int64_t>(days.size());
    // Objects count by creation time, whether or not a counted session belongs to them.
    for (const auto& object : objects)
        if (liesIn(interval, object.createdAt)) ++summary.worldElements;
    return summary;
}

DashboardPeriodMetrics makePeriodMetrics(const platform::DateInterval& interval,
                                         const std::vector<FocusSession>& sessions) {
    DashboardPeriodMetrics metrics;
    for (const auto& session : sessions) {
        // Only kind and time are tested here, because cancelled sessions are needed too. They add
        // to their own count but not to the seconds, and other statuses are left out.
        if (session.kind != SessionKind::focus || !liesIn(interval, referenceTime(session))) continue;
        if (session.status == SessionStatus::completed) {
            metrics.focusSeconds += countedSeconds(session);
            ++metrics.completedSessions;
        } else if (session.status == SessionStatus::cancelled) {
            ++metrics.cancelledSessions;
        }
    }
    return metrics;
}

std::int64_t completionRatePercent(std::int64_t completedSessions, std::int64_t cancelledSessions) {
    // Added as doubles, so that very large counts cannot overflow the integer sum.
    const double total = static_cast<double>(completedSessions) + static_cast<double>(cancelledSessions);
    // Without any sessions the rate is 0 instead of a division by zero. Otherwise 3 completed and
    // 1 cancelled give 75.
    if (total < 1) return 0;
    return roundedWholeNumber(static_cast<double>(completedSessions) / total * 100);
}

DashboardProjectMetrics makeProjectMetricsRow(const std::optional<UUID>& projectID, const ProjectsByID& projects,
                                              const std::vector<FocusSession>& completedSessions,
                                              const std::vector<WorldObject>& objects) {
    // Stays null for no id and for an id that is not in `projects`; projectLabel receives the id
    // as well and supplies the label in each case.
    const FocusProject* found = nullptr;
    if (projectID)
        if (auto it = projects.find(*projectID); it != projects.end()) found = &it->second;
    ProjectLabel label = projectLabel(projectID, found);
    DashboardProjectMetrics row{projectID, std::move(label.name), std::move(label.colorHex)};
    for (const auto& session : completedSessions) {
        // Filters by project itself, so the same full list can be passed for each row. Two empty
        // ids are equal, which gathers the row without a project.
        if (!isCompletedFocus(session) || session.projectId != projectID) continue;
        row.focusSeconds += countedSeconds(session);
        ++row.completedSessions;
    }
    // No date is checked, so objects outside the period must be removed by the caller.
    for (const auto& object : objects)
        if (object.projectId == projectID) ++row.plantedObjects;
    return row;
}

void sortProjectMetrics(std::vector<DashboardProjectMetrics>& rows) {
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return precedesInProjectOrder(a.focusSeconds, a.projectName, a.projectID, b.focusSeconds, b.projectName,
                                      b.projectID);
    });
}

std::vector<DashboardProjectMetrics> makeProjectMetrics(const std::vector<FocusSession>& sessions,
                                                        const std::vector<WorldObject>& objects,
                                                        const std::vector<FocusProject>& projects) {
    std::vector<FocusSession> completed;
    std::vector<std::optional<UUID>> members;
    auto note = [&](const std::optional<UUID>& id) {
        if (std::find(members.begin(), members.end(), id) == members.end()) members.push_back(id);
    };
    for (const auto& session : sessions)
        if (isCompletedFocus(session)) {
            completed.push_back(session);
            note(session.projectId);
        }
    // Objects add members too: a project with a planted object but no completed session still gets
    // a row, with 0 seconds.
    for (const auto& object : objects) note(object.projectId);

    const ProjectsByID byID = projectsByID(projects);
    std::vector<DashboardProjectMetrics> rows;
    // Each row walks both lists again, so the work grows with the number of projects times their
    // length.
    for (const auto& id : members) rows.push_back(makeProjectMetricsRow(id, byID, completed, objects));
    sortProjectMetrics(rows);
    return rows;
}

std::array<DashboardTimeBlock, 4> makeTimeBlocks(const std::vector<FocusSession>& sessions,
                                                 const platform::Calendar& calendar) {
    // A session counts whole in the block of its start: 40 minutes begun at 11:50 all go to 6 to
    // 11.
    auto blocks = DashboardTimeBlock::emptyBlocks();
    for (const auto& session : sessions)
        if (isCompletedFocus(session))
            DashboardTimeBlock::add(blocks, calendar.hour(session.startedAt), countedSeconds(session),
                                    session.generatedObjectId.has_value());
    return blocks;
}

} // namespace orvane
