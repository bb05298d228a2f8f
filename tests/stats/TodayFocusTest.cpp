/*
 * Picks the finished focus of one calendar day and sums it up. A session belongs to the day it
 * ended on, or to its start if it has no end, so focus across midnight counts whole for the later
 * day.
 */
#include "stats/metrics/TodayFocus.h"

#include "StatsFixtures.h"

#include <gtest/gtest.h>

namespace today_focus_test {

using namespace orvane;
using namespace orvane::statstest;

namespace {

const Calendar cal = berlin();

} // namespace

TEST(TodayFocus, ListsTheDaysFinishedFocusNewestFirst) {
    const Date now = at(cal, 2024, 3, 12, 9);
    auto overnight = focusSession(at(cal, 2024, 3, 12, 0, 10), 2400); // 23:30 → 00:10
    // Both end at 08:00, so the lower id goes first even though the input has them the other way
    // round.
    auto first = focusSession(at(cal, 2024, 3, 12, 8), 600), second = first;
    first.id = idNumber(1);
    second.id = idNumber(2);
    auto noEnd = focusSession(at(cal, 2024, 3, 12, 7), 60);
    noEnd.endedAt.reset();
    const std::vector<FocusSession> sessions{
        overnight, second, noEnd, first, focusSession(at(cal, 2024, 3, 11, 23, 59), 60),
        focusSession(now, 60, std::nullopt, SessionStatus::running), withKind(focusSession(now, 60), SessionKind::longBreak)};
    const auto day = focusSessionsOfDay(sessions, now, cal);
    ASSERT_EQ(day.size(), 4u);
    EXPECT_EQ(day[0], first);
    EXPECT_EQ(day[1], second);
    EXPECT_EQ(day[2], noEnd);
    EXPECT_EQ(day[3], overnight);
}

TEST(TodayFocus, TotalsKeepCancelledSecondsApartAndStartFromZeroAtMidnight) {
    const Date lateEvening = at(cal, 2024, 3, 11, 23, 50);
    // A negative duration still counts as a session but adds 0 seconds, so the total stays 1500,
    // not 1470.
    auto negative = focusSession(lateEvening, 60);
    negative.actualDurationSeconds = -30;
    const std::vector<FocusSession> sessions{
        focusSession(at(cal, 2024, 3, 12, 0, 10), 2400), focusSession(lateEvening, 1500), negative,
        focusSession(lateEvening, 700, std::nullopt, SessionStatus::cancelled)};
    const std::vector<WorldObject> objects{plantedObject(lateEvening), plantedObject(lateEvening)};
    EXPECT_EQ(todayFocusSummary(sessions, objects, lateEvening + 60, cal), (TodayFocusSummary{2, 2, 1500, 700}));
    // Five minutes into the new day the evening's totals are gone. The session ending at 00:10
    // counts with all its 2400 seconds, including those before midnight.
    EXPECT_EQ(todayFocusSummary(sessions, objects, at(cal, 2024, 3, 12, 0, 5), cal), (TodayFocusSummary{1, 0, 2400, 0}));
    EXPECT_EQ(todayFocusSummary(sessions, {}, lateEvening, cal).plantedObjects, 0);
}

} // namespace today_focus_test
