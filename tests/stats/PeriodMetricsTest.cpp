/*
 * Tests the functions that turn sessions and planted objects into dashboard figures: period
 * totals, completion rate, project rows and time blocks. The summary and the period metrics
 * receive the interval and select by it, while project rows and time blocks take no interval, so
 * their callers must pass a list already limited to the wanted period. Expected results are whole
 * structs compared by value, so the order of their fields matters in each braced list.
 */
#include "stats/metrics/PeriodMetrics.h"

#include "StatsFixtures.h"

#include <gtest/gtest.h>

namespace period_metrics_test {

using namespace orvane;
using namespace orvane::statstest;

namespace {

const Calendar cal = berlin();
// The end is midnight on 1 June, and unlike the 30-day window of the insights, this period
// includes it.
const DateInterval may{at(cal, 2024, 5, 1), at(cal, 2024, 6, 1)};

} // namespace

TEST(PeriodMetrics, BothEndsOfThePeriodAreInsideAndSessionsCountFully) {
    auto startedBefore = focusSession(at(cal, 2024, 5, 1, 0, 10), 1800); // began in April
    const std::vector<FocusSession> sessions{
        focusSession(may.start, 300), focusSession(may.end, 600), startedBefore,
        focusSession(may.start - 1, 5000), focusSession(may.end + 1, 5000)};
    const auto summary = makeOverviewSummary(may, sessions, {plantedObject(may.end), plantedObject(may.end + 1)}, cal);
    // 300 + 600 + 1800 = 2700 seconds from three sessions, with one object, two days and a median
    // of 600. The sessions and the object one second outside the period add nothing.
    EXPECT_EQ(summary, (DashboardOverviewSummary{2700, 3, 1, 2, 600}));
}

TEST(PeriodMetrics, MedianDaysAndObjectsWithoutSessions) {
    auto summaryOf = [](std::vector<double> lengths) {
        std::vector<FocusSession> sessions;
        for (double s : lengths) sessions.push_back(focusSession(at(cal, 2024, 5, 10, 12), s));
        return makeOverviewSummary(may, sessions, {}, cal);
    };
    EXPECT_EQ(summaryOf({1500, 300, 600}).medianSessionSeconds, 600);
    // An even count averages the two middle lengths after sorting: (600 + 900) / 2 = 750.
    EXPECT_EQ(summaryOf({900, 1500, 300, 600}).medianSessionSeconds, 750);
    EXPECT_EQ(summaryOf({-50, 600}).medianSessionSeconds, 300); // a negative length enters as 0
    EXPECT_EQ(summaryOf({}), (DashboardOverviewSummary{}));

    // The last two sessions end two minutes apart but on different calendar days, while the first
    // two share a day, so three sessions give two days.
    const std::vector<FocusSession> twoDays{focusSession(at(cal, 2024, 5, 10, 9), 60),
                                            focusSession(at(cal, 2024, 5, 10, 23, 59), 60),
                                            focusSession(at(cal, 2024, 5, 11, 0, 1), 60)};
    EXPECT_EQ(makeOverviewSummary(may, twoDays, {}, cal).daysWithFocus, 2);
    EXPECT_EQ(makeOverviewSummary(may, {}, {plantedObject(at(cal, 2024, 5, 3))}, cal).worldElements, 1);
}

TEST(PeriodMetrics, TotalsCountCancelledFocusButNeverBreaks) {
    const Date inMay = at(cal, 2024, 5, 10);
    const std::vector<FocusSession> sessions{
        focusSession(inMay, 1500), focusSession(inMay, 1200, std::nullopt, SessionStatus::cancelled),
        withKind(focusSession(inMay, 300, std::nullopt, SessionStatus::cancelled), SessionKind::shortBreak),
        focusSession(inMay, 900, std::nullopt, SessionStatus::running),
        focusSession(inMay, 900, std::nullopt, SessionStatus::paused)};
    // Only the completed session gives seconds. The cancelled focus raises the cancelled count
    // without adding its 1200 seconds, and running or paused sessions enter neither count.
    EXPECT_EQ(makePeriodMetrics(may, sessions), (DashboardPeriodMetrics{1500, 1, 1}));
}

TEST(PeriodMetrics, CompletionRateRoundsHalvesAway) {
    // Each row is completed, cancelled, percent. 1 of 8 is 12.5% and becomes 13, and with no
    // sessions at all the rate is 0 instead of a division by zero.
    const std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> table{
        {2, 1, 67}, {1, 7, 13}, {0, 0, 0}, {0, 3, 0}, {3, 0, 100}, {1, 1, 50}};
    for (auto [completed, cancelled, percent] : table)
        EXPECT_EQ(completionRatePercent(completed, cancelled), percent) << completed << "/" << cancelled;
}

TEST(PeriodMetrics, ProjectRowsFromSessionsAndObjects) {
    const UUID alphaID = idNumber(2), betaID = idNumber(1), gone = idNumber(9);
    const Date inMay = at(cal, 2024, 5, 10);
    const std::vector<FocusSession> sessions{
        focusSession(inMay, 600, betaID), focusSession(inMay, 600, alphaID), focusSession(inMay, 300, gone),
        focusSession(inMay, 5000, alphaID, SessionStatus::cancelled)};
    const std::vector<WorldObject> objects{plantedObject(inMay), plantedObject(inMay, alphaID)};
    const auto rows = makeProjectMetrics(sessions, objects, {project(betaID, "Beta"), project(alphaID, "alpha", "#A")});
    // Rows go by focused seconds, largest first. At 600 each, alpha precedes Beta because case is
    // ignored; a plain byte comparison would put the capital B first. An id without a known
    // project keeps its own row under a substitute name, and an object alone is enough to create
    // the Unassigned row.
    const std::vector<DashboardProjectMetrics> expected{
        {alphaID, "alpha", "#A", 600, 1, 1},
        {betaID, "Beta", "#112233", 600, 1, 0},
        {gone, "Archived Project", "#8E8E93", 300, 1, 0},
        {std::nullopt, "Unassigned", "#8E8E93", 0, 0, 1},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(rows.back().id(), "unassigned");
}

TEST(PeriodMetrics, TimeBlocksGoByTheHourTheSessionStarted) {
    auto s = [](int startHour, int startMinute, double seconds, bool grew) {
        auto session = focusSession(at(cal, 2024, 5, 10, startHour, startMinute) + seconds, seconds);
        if (grew) session.generatedObjectId = UUID::random();
        return session;
    };
    // The first session runs from 5:50 to 6:20 and gives all 1800 seconds to the block from 0 to
    // 5, with nothing split at the boundary. The cancelled one leaves its block empty.
    const auto blocks = makeTimeBlocks({s(5, 50, 1800, true), s(6, 0, 600, false), s(23, 50, 1200, true),
                                        focusSession(at(cal, 2024, 5, 10, 13), 999, std::nullopt, SessionStatus::cancelled)},
                                       cal);
    const std::array<DashboardTimeBlock, 4> expected{DashboardTimeBlock{0, 5, 1800, 1}, DashboardTimeBlock{6, 11, 600, 0},
                                                     DashboardTimeBlock{12, 17, 0, 0}, DashboardTimeBlock{18, 23, 1200, 1}};
    EXPECT_EQ(blocks, expected);
    EXPECT_EQ(makeTimeBlocks({}, cal), DashboardTimeBlock::emptyBlocks());
}

} // namespace period_metrics_test
