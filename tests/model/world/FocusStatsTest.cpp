/*
 * Rebuilds focus statistics from hand-made sessions and planted objects and compares totals and
 * the newest-first daily history with worked-out values. The calendar passed to the rebuild sets
 * where days begin, so the same sessions can give different histories; expected days are the UTC
 * instants at which the local day starts. A final table checks how seconds become hours and
 * minutes of text.
 */
#include "model/session/SessionDurationLimits.h"
#include "model/world/FocusDurationText.h"
#include "model/world/FocusStats.h"
#include "platform/foundation/Json.h"
#include "support/UtcDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvane;
using platform::Calendar;
using orvane::testing::utc;

namespace {

// The counted seconds are given apart from the start and end, so a test can make them disagree or
// damage them. An end of nullopt stands for a session that stored none.
FocusSession session(Date started, std::optional<Date> ended, double seconds,
                     SessionStatus status = SessionStatus::completed, SessionKind kind = SessionKind::focus) {
    FocusSession s;
    s.id = UUID::random();
    s.startedAt = started;
    s.endedAt = ended;
    s.actualDurationSeconds = seconds;
    s.status = status;
    s.kind = kind;
    return s;
}

WorldObject planted(Date when, std::string world = "tannewyk") {
    WorldObject o;
    o.id = UUID::random();
    o.createdAt = when;
    o.worldID = std::move(world);
    return o;
}

} // namespace

TEST(FocusStats, CountsOnlyCompletedFocusSessions) {
    Calendar utcCalendar("UTC");
    // Empty input gives the default value, without an entry for today.
    EXPECT_EQ(FocusStats::rebuild({}, {}, utcCalendar), FocusStats{});

    Date noon = utc(2024, 5, 10, 12);
    std::vector<FocusSession> sessions{
        session(noon, noon + 1500, 1500),
        session(noon, noon + 600, 600, SessionStatus::cancelled),
        session(noon, std::nullopt, 900, SessionStatus::running),
        session(noon, std::nullopt, 900, SessionStatus::paused),
        session(noon, noon + 300, 300, SessionStatus::completed, SessionKind::shortBreak),
        session(noon, noon + 900, 900, SessionStatus::completed, SessionKind::longBreak),
        session(noon, noon + 60, -60),
        session(noon, noon + 60, std::nan("")),
    };
    auto stats = FocusStats::rebuild(sessions, {}, utcCalendar);
    // The sessions of 1500, -60 and NaN seconds are completed focus, so three are counted, but the
    // last two add 0 seconds.
    EXPECT_EQ(stats.completedFocusSessions, 3);
    EXPECT_EQ(stats.totalFocusSeconds, 1500);
    ASSERT_EQ(stats.dailyHistory.size(), 1u);
    EXPECT_EQ(stats.dailyHistory[0], (DailyFocusStats{utc(2024, 5, 10), 1500, 3, 0}));
}

TEST(FocusStats, DamagedDurationsNeverMakeATotalInfinite) {
    Calendar utcCalendar("UTC");
    Date noon = utc(2024, 5, 10, 12);
    const double day = 24 * 60 * 60;
    struct Case {
        double stored;
        double counted;
    };
    // Stored seconds are held between 0 and one day, 86400, with NaN read as 0.
    const Case cases[] = {
        {1e308, day}, {std::numeric_limits<double>::infinity(), day}, {day + 1, day},
        {day, day},   {day - 0.5, day - 0.5},  {0.25, 0.25},                          // in range: unchanged
        {-1e308, 0},  {-std::numeric_limits<double>::infinity(), 0}, {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countedSessionSeconds(c.stored), c.counted) << c.stored;
        // Two sessions are needed to reach the sum: 1e308 fits in a double but twice that is
        // infinite, whereas the capped values add up to 172800.
        auto stats = FocusStats::rebuild({session(noon, noon + 60, c.stored), session(noon, noon + 60, c.stored)}, {},
                                         utcCalendar);
        EXPECT_EQ(stats.totalFocusSeconds, 2 * c.counted) << c.stored;
        EXPECT_EQ(stats.dailyHistory.at(0).focusSeconds, 2 * c.counted) << c.stored;
        EXPECT_EQ(stats.completedFocusSessions, 2);
    }
}

