/*
 * Exercises Calendar with fixed moments, chiefly around clock changes, where a local day lasts 23
 * or 25 hours and a wall time can be missing or happen twice. Moments and expected results are
 * built with utc(), so a fixed expectation does not pass through the calendar under test. Tests
 * with a table of cases loop over it under SCOPED_TRACE, so a failure names its row. Plain tests
 * name their zone when they construct a Calendar and do not depend on the machine's; those that
 * touch Calendar::current() change state shared by the process and go through the CurrentCalendar
 * fixture.
 */
#include "platform/foundation/Calendar.h"
#include "support/ProcessSettings.h"
#include "support/UtcDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace orvane::platform;

namespace {

using orvane::testing::utc;

// Nominal lengths in seconds. A local day may differ from `day` by an hour, so the expected
// durations below add or take away `hour` where a clock change falls inside.
constexpr double hour = 3600, day = 86400;

// Puts TZ and the current calendar back after tests that change them.
class CurrentCalendar : public ::testing::Test {
protected:
    orvane::testing::ScopedEnvironment environment;
    // Declared after `environment`, so it is destroyed first: the calendar is dealt with before TZ
    // is.
    orvane::testing::ScopedCalendar userCalendar{std::nullopt};
};

} // namespace

TEST(CalendarDays, StartOfDayOnDaylightSavingDays) {
    // `moment` and `start` are given in UTC, `length` in seconds.
    struct Case {
        const char* zone;
        Date moment;
        Date start;
        double length;
    };
    // First row: midnight on 31 March is still UTC+1, so the day starts at 23:00 UTC on the 30th;
    // the next midnight is UTC+2, 22:00 UTC on the 31st, which leaves 23 hours.
    const Case cases[] = {
        {"Europe/Berlin", utc(2024, 3, 31, 12), utc(2024, 3, 30, 23), 23 * hour},   // spring forward
        {"Europe/Berlin", utc(2024, 10, 27, 12), utc(2024, 10, 26, 22), 25 * hour}, // fall back
        {"Europe/Berlin", utc(2024, 5, 15, 21, 59), utc(2024, 5, 14, 22), 24 * hour},
        {"Europe/Berlin", utc(2024, 5, 15, 22), utc(2024, 5, 15, 22), 24 * hour},    // local midnight itself
        // Midnight never happens on these days; the day starts at 01:00.
        {"America/Sao_Paulo", utc(2018, 11, 4, 15), utc(2018, 11, 4, 3), 23 * hour},
        {"America/Havana", utc(2024, 3, 10, 18), utc(2024, 3, 10, 5), 23 * hour},
        // Midnight happens twice here (01:00 falls back to 00:00); the day starts at the first one.
        {"America/Havana", utc(2024, 11, 3, 18), utc(2024, 11, 3, 4), 25 * hour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.moment.iso8601());
        const Calendar calendar(c.zone);
        // Compared as text so that a failure prints readable dates; the interval's start is then
        // compared as an exact value.
        EXPECT_EQ(calendar.startOfDay(c.moment).iso8601(), c.start.iso8601());
        const DateInterval interval = calendar.dayInterval(c.moment);
        EXPECT_EQ(interval.start, c.start);
        EXPECT_EQ(interval.duration(), c.length);
        EXPECT_TRUE(calendar.isSameDay(c.moment, interval.start));
        // The interval is half open: its end is already the first moment of the next day.
        EXPECT_FALSE(calendar.isSameDay(c.moment, interval.end));
    }
}

