/*
 * Turns the session history into short messages with a title, an icon name and an optional
 * highlight. makeGentleInsights keeps the completed focus sessions once, then sums them for the
 * two week stretches, the blocks of the day and the projects. Each total goes to a separate
 * builder that returns none when there is nothing to tell. The interval helpers check only the
 * time of a session, so they rely on that first filter.
 */
#include "stats/metrics/GentleInsights.h"

#include "stats/metrics/PeriodMetrics.h"
#include "stats/metrics/StatisticsRules.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cstdio>

namespace orvane {

std::string_view toString(GentleInsight::Kind kind) {
    switch (kind) {
    case GentleInsight::Kind::weeklyComparison: return "weeklyComparison";
    case GentleInsight::Kind::focusWindow: return "focusWindow";
    case GentleInsight::Kind::projectShare: return "projectShare";
    }
    // Reached only by a value outside the three named kinds.
    return "weeklyComparison";
}

std::optional<GentleInsight::Kind> gentleInsightKindFromString(std::string_view text) {
    // Reading goes through toString, so both directions share one spelling. A new kind has to be
    // added to this list as well, or its text will not be recognised.
    for (auto kind : {GentleInsight::Kind::weeklyComparison, GentleInsight::Kind::focusWindow,
                      GentleInsight::Kind::projectShare})
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

std::string GentleInsight::id() const { return std::string(toString(kind)); }

double focusSecondsInInterval(const platform::DateInterval& interval, const std::vector<FocusSession>& sessions) {
    double seconds = 0;
    // Kind and status are not checked here. As the end is excluded, a session on the border of two
    // adjoining intervals counts in just one.
    for (const auto& session : sessions)
        if (interval.contains(referenceTime(session))) seconds += countedSeconds(session);
    return seconds;
}

platform::DateInterval lastThirtyDaysInterval(Date now, const platform::Calendar& calendar) {
    // 29 is the number of earlier days; today makes the thirtieth.
    return daysThroughToday(now, calendar, 29);
}

std::vector<FocusSession> sessionsOfLastThirtyDays(const std::vector<FocusSession>& sessions, Date now,
                                                   const platform::Calendar& calendar) {
    const platform::DateInterval window = lastThirtyDaysInterval(now, calendar);
    std::vector<FocusSession> recent;
    for (const auto& session : sessions)
        if (window.contains(referenceTime(session))) recent.push_back(session);
    return recent;
}

WeeklyComparisonStretches weeklyComparisonStretches(Date now, const platform::Calendar& calendar,
                                                    std::optional<Date> weekStart) {
    const Date start = weekStart.value_or(calendar.weekInterval(now).start);
    // On a Wednesday at 15:00 with weeks starting on Monday, this compares Monday to Wednesday
    // 15:00 with the same stretch seven days earlier. Both ends move back equally, so a week in
    // progress is not measured against a full one.
    return {{start, now}, {calendar.addingDays(start, -7), calendar.addingDays(now, -7)}};
}

std::optional<GentleInsight> weeklyComparisonInsight(double currentSeconds, double previousSeconds) {
    // One stretch with focus is enough for a comparison; only when both lack it is there no
    // insight.
    if (!(currentSeconds > 0) && !(previousSeconds > 0)) return std::nullopt;
    // The difference is rounded, not each week: 3000 against 2400 seconds gives 10 minutes, while
    // 20 seconds apart gives 0 and reads as a match.
    const std::int64_t d = roundedWholeNumber((currentSeconds - previousSeconds) / 60);
    GentleInsight insight{GentleInsight::Kind::weeklyComparison, "Week so far", "", "calendar.badge.clock", std::nullopt,
                          std::nullopt};
    if (d >= 1) {
        insight.message = "You focused " + std::to_string(d) + " min more than at this point last week.";
        insight.highlight = "+" + std::to_string(d) + " min";
    } else if (d < 0) {
        // Written from the unsigned value so the most negative count cannot overflow.
        const std::string magnitude = std::to_string(0 - static_cast<std::uint64_t>(d));
        insight.message = "You focused " + magnitude + " min less than at this point last week.";
        insight.highlight = "\u2212" + magnitude + " min";
    } else {
        insight.message = "Your focused time matches this point last week.";
        insight.highlight = "\u00B10 min";
    }
    return insight;
}

namespace {

// `format` must take exactly two integers, the start and the end hour. The end hour is included in
// the block, so the formats close it with minute 59: the block 6 to 11 reads "06:00-11:59".
std::string hours(const char* format, const DashboardTimeBlock& block) {
    char text[64];
    std::snprintf(text, sizeof text, format, block.startHour, block.endHour);
    return text;
}

} // namespace

std::optional<GentleInsight> focusWindowInsight(const std::array<DashboardTimeBlock, 4>& blocks) {
    const DashboardTimeBlock* best = nullptr;
    for (const auto& block : blocks) {
        if (!(block.focusSeconds > 0)) continue;
        // On equal seconds the earlier block wins, whatever the order of the array. With 3600
        // seconds each in the blocks from 6 and from 18, the one from 6 is chosen.
        if (!best || block.focusSeconds > best->focusSeconds ||
            (block.focusSeconds == best->focusSeconds && block.startHour < best->startHour))
            best = &block;
    }
    if (!best) return std::nullopt;
    return GentleInsight{GentleInsight::Kind::focusWindow, "Natural focus window",
                         "Most of your focused time in the last 30 days happened around " +
                             hours("%02d:00-%02d:59", *best) + ".",
                         "sun.max", std::nullopt, hours("%02d:00 \u2013 %02d:59", *best)};
}

std::optional<GentleInsight> projectShareInsight(const std::vector<ProjectFocusShare>& groups, double totalSeconds) {
    // Also keeps the division below from having a zero total.
    if (!(totalSeconds > 0) || groups.empty()) return std::nullopt;
    auto idText = [](const ProjectFocusShare& g) { return g.projectID ? g.projectID->string() : std::string(); };
    const ProjectFocusShare* lead = &groups.front();
    for (const auto& group : groups) {
        if (&group == lead) continue;
        bool wins = group.seconds > lead->seconds;
        // Equal seconds are decided by name without regard to case, then by id text, so the leader
        // does not depend on the order in which projects were met.
        if (group.seconds == lead->seconds) {
            const int byName = platform::text::localizedCaseInsensitiveCompare(group.name, lead->name);
            wins = byName < 0 || (byName == 0 && idText(group) < idText(*lead));
        }
        if (wins) lead = &group;
    }
    // `totalSeconds` has to cover the same sessions as the groups for the share to be right: 5400
    // of 7200 seconds gives 75.
    const std::string percent = std::to_string(roundedWholeNumber(lead->seconds / totalSeconds * 100));
    return GentleInsight{GentleInsight::Kind::projectShare, "Project mix",
                         lead->name + " held " + percent + "% of your focused time in the last 30 days.", "folder",
                         lead->projectID, lead->name + " " + percent + "%"};
}

std::vector<GentleInsight> makeGentleInsights(const std::vector<FocusSession>& sessions, Date now,
                                              const platform::Calendar& calendar, const ProjectNameLookup& projectName) {
    // The later steps sum without looking at status, so cancelled sessions and other kinds must be
    // dropped here.
    std::vector<FocusSession> kept;
    for (const auto& session : sessions)
        if (isCompletedFocus(session)) kept.push_back(session);
    if (kept.empty()) return {};

    std::vector<GentleInsight> insights;
    const WeeklyComparisonStretches week = weeklyComparisonStretches(now, calendar);
    if (auto insight = weeklyComparisonInsight(focusSecondsInInterval(week.current, kept),
                                               focusSecondsInInterval(week.previous, kept)))
        insights.push_back(std::move(*insight));

    // The focus window and the project share both read this list, so the two messages speak of the
    // same thirty days.
    const std::vector<FocusSession> recent = sessionsOfLastThirtyDays(kept, now, calendar);
    if (auto insight = focusWindowInsight(makeTimeBlocks(recent, calendar))) insights.push_back(std::move(*insight));

    double total = 0;
    std::vector<ProjectFocusShare> groups;
    for (const auto& session : recent) {
        const double seconds = countedSeconds(session);
        total += seconds;
        // The name is looked up only when a project is first met; later sessions just add their
        // seconds. Sessions without a project share one group.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const ProjectFocusShare& g) { return g.projectID == session.projectId; });
        if (group == groups.end()) groups.push_back({session.projectId, projectName(session.projectId), seconds});
        else group->seconds += seconds;
    }
    if (auto insight = projectShareInsight(groups, total)) insights.push_back(std::move(*insight));
    return insights;
}

} // namespace orvane
