/*
 * Condenses a session history into one calendar day's totals and project segments, and derives
 * chart figures from a run of such days. makeDayMetrics filters sessions and objects by a single
 * day interval, groups the counted seconds by project id and has makeProjectFocusSegment attach
 * each name and colour. mergeProjectSegments works on finished segments, so it needs no project
 * list. No state is kept between calls.
 */
#include "stats/metrics/DayMetrics.h"

#include "stats/metrics/StatisticsRules.h"

#include <algorithm>
#include <cmath>

namespace orvane {

std::string DashboardProjectFocusSegment::id() const { return projectIdentity(projectID); }

ProjectsByID projectsByID(const std::vector<FocusProject>& projects) {
    ProjectsByID byID;
    // try_emplace leaves an existing entry alone, so a later duplicate id cannot rename or
    // recolour the project.
    for (const auto& project : projects) byID.try_emplace(project.id, project);
    return byID;
}

namespace {

// Null stands both for no id and for an id the map does not hold. The pointer leads into
// `projects` and is valid only as long as that map.
const FocusProject* lookUp(const std::optional<UUID>& projectID, const ProjectsByID& projects) {
    if (!projectID) return nullptr;
    auto found = projects.find(*projectID);
    return found == projects.end() ? nullptr : &found->second;
}

} // namespace

DashboardProjectFocusSegment makeProjectFocusSegment(const std::optional<UUID>& projectID, double focusSeconds,
                                                     const ProjectsByID& projects) {
    ProjectLabel label = projectLabel(projectID, lookUp(projectID, projects));
    return {projectID, std::move(label.name), std::move(label.colorHex), focusSeconds};
}

DashboardProjectFocusSegment makeProjectFocusSegment(const std::optional<UUID>& projectID,
                                                     const std::vector<FocusSession>& sessions,
                                                     const ProjectsByID& projects) {
    // Adds up whatever it is given without checking project, kind or status, so the caller must
    // pass only sessions that belong to this segment.
    double seconds = 0;
    for (const auto& session : sessions) seconds += countedSeconds(session);
    return makeProjectFocusSegment(projectID, seconds, projects);
}

void sortDaySegments(std::vector<DashboardProjectFocusSegment>& segments) {
    std::sort(segments.begin(), segments.end(), [](const auto& a, const auto& b) {
        // std::sort does not keep the order of equal elements; the identity decides ties so that
        // the same day gives the same order each time.
        if (a.focusSeconds != b.focusSeconds) return a.focusSeconds > b.focusSeconds;
        return projectIdentityLess(a.projectID, b.projectID);
    });
}

DashboardDayMetrics makeDayMetrics(Date date, const std::vector<FocusSession>& sessions,
                                   const std::vector<WorldObject>& objects, const std::vector<FocusProject>& projects,
                                   const platform::Calendar& calendar) {
    // One day interval and plain comparisons: asking the calendar once per session is what makes
    // a long history slow.
    const platform::DateInterval day = calendar.dayInterval(date);
    DashboardDayMetrics metrics;
    metrics.day = day.start;

    // Each project's seconds, summed in the order of the list.
    std::vector<std::pair<std::optional<UUID>, double>> byProject;
    for (const auto& session : sessions) {
        if (!isCompletedFocus(session) || !day.contains(referenceTime(session))) continue;
        const double seconds = countedSeconds(session);
        metrics.focusSeconds += seconds;
        ++metrics.completedFocusSessions;
        // Sessions without a project compare equal to each other here and so form a group of their
        // own.
        auto group = std::find_if(byProject.begin(), byProject.end(),
                                  [&](const auto& entry) { return entry.first == session.projectId; });
        if (group == byProject.end()) byProject.emplace_back(session.projectId, seconds);
        else group->second += seconds;
    }
    // Objects count by their own creation time, independent of which sessions were counted above.
    for (const auto& object : objects)
        if (day.contains(object.createdAt)) ++metrics.plantedObjects;

    const ProjectsByID byID = projectsByID(projects);
    for (const auto& [projectID, seconds] : byProject)
        metrics.projectSegments.push_back(makeProjectFocusSegment(projectID, seconds, byID));
    sortDaySegments(metrics.projectSegments);
    return metrics;
}

std::vector<DashboardProjectFocusSegment> mergeProjectSegments(const std::vector<DashboardDayMetrics>& days) {
    std::vector<DashboardProjectFocusSegment> merged;
    for (const auto& day : days)
        for (const auto& segment : day.projectSegments) {
            auto group = std::find_if(merged.begin(), merged.end(),
                                      [&](const auto& m) { return m.projectID == segment.projectID; });
            if (group == merged.end()) merged.push_back(segment);
            else group->focusSeconds += segment.focusSeconds;
        }
    // Sorted only once all days are summed, since each added day can change a project's place.
    std::sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) {
        return precedesInProjectOrder(a.focusSeconds, a.projectName, a.projectID, b.focusSeconds, b.projectName,
                                      b.projectID);
    });
    return merged;
}

std::int64_t chartMaximumMinutes(const std::vector<DashboardDayMetrics>& days) {
    double best = 0;
    // Rounding comes before the comparison, so a day of 20 seconds counts as 0 minutes and the
    // axis stays at 60.
    for (const auto& day : days) best = std::max(best, std::round(day.focusSeconds / 60));
    if (!(best > 0)) return 60;
    const double b = best * 1.15;
    // The step follows the padded value: a best day of 100 minutes gives 115, step 30 and a top of
    // 120; 400 gives 460, step 120 and a top of 480.
    const double step = b <= 120 ? 30 : (b <= 360 ? 60 : 120);
    return roundedWholeNumber(std::max(step, step * std::ceil(b / step)));
}

std::optional<DashboardDayMetrics> latestFocusedDay(const std::vector<DashboardDayMetrics>& days) {
    // Searches from the back, so `days` must run from oldest to newest for this to be the latest
    // day.
    for (auto day = days.rbegin(); day != days.rend(); ++day)
        if (day->focusSeconds > 0) return *day;
    return std::nullopt;
}

} // namespace orvane