TEST(CalendarDays, DaysBetweenCountsCalendarDays) {
    const Calendar berlin("Europe/Berlin");
    // 23:30 on Saturday to 00:30 on Monday across the 23-hour Sunday: 25 hours, two days.
    EXPECT_EQ(berlin.daysBetween(utc(2024, 3, 30, 22, 30), utc(2024, 3, 31, 22, 30)), 2);
    // Swapping the arguments only flips the sign.
    EXPECT_EQ(berlin.daysBetween(utc(2024, 3, 31, 22, 30), utc(2024, 3, 30, 22, 30)), -2);
    // 00:01 to 23:59 on 16 May in Berlin: almost 24 hours, yet no midnight is crossed, so the
    // count is 0.
    EXPECT_EQ(berlin.daysBetween(utc(2024, 5, 15, 22, 1), utc(2024, 5, 16, 21, 59)), 0);
    // The same two moments are one day apart in Berlin and the same day in New York.
    const Date late = utc(2024, 5, 15, 21, 30), later = utc(2024, 5, 15, 22, 30);
    // 23:30 on 15 May and 00:30 on 16 May in Berlin; in New York they are 17:30 and 18:30 on the
    // 15th.
    EXPECT_FALSE(berlin.isSameDay(late, later));
    EXPECT_TRUE(Calendar("America/New_York").isSameDay(late, later));
}

TEST(CalendarArithmetic, AddingDaysKeepsTheWallTime) {
    const Calendar berlin("Europe/Berlin");
    struct Case {
        Date from;
        int days;
        Date to;
    };
    // The number of elapsed hours gives way to the wall time. For the 14-day row, 09:00 UTC is
    // 10:00 at UTC+1 on 24 March, and 10:00 on 7 April is at UTC+2, hence 08:00 UTC.
    const Case cases[] = {
        {utc(2024, 3, 30, 9), 1, utc(2024, 3, 31, 8)},      // 10:00 → 10:00 over the short night
        {utc(2024, 3, 31, 8), -1, utc(2024, 3, 30, 9)},
        {utc(2024, 10, 26, 8), 1, utc(2024, 10, 27, 9)},    // 10:00 → 10:00 over the long night
        {utc(2024, 3, 24, 9), 14, utc(2024, 4, 7, 8)},
        {utc(2024, 3, 30, 1, 30), 1, utc(2024, 3, 31, 1)},  // 02:30 does not exist: 03:00, the first moment after
        {utc(2024, 10, 26, 0, 30), 1, utc(2024, 10, 27, 0, 30)}, // 02:30 happens twice: the first
        {utc(2024, 10, 28, 1, 30), -1, utc(2024, 10, 27, 0, 30)}, // the first also going back
        {utc(2024, 12, 31, 12), 1, utc(2025, 1, 1, 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.iso8601() + " + " + std::to_string(c.days));
        EXPECT_EQ(berlin.addingDays(c.from, c.days).iso8601(), c.to.iso8601());
    }
    // Fractions of a second survive the round trip.
    const Date precise = utc(2024, 3, 30, 9) + 0.25;
    // A quarter second is exact in binary, so exact equality can be asked for here.
    EXPECT_EQ(berlin.addingDays(berlin.addingDays(precise, 1), -1), precise);

    // Midnight happens twice in Havana on 3 November 2024: a week or a day back from a later
    // midnight lands on the first one, where that day starts.
    const Calendar havana("America/Havana");
    // The two midnights are 04:00 UTC (still UTC-4) and 05:00 UTC (already UTC-5). Adding days or
    // months must agree with startOfDay on the earlier one, whichever side it comes from.
    const Date twiceMidnight = havana.startOfDay(utc(2024, 11, 3, 18));
    EXPECT_EQ(twiceMidnight, utc(2024, 11, 3, 4));
    EXPECT_EQ(havana.addingDays(utc(2024, 11, 10, 5), -7), twiceMidnight);
    EXPECT_EQ(havana.addingDays(utc(2024, 11, 4, 5), -1), twiceMidnight);
    EXPECT_EQ(havana.addingMonths(utc(2024, 12, 3, 5), -1), twiceMidnight);
    EXPECT_EQ(havana.addingDays(utc(2024, 11, 2, 4), 1), twiceMidnight);
}

TEST(CalendarArithmetic, MonthsAndYearsClampTheDay) {
    const Calendar utcCalendar("UTC");
    // 31 January plus a month has no 31 February to land on, so it stops at the month's last day,
    // the 29th in a leap year, and does not spill into March.
    EXPECT_EQ(utcCalendar.addingMonths(utc(2024, 1, 31, 8), 1), utc(2024, 2, 29, 8));
    EXPECT_EQ(utcCalendar.addingMonths(utc(2024, 11, 15), 3), utc(2025, 2, 15));
    EXPECT_EQ(utcCalendar.addingYears(utc(2024, 2, 29), 1), utc(2025, 2, 28));
    EXPECT_EQ(utcCalendar.addingMonths(utc(2024, 3, 31), -1), utc(2024, 2, 29));
}

TEST(CalendarComponents, ReadsTheWallClockOfTheZone) {
    const Date moment = utc(2024, 5, 15, 23, 45, 30);   // a Wednesday in UTC
    // The last component is the weekday, counted from 1 for Sunday, so Wednesday is 4.
    EXPECT_EQ(Calendar("UTC").components(moment), (DateComponents{2024, 5, 15, 23, 45, 30, 4}));
    const Calendar tokyo("Asia/Tokyo");
    // Tokyo is nine hours ahead: 23:45 becomes 08:45 on the next day, and the weekday moves on
    // with it.
    EXPECT_EQ(tokyo.components(moment), (DateComponents{2024, 5, 16, 8, 45, 30, 5}));
    EXPECT_EQ(tokyo.weekday(moment), 5);
    EXPECT_EQ(tokyo.hour(moment), 8);
    EXPECT_EQ(tokyo.minute(moment), 45);
    const Calendar berlin("Europe/Berlin");
    // Offsets are in seconds, positive east of Greenwich, and depend on the moment asked about as
    // well as on the zone.
    EXPECT_EQ(berlin.utcOffset(utc(2024, 1, 15)), 3600);
    EXPECT_EQ(berlin.utcOffset(utc(2024, 7, 15)), 7200);
}

TEST(CalendarComponents, DateFromComponents) {
    const Calendar berlin("Europe/Berlin");
    EXPECT_EQ(berlin.date(2024, 2, 29, 12, 30), utc(2024, 2, 29, 11, 30));
    EXPECT_EQ(berlin.date(2024, 3, 31, 2, 30), utc(2024, 3, 31, 1));   // in the gap: the first moment after
    // Each row has one field outside its range. Such input gives no date at all, unlike a time
    // inside the gap, which names a real day and is moved forward.
    const int impossible[][6] = {
        {2023, 2, 29, 0, 0, 0}, {2024, 4, 31, 0, 0, 0}, {2024, 13, 1, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},
        {2024, 1, 0, 0, 0, 0},  {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, -1},
    };
    for (const auto& c : impossible) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(c, c + 6)));
        EXPECT_FALSE(berlin.date(c[0], c[1], c[2], c[3], c[4], c[5]).has_value());
    }
}

