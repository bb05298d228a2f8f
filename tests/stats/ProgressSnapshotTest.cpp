/*
 * Turns a period, an instant and a calendar into a date interval, and published sessions, world
 * objects and projects into a dashboard snapshot, and checks both results. The snapshot tests keep
 * one ControllerLists for their whole run: they assign a list, ask for a snapshot, change one
 * input and ask the same index again. Later expectations therefore depend on the assignments
 * before them, and they also fail if the index answers from inputs that have since changed.
 */
#include "stats/progress/ProgressSnapshotIndex.h"

#include "StatsFixtures.h"

#include <gtest/gtest.h>

namespace progress_snapshot_test {

using namespace orvane;
using namespace orvane::statstest;

TEST(ProgressPeriod, IntervalsOfTheCalendar) {
    const Calendar monday = berlin(2);
    struct Case {
        ProgressPeriod period;
        Date now;
        Date start, end;
    };
    // The end is the midnight after the last day, so 30 days up to 31 March start on 2 March.
    // Berlin changes its clocks on 31 March and 27 October 2024, so these bounds must come from
    // calendar days; multiples of 86400 seconds would miss midnight by an hour.
    const std::vector<Case> table{
        // Sunday evening: the week began six days earlier.
        {ProgressPeriod::thisWeek, at(monday, 2024, 5, 19, 21), at(monday, 2024, 5, 13), at(monday, 2024, 5, 20)},
        {ProgressPeriod::last30Days, at(monday, 2024, 3, 31, 23, 59), at(monday, 2024, 3, 2), at(monday, 2024, 4, 1)},
        {ProgressPeriod::thisYear, at(monday, 2024, 1, 1, 0, 30), at(monday, 2024, 1, 1), at(monday, 2025, 1, 1)},
        {ProgressPeriod::thisMonth, at(monday, 2024, 10, 27, 12), at(monday, 2024, 10, 1), at(monday, 2024, 11, 1)},
    };
    for (const auto& c : table) {
        const auto interval = dateInterval(c.period, c.now, monday);
        EXPECT_EQ(interval.start, c.start) << toString(c.period);
        EXPECT_EQ(interval.end, c.end) << toString(c.period);
    }
    // 19 May 2024 is a Sunday, so with Sunday as first weekday the same evening opens a new week
    // instead of closing one.
    const auto sunday = dateInterval(ProgressPeriod::thisWeek, at(monday, 2024, 5, 19, 21), berlin(1));
    EXPECT_EQ(sunday.start, at(monday, 2024, 5, 19));
    const auto all = dateInterval(ProgressPeriod::allTime, Date(0), monday);
    EXPECT_LT(all.start, Date(-1e300));
    EXPECT_GT(all.end, Date(1e300));
}

TEST(ProgressPeriod, TitlesAndLists) {
    std::vector<std::string> seen;
    for (auto period : allProgressPeriods)
        seen.push_back(std::string(toString(period)) + "|" + std::string(title(period)) + "|" +
                       std::string(shortTitle(period)));
    EXPECT_EQ(seen, (std::vector<std::string>{"thisWeek|This week|Week", "thisMonth|This month|Month",
                                              "last30Days|Last 30 days|Last 30 days", "thisYear|This year|Year",
                                              "allTime|All time|All time"}));
    EXPECT_EQ(progressPeriodFromString("last30Days"), ProgressPeriod::last30Days);
    // Parsing is case-sensitive: only the exact spelling that toString gives is accepted.
    EXPECT_FALSE(progressPeriodFromString("ThisWeek"));
    EXPECT_EQ(progressSegmentedPeriods[2], ProgressPeriod::thisYear);
    EXPECT_EQ(progressMenuPeriods[1], ProgressPeriod::allTime);
    EXPECT_EQ(defaultProgressPeriod, ProgressPeriod::thisMonth);
}

namespace {

struct ControllerLists {
    platform::Published<std::vector<FocusSession>> sessions;
    platform::Published<WorldState> world;
    platform::Published<std::vector<FocusProject>> projects;
    ProgressSnapshotIndex index;