TEST(FocusStats, BucketsByTheCalendarsDays) {
    Calendar berlin("Europe/Berlin");
    // 23:50 to 00:20 local time counts on the day it ended; without an end, on the day it began.
    Date lateStart = utc(2024, 5, 10, 21, 50);
    // Berlin is two hours ahead of UTC in May. The first session ends at 22:20 UTC, 00:20 on May
    // 11; the second has only its start, 23:50 on May 10.
    std::vector<FocusSession> sessions{session(lateStart, lateStart + 1800, 1800),
                                       session(lateStart, std::nullopt, 1200)};
    // Objects count whatever their world, also on days without a session.
    std::vector<WorldObject> objects{planted(utc(2024, 5, 8, 9)), planted(utc(2024, 5, 8, 10), "veldmoor"),
                                     planted(utc(2024, 5, 10, 22, 30))};
    auto stats = FocusStats::rebuild(sessions, objects, berlin);
    EXPECT_EQ(stats.plantedObjects, 3);
    EXPECT_EQ(stats.completedFocusSessions, 2);
    // May 9 has neither session nor object and gets no entry, so the history may have gaps.
    ASSERT_EQ(stats.dailyHistory.size(), 3u);
    EXPECT_EQ(stats.dailyHistory[0], (DailyFocusStats{utc(2024, 5, 10, 22), 1800, 1, 1})); // May 11, newest
    EXPECT_EQ(stats.dailyHistory[1], (DailyFocusStats{utc(2024, 5, 9, 22), 1200, 1, 0}));
    EXPECT_EQ(stats.dailyHistory[2], (DailyFocusStats{utc(2024, 5, 7, 22), 0, 0, 2}));

    // The same sessions in UTC fall on one day.
    auto inUTC = FocusStats::rebuild(sessions, {}, Calendar("UTC"));
    ASSERT_EQ(inUTC.dailyHistory.size(), 1u);
    EXPECT_EQ(inUTC.dailyHistory[0].day, utc(2024, 5, 10));

    EXPECT_EQ(FocusStats::fromJSON(stats.toJSON()), stats);
    Json broken = stats.toJSON();
    // A daily entry without its object count fails the read instead of counting as 0.
    broken["dailyHistory"][0].erase("plantedObjects");
    EXPECT_THROW(FocusStats::fromJSON(broken), platform::json::DecodingError);
}

TEST(FocusStats, DaylightSavingDays) {
    // Berlin springs forward on 2024-03-31: a day of 23 hours, from 23:00 UTC to 22:00 UTC.
    Calendar berlin("Europe/Berlin");
    // In local time these end at 23:30 on March 31, 00:10 on April 1, exactly 00:00 on March 31
    // and 23:59 on March 30.
    std::vector<FocusSession> spring{session(utc(2024, 3, 31, 21, 0), utc(2024, 3, 31, 21, 30), 1800),
                                     session(utc(2024, 3, 31, 21, 40), utc(2024, 3, 31, 22, 10), 1800),
                                     session(utc(2024, 3, 30, 22, 20), utc(2024, 3, 30, 23, 0), 2400),
                                     session(utc(2024, 3, 30, 22, 19), utc(2024, 3, 30, 22, 59), 2400)};
    auto stats = FocusStats::rebuild(spring, {}, berlin);
    ASSERT_EQ(stats.dailyHistory.size(), 3u);
    EXPECT_EQ(stats.dailyHistory[0].day, utc(2024, 3, 31, 22)); // April 1
    EXPECT_EQ(stats.dailyHistory[1].day, utc(2024, 3, 30, 23)); // March 31
    // The 2400 seconds ending exactly at midnight belong to the day that begins then.
    EXPECT_EQ(stats.dailyHistory[1].focusSeconds, 1800 + 2400);
    EXPECT_EQ(stats.dailyHistory[2].day, utc(2024, 3, 29, 23)); // March 30

    // São Paulo skipped its midnight on 2018-11-04: that day began at 01:00 local, 03:00 UTC.
    Calendar saoPaulo("America/Sao_Paulo");
    // The session ends at 01:30 local on November 4. The object, planted a minute before the
    // skipped hour, is at 23:59 on November 3.
    auto skipped = FocusStats::rebuild({session(utc(2018, 11, 4, 3, 0), utc(2018, 11, 4, 3, 30), 1800)},
                                       {planted(utc(2018, 11, 4, 2, 59))}, saoPaulo);
    ASSERT_EQ(skipped.dailyHistory.size(), 2u);
    EXPECT_EQ(skipped.dailyHistory[0].day, utc(2018, 11, 4, 3));
    EXPECT_EQ(skipped.dailyHistory[1].day, utc(2018, 11, 3, 3));
}

TEST(FocusDurationText, ShortText) {
    // Seconds are rounded to whole minutes before hours are split off: 3570 is 59.5 minutes,
    // rounds to 60 and reads "1 hr", not "60 min". Negative values and NaN give zero, and hours
    // are not grouped into days.
    for (auto [seconds, text] : std::vector<std::pair<double, std::string>>{
             {0, "0 min"},
             {29, "0 min"},
             {30, "1 min"},
             {90, "2 min"},
             {3569, "59 min"},
             {3570, "1 hr"},
             {5400, "1 hr 30 min"},
             {7200, "2 hr"},
             {-120, "0 min"},
             {-29, "0 min"},
             {86400 * 3 + 60, "72 hr 1 min"},
             {std::nan(""), "0 min"},
         })
        EXPECT_EQ(formattedFocusDuration(seconds), text) << seconds;
    // Infinity is held at the largest 64-bit count of minutes: 153722867280912930 * 60 + 7 =
    // 9223372036854775807.
    EXPECT_EQ(formattedFocusDuration(std::numeric_limits<double>::infinity()), "153722867280912930 hr 7 min");
}