TEST(CalendarIntervals, WeekStartsOnTheFirstWeekday) {
    const Date wednesday = utc(2024, 5, 15, 12), sunday = utc(2024, 5, 12, 12);
    // The second argument is the first weekday, in the same numbering: 2 is Monday, 1 is Sunday.
    const Calendar mondayFirst("UTC", 2), sundayFirst("UTC", 1);
    EXPECT_EQ(mondayFirst.weekInterval(wednesday), (DateInterval{utc(2024, 5, 13), utc(2024, 5, 20)}));
    EXPECT_EQ(sundayFirst.weekInterval(wednesday), (DateInterval{utc(2024, 5, 12), utc(2024, 5, 19)}));
    // With Monday first, Sunday closes its week, so 12 May belongs to the week begun on the 6th;
    // with Sunday first it opens a new one.
    EXPECT_EQ(mondayFirst.weekInterval(sunday), (DateInterval{utc(2024, 5, 6), utc(2024, 5, 13)}));
    EXPECT_EQ(sundayFirst.weekInterval(sunday), (DateInterval{utc(2024, 5, 12), utc(2024, 5, 19)}));
    // A week across a month and year boundary.
    EXPECT_EQ(mondayFirst.weekInterval(utc(2025, 1, 1)), (DateInterval{utc(2024, 12, 30), utc(2025, 1, 6)}));
    // The week holding the spring-forward day is an hour short.
    const Calendar berlin("Europe/Berlin", 2);
    // Runs from Monday 25 March 00:00 at UTC+1 to Monday 1 April 00:00 at UTC+2: 167 hours, not
    // 168.
    const DateInterval week = berlin.weekInterval(utc(2024, 3, 28, 12));
    EXPECT_EQ(week.start, utc(2024, 3, 24, 23));
    EXPECT_EQ(week.duration(), 7 * day - hour);
}

