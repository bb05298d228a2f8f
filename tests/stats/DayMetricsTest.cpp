/*
 * Checks the figures of a single day and what is built from several days. Sessions and objects go
 * into makeDayMetrics, which picks those of the day in the given calendar and splits the focus
 * time into project segments. Further tests merge the segments of fourteen days, derive the top of
 * the chart and find the latest day with focus. Segments of one day and merged segments break ties
 * differently, so the two expected orders must not be mixed up.
 */
#include "stats/metrics/DayMetrics.h"

#include "StatsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace day_metrics_test {

using namespace orvane;
using namespace orvane::statstest;

namespace {

// Berlin time fixes where a day starts. The two ids sort as A before B, which the tests with equal
// seconds rely on.
const Calendar cal = berlin();
const UUID alphaID = idNumber(0xA), betaID = idNumber(0xB);

} // namespace

TEST(DayMetrics, EmptyHistoryGivesTheDaysStartAndZeros) {
    const auto metrics = makeDayMetrics(at(cal, 2024, 5, 8, 15), {}, {}, {}, cal);
    EXPECT_EQ(metrics, (DashboardDayMetrics{at(cal, 2024, 5, 8), 0, 0, 0, {}}));
}

// The first session began on the 7th but ended at 00:20 on the 8th, so it counts for the 8th. The
// second has no end, so its start at 23:55 puts it on the 7th, where its 600 seconds are the only
// ones.
TEST(DayMetrics, ASessionBelongsToTheDayOfItsEndOrElseItsStart) {
    auto overnight = focusSession(at(cal, 2024, 5, 8, 0, 20), 1800); // 23:50 → 00:20
    auto noEnd = focusSession(at(cal, 2024, 5, 8, 23, 0), 600);
    noEnd.startedAt = at(cal, 2024, 5, 7, 23, 55);
    noEnd.endedAt.reset();
    const std::vector<FocusSession> sessions{overnight, noEnd};
    EXPECT_EQ(makeDayMetrics(at(cal, 2024, 5, 8, 12), sessions, {}, {}, cal).completedFocusSessions, 1);
    auto seventh = makeDayMetrics(at(cal, 2024, 5, 7, 12), sessions, {}, {}, cal);
    EXPECT_EQ(seventh.completedFocusSessions, 1);
    EXPECT_EQ(seventh.focusSeconds, 600);
}