    // The callback answers "Project" for any id, yet the tests below expect "Archived Project" and
    // "Work" in projectMetrics, so those rows do not take their names from it.
    ProgressDashboardSnapshot snapshot(ProgressPeriod period, Date now, const Calendar& calendar) {
        return index.makeSnapshot(period, now, calendar, sessions, world, projects, [](const std::optional<UUID>& id) {
            return id ? std::string("Project") : std::string("Unassigned");
        });
    }
};

} // namespace

TEST(ProgressSnapshot, EmptyHistory) {
    const Calendar cal = berlin();
    ControllerLists lists;
    const Date now = at(cal, 2024, 5, 16, 18);
    const auto snapshot = lists.snapshot(ProgressPeriod::thisMonth, now, cal);
    EXPECT_EQ(snapshot.summary, DashboardOverviewSummary{});
    EXPECT_EQ(snapshot.periodMetrics, DashboardPeriodMetrics{});
    // Today is the last of the 14 days, so the first is 16 - 13 = 3 May.
    ASSERT_EQ(snapshot.recentDays.size(), 14u);
    EXPECT_EQ(snapshot.recentDays.front().day, at(cal, 2024, 5, 3));
    EXPECT_EQ(snapshot.recentDays.back().day, at(cal, 2024, 5, 16));
    for (const auto& day : snapshot.recentDays) {
        EXPECT_EQ(day.focusSeconds, 0);
        EXPECT_TRUE(day.projectSegments.empty());
    }
    EXPECT_TRUE(snapshot.recentProjectSegments.empty());
    // With nothing recorded the chart still spans 60 minutes, and the project maximum below is 1,
    // so dividing by either stays defined.
    EXPECT_EQ(snapshot.recentDaysChartMaximumMinutes, 60);
    EXPECT_TRUE(snapshot.projectMetrics.empty());
    EXPECT_TRUE(snapshot.gentleInsights.empty());
    EXPECT_EQ(snapshot.maximumProjectFocusSeconds, 1);
}

TEST(ProgressSnapshot, FollowsThePeriodTheListsAndTheDay) {
    const Calendar cal = berlin();
    ControllerLists lists;
    const Date now = at(cal, 2024, 5, 16, 18);
    // Only the session of 15 May counts for the month: the second one ended in April, and the
    // running one is not finished focus.
    lists.sessions = {focusSession(at(cal, 2024, 5, 15, 9), 1500), focusSession(at(cal, 2024, 4, 30, 9), 600),
                      focusSession(at(cal, 2024, 5, 16, 9), 300, std::nullopt, SessionStatus::running)};
    lists.world = WorldState{{plantedObject(at(cal, 2024, 5, 1))}, 0};

    const auto month = lists.snapshot(ProgressPeriod::thisMonth, now, cal);
    EXPECT_EQ(month.summary, (DashboardOverviewSummary{1500, 1, 1, 1, 1500}));
    ASSERT_EQ(month.projectMetrics.size(), 1u);
    // The session and the planted object both lack a project, so they share one row, which gets
    // its name and colour without any project in the list.
    EXPECT_EQ(month.projectMetrics[0], (DashboardProjectMetrics{std::nullopt, "Unassigned", "#8E8E93", 1500, 1, 1}));
    EXPECT_EQ(month.maximumProjectFocusSeconds, 1500);

    const auto all = lists.snapshot(ProgressPeriod::allTime, now, cal);
    EXPECT_EQ(all.summary.completedSessions, 2);
    // Recent days and insights do not depend on the chosen period; only the summary gains the
    // April session.
    EXPECT_EQ(all.recentDays, month.recentDays);
    EXPECT_EQ(all.gentleInsights, month.gentleInsights);
    // Index 12 is 3 May plus 12 days, the 15th.
    EXPECT_EQ(all.recentDays[12].focusSeconds, 1500);

    // An object alone gives a row of 0 seconds; the largest row is still at least 1.
    lists.sessions = std::vector<FocusSession>{};
    EXPECT_EQ(lists.snapshot(ProgressPeriod::thisMonth, now, cal).maximumProjectFocusSeconds, 1);
    EXPECT_EQ(lists.snapshot(ProgressPeriod::thisMonth, now, cal).projectMetrics.size(), 1u);

    // A new session, a renamed project and the next day all show at once.
    const UUID work = idNumber(1);
    // No project in the list has this id yet, so the row falls back to "Archived Project" until
    // the list is assigned below.
    lists.sessions = {focusSession(at(cal, 2024, 5, 16, 9), 900, work)};
    EXPECT_EQ(lists.snapshot(ProgressPeriod::thisMonth, now, cal).projectMetrics[0].projectName, "Archived Project");
    lists.projects = {project(work, "Work")};
    EXPECT_EQ(lists.snapshot(ProgressPeriod::thisMonth, now, cal).projectMetrics[0].projectName, "Work");
    // The window moves on by a day to 4 to 17 May, so index 12 is now the 16th, the day of the 900
    // seconds.
    const auto tomorrow = lists.snapshot(ProgressPeriod::thisMonth, now + 86400, cal);
    EXPECT_EQ(tomorrow.recentDays.back().day, at(cal, 2024, 5, 17));
    EXPECT_EQ(tomorrow.recentDays[12].focusSeconds, 900);
    // Another zone is another set of days.
    const auto tokyo = lists.snapshot(ProgressPeriod::thisMonth, now, calendarIn("Asia/Tokyo"));
    // 18:00 in Berlin is 16:00 UTC and 01:00 on 17 May in Tokyo.
    EXPECT_EQ(tokyo.recentDays.back().day, at(calendarIn("Asia/Tokyo"), 2024, 5, 17));
}

TEST(ProgressSnapshot, TheWeeklyComparisonMovesWithTheInstant) {
    const Calendar cal = berlin();
    ControllerLists lists;
    const Date now = at(cal, 2024, 5, 16, 18);
    lists.sessions = {focusSession(now + 600, 1500)};
    const auto before = lists.snapshot(ProgressPeriod::thisWeek, now, cal);
    ASSERT_EQ(before.gentleInsights.size(), 2u); // the session ends after `now`: no week so far yet
    EXPECT_EQ(before.gentleInsights[0].kind, GentleInsight::Kind::focusWindow);
    // One second past the session's end, with the lists and the day unchanged: the instant alone
    // must bring in the comparison. It goes ahead of the focus window, and 1500 seconds read as
    // "+25 min".
    const auto later = lists.snapshot(ProgressPeriod::thisWeek, now + 601, cal);
    ASSERT_EQ(later.gentleInsights.size(), 3u);
    EXPECT_EQ(later.gentleInsights[0].highlight, "+25 min");
}

} // namespace progress_snapshot_test