TEST(CalendarIntervals, FirstWeekdayDefaultsToTheLocale) {
    // A first weekday of 0 leaves the choice to the locale: Sunday for en_US, Monday for de_DE.
    // Any value from 1 to 7 must win over it, as the 7 below does.
    EXPECT_EQ(Calendar("UTC", 0, "en_US").firstWeekday(), 1);
    EXPECT_EQ(Calendar("UTC", 0, "de_DE").firstWeekday(), 2);
    EXPECT_EQ(Calendar("UTC", 7, "de_DE").firstWeekday(), 7);
}

TEST(CalendarIntervals, MonthAndYear) {
    const Calendar berlin("Europe/Berlin");
    EXPECT_EQ(berlin.monthInterval(utc(2024, 2, 10)), (DateInterval{utc(2024, 1, 31, 23), utc(2024, 2, 29, 23)}));
    // March loses an hour to summer time.
    EXPECT_EQ(berlin.monthInterval(utc(2024, 3, 10)).duration(), 31 * day - hour);
    // The month after December is January of the next year, so the end has to carry into 2025.
    EXPECT_EQ(berlin.monthInterval(utc(2024, 12, 31, 12)).end, utc(2024, 12, 31, 23));
    // Both ends fall in winter time, so the hour lost in March and the one regained in October
    // cancel out.
    EXPECT_EQ(berlin.yearInterval(utc(2024, 6, 1)), (DateInterval{utc(2023, 12, 31, 23), utc(2024, 12, 31, 23)}));
    // 00:30 on 1 January in Berlin is still 2023 in UTC.
    EXPECT_EQ(berlin.yearInterval(utc(2023, 12, 31, 23, 30)).start, utc(2023, 12, 31, 23));
}

TEST(CalendarReminders, NextDateMatchesWeekdayAndTime) {
    const Calendar berlin("Europe/Berlin");
    const Date wednesday10 = utc(2024, 5, 15, 8);   // Wednesday 10:00 local
    struct Case {
        Date after;
        int weekday, hour, minute;
        Date next;
    };
    // The result is strictly later than `after`, which is why an exact match moves a full week on.
    // Out-of-range fields are clamped here, not refused as in date(): weekday 9 becomes 7, hour 30
    // becomes 23, minute 75 becomes 59.
    const Case cases[] = {
        {wednesday10, 4, 11, 0, utc(2024, 5, 15, 9)},        // later today
        {wednesday10, 4, 9, 0, utc(2024, 5, 22, 7)},         // passed today: next week
        {wednesday10, 4, 10, 0, utc(2024, 5, 22, 8)},        // exactly now is not after
        {wednesday10, 2, 7, 30, utc(2024, 5, 20, 5, 30)},    // Monday
        {wednesday10, 3, 23, 59, utc(2024, 5, 21, 21, 59)},  // Tuesday, the day before
        {utc(2024, 3, 30, 11), 1, 2, 30, utc(2024, 3, 31, 1)},   // Sunday 02:30 is skipped: 03:00
        {utc(2024, 3, 30, 11), 2, 9, 0, utc(2024, 4, 1, 7)},     // after the change: summer offset
        {wednesday10, 9, 30, 75, utc(2024, 5, 18, 21, 59)},  // clamped to Saturday 23:59
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after.iso8601() + " weekday " + std::to_string(c.weekday));
        EXPECT_EQ(berlin.nextDate(c.after, c.weekday, c.hour, c.minute).iso8601(), c.next.iso8601());
    }
}