TEST(DayMetrics, OnlyCompletedFocusCountsAndBadLengthsCountZeroSeconds) {
    const Date noon = at(cal, 2024, 5, 8, 12);
    std::vector<FocusSession> sessions{
        focusSession(noon, 1000, std::nullopt, SessionStatus::running),
        focusSession(noon, 1000, std::nullopt, SessionStatus::paused),
        focusSession(noon, 1000, std::nullopt, SessionStatus::cancelled),
        withKind(focusSession(noon, 1000), SessionKind::shortBreak),
        withKind(focusSession(noon, 1000), SessionKind::longBreak),
        focusSession(noon, 1500),
    };
    // Only the recorded length is made bad; start and end stay ordinary, so the day can still be
    // found.
    for (double bad : {-60.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        auto s = focusSession(noon, 60);
        s.actualDurationSeconds = bad;
        sessions.push_back(s);
    }
    const auto metrics = makeDayMetrics(noon, sessions, {plantedObject(noon), plantedObject(noon - 86400)}, {}, cal);
    // The valid session and the three with bad lengths make 4, but only the valid one adds time.
    // The object planted 86400 seconds earlier belongs to the day before.
    EXPECT_EQ(metrics.completedFocusSessions, 4);
    EXPECT_EQ(metrics.focusSeconds, 1500);
    EXPECT_EQ(metrics.plantedObjects, 1);

    // Lengths near the limit of a number count a day each: the sum stays finite.
    const std::vector<FocusSession> huge{focusSession(noon, 1e308), focusSession(noon, 1e308)};
    EXPECT_EQ(makeDayMetrics(noon, huge, {}, {}, cal).focusSeconds, 2 * 86400.0);
}

TEST(DayMetrics, SegmentsNameMissingProjectsAndOrderBySecondsThenIdentity) {
    const Date noon = at(cal, 2024, 5, 8, 12);
    const UUID archived = idNumber(0xC);
    const std::vector<FocusSession> sessions{
        focusSession(noon, 600, betaID), focusSession(noon, 600), focusSession(noon, 600, alphaID),
        focusSession(noon, 900, archived), focusSession(noon, 300, betaID)};
    const auto metrics = makeDayMetrics(noon, sessions, {}, {project(alphaID, "Alpha", "#AA0000"), project(betaID, "Beta")}, cal);
    // Beta has 600 + 300 = 900 seconds and ties with the archived project. The id decides, B
    // before C, although by name Archived Project would come first. Unassigned ties with Alpha at
    // 600 and follows it, as its identity is the word itself.
    const std::vector<DashboardProjectFocusSegment> expected{
        {betaID, "Beta", "#112233", 900},
        {archived, "Archived Project", "#8E8E93", 900},
        {alphaID, "Alpha", "#AA0000", 600},
        {std::nullopt, "Unassigned", "#8E8E93", 600},
    };
    EXPECT_EQ(metrics.projectSegments, expected);
    EXPECT_EQ(metrics.projectSegments[3].id(), "unassigned");
    EXPECT_EQ(metrics.projectSegments[0].id(), betaID.string());
}

TEST(DayMetrics, MergingGivesOneSegmentPerProjectInProjectOrder) {
    std::vector<DashboardDayMetrics> days(14);
    for (std::size_t i = 0; i < days.size(); ++i) {
        // Over 14 days Beta gets 14 * 100 = 1400 and Unassigned 14 * 50 = 700. The other project
        // appears on the 7 even days only and also reaches 7 * 200 = 1400.
        days[i].projectSegments = {{betaID, "Beta", "#1", 100}, {std::nullopt, "Unassigned", "#8E8E93", 50}};
        if (i % 2 == 0) days[i].projectSegments.push_back({alphaID, "alpha", "#2", 200});
    }
    const auto merged = mergeProjectSegments(days);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0], (DashboardProjectFocusSegment{alphaID, "alpha", "#2", 1400})); // equal seconds: by name
    EXPECT_EQ(merged[1], (DashboardProjectFocusSegment{betaID, "Beta", "#1", 1400}));
    EXPECT_EQ(merged[2].focusSeconds, 700);
    // alpha before Beta whatever the case; names equal but for case by their exact text; equal
    // names by identity.
    const auto tied = mergeProjectSegments({DashboardDayMetrics{{}, 0, 0, 0,
        {{idNumber(2), "Work", "#1", 10}, {idNumber(1), "work", "#1", 10}, {idNumber(3), "Beta", "#1", 10},
         {idNumber(4), "alpha", "#1", 10}, {idNumber(0), "Work", "#1", 10}}}});
    std::vector<std::string> names;
    // The last six characters of the id tell equal names apart. Both Work entries come before
    // work, although work has the id between theirs.
    for (const auto& s : tied) names.push_back(s.projectName + ":" + s.id().substr(30));
    EXPECT_EQ(names, (std::vector<std::string>{"alpha:000004", "Beta:000003", "Work:000000", "Work:000002", "work:000001"}));
}

// The best day is rounded to minutes, raised by 15 percent and rounded up to a step: 26 minutes
// give 29.9 and fit under 30, while 27 give 31.05 and need 60. The step grows with the value, from
// 30 to 60 past 120 and to 120 past 360. At 29 seconds the day rounds to 0 minutes and the default
// of 60 applies.
TEST(DayMetrics, ChartMaximumFollowsTheStepTable) {
    auto top = [](double bestSeconds) {
        return chartMaximumMinutes({DashboardDayMetrics{{}, 10, 0, 0, {}}, DashboardDayMetrics{{}, bestSeconds, 0, 0, {}}});
    };
    EXPECT_EQ(chartMaximumMinutes({}), 60);
    const std::vector<std::pair<double, std::int64_t>> table{
        {0, 60}, {29, 60}, {30, 30}, {26 * 60, 30}, {27 * 60, 60}, {52 * 60, 60}, {53 * 60, 90}, {78 * 60, 90},
        {79 * 60, 120}, {104 * 60, 120}, {105 * 60, 180}, {156 * 60, 180}, {157 * 60, 240}, {208 * 60, 240},
        {209 * 60, 300}, {260 * 60, 300}, {261 * 60, 360}, {313 * 60, 360}, {314 * 60, 480}, {417 * 60, 480},
        {418 * 60, 600}, {521 * 60, 600}, {522 * 60, 720}, {626 * 60, 720}};
    for (auto [seconds, expected] : table) EXPECT_EQ(top(seconds), expected) << seconds;
}

TEST(DayMetrics, LatestFocusedDayIsTheLastWithTime) {
    std::vector<DashboardDayMetrics> days(14);
    for (std::size_t i = 0; i < days.size(); ++i) days[i].day = Date(static_cast<double>(i));
    EXPECT_FALSE(latestFocusedDay(days));
    days[2].focusSeconds = 60;
    // A single second on a later day beats a full minute on an earlier one.
    days[10].focusSeconds = 1;
    ASSERT_TRUE(latestFocusedDay(days));
    EXPECT_EQ(latestFocusedDay(days)->day, Date(10));
}

} // namespace day_metrics_test