TEST(CalendarZones, UnknownZoneFallsBackToUTC) {
    const Calendar calendar("Not/AZone");
    EXPECT_EQ(calendar.timeZoneID(), "UTC");
    EXPECT_EQ(calendar.startOfDay(utc(2024, 5, 15, 12)), utc(2024, 5, 15));
}

TEST(CalendarZones, NonFiniteDatesNeverCrash) {
    const Calendar berlin("Europe/Berlin");
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // NaN is unequal even to itself, so EXPECT_EQ could not confirm it; infinities do compare
    // equal and are checked directly below.
    EXPECT_TRUE(std::isnan(berlin.startOfDay(Date(nan)).secondsSinceReferenceDate));
    EXPECT_TRUE(std::isnan(berlin.addingDays(Date(nan), 1).secondsSinceReferenceDate));
    EXPECT_EQ(berlin.nextDate(Date(inf), 2, 9, 0), Date(inf));
    EXPECT_EQ(berlin.weekInterval(Date(-inf)).start, Date(-inf));
    // Components have no way to express NaN, so the calendar answers as for the reference date,
    // zero seconds.
    EXPECT_EQ(berlin.components(Date(nan)), berlin.components(Date(0)));
    // From here on the results are ignored: the calls only have to return. 1e300 is finite yet far
    // beyond any integer type, so a check for finiteness alone would not guard a conversion to
    // whole seconds.
    berlin.components(Date(inf));
    berlin.components(Date(1e300));
    berlin.daysBetween(Date(-inf), Date(inf));
    berlin.utcOffset(Date(nan));
}

TEST_F(CurrentCalendar, ReadsTheZoneFromTZ) {
    // TZ may hold a plain zone name, one with a leading colon, or a path into the zoneinfo folder;
    // all three must reduce to the bare zone name.
    const std::pair<const char*, const char*> cases[] = {
        {"Europe/Berlin", "Europe/Berlin"},
        {":Asia/Tokyo", "Asia/Tokyo"},
        {"/usr/share/zoneinfo/America/Havana", "America/Havana"},
    };
    for (const auto& [tz, id] : cases) {
        SCOPED_TRACE(tz);
        environment.set("TZ", tz);
        // TZ changes on every pass, so a current calendar remembered from the first one would fail
        // on the second.
        EXPECT_EQ(Calendar::current().timeZoneID(), id);
    }
}

TEST_F(CurrentCalendar, TestsCanReplaceTheCurrentCalendar) {
    Calendar::setCurrentForTesting(Calendar("Asia/Tokyo", 2));
    EXPECT_EQ(Calendar::current().timeZoneID(), "Asia/Tokyo");
    EXPECT_EQ(Calendar::current().firstWeekday(), 2);
    // While a replacement is set it hides TZ; without this reset the last check would still see
    // Asia/Tokyo.
    Calendar::resetCurrent();
    environment.set("TZ", "Europe/Berlin");
    EXPECT_EQ(Calendar::current().timeZoneID(), "Europe/Berlin");
}

TEST(CalendarThreads, OneCalendarServesSeveralThreads) {
    const Calendar berlin("Europe/Berlin");
    std::vector<std::thread> threads;
    // One slot per thread: each thread writes only its own element, so the counters need no lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Each thread takes its own run of 300 days (thread 1 has days 300 to 599),
                // together 1200 days in a row and so several clock changes.
                const Date moment = utc(2024, 1, 1, 12) + (t * 300 + i) * day;
                const Date start = berlin.startOfDay(moment);
                // Berlin changes its clocks after midnight, so each day there starts at hour 0,
                // and noon UTC is 13:00 or 14:00 local, never before 12.
                if (berlin.hour(start) != 0 || !berlin.isSameDay(start, moment) || berlin.hour(moment) < 12) ++failures[t];
            }
        });
    // Joining comes before the counters are read, and while `berlin` and `failures`, which the
    // threads hold by reference, are still alive.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}
