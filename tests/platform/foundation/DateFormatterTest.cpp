/*
 * Checks the text that dates become, by fixed pattern, by style and by skeleton. The calendar
 * passed with an instant supplies zone, locale and first weekday, so one instant reads differently
 * through different calendars. Fixed patterns and the short time stay English, while styles and
 * skeletons take their language from a locale.
 */
#include "platform/foundation/DateFormatter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvane::platform;

namespace {

// Wednesday 15 May 2024, 14:30:05 in Berlin (summer time, UTC+2).
const Date afternoon = Date::fromUnixSeconds(1715776205);

} // namespace

TEST(DateFormatting, FixedPatternsAreEnglishWhateverTheLocale) {
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"EEE", "Wed"},
        {"EEEE", "Wednesday"},
        {"MMM d", "May 15"},
        {"d", "15"},
        {"EEEE, d MMMM", "Wednesday, 15 May"},
        {"EEEE, MMMM d", "Wednesday, May 15"},
        {"yyyy-MM-dd HH:mm", "2024-05-15 14:30"},
        {"h:mm a", "2:30 PM"},
    };
    // German and Japanese have other words for Wednesday and May, so a pattern that took its
    // language from the calendar would fail here.
    for (const char* locale : {"en_US", "de_DE", "ja_JP"}) {
        const Calendar berlin("Europe/Berlin", 0, locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.pattern);
            EXPECT_EQ(formatDate(afternoon, c.pattern, berlin), c.text);
        }
    }
    // The calendar's zone decides the wall time.
    EXPECT_EQ(formatDate(afternoon, "yyyy-MM-dd HH:mm", Calendar("Asia/Tokyo")), "2024-05-15 21:30");
}

TEST(DateFormatting, ShortTimeUsesAPlainSpace) {
    const Calendar berlin("Europe/Berlin", 0, "de_DE");
    // The match is exact: a narrow no-break space before PM, as newer locale data has it, would
    // fail.
    EXPECT_EQ(formatShortTime(afternoon, berlin), "2:30 PM");
    EXPECT_EQ(formatShortTime(Date::fromUnixSeconds(1715724300), berlin), "12:05 AM");   // 00:05
    EXPECT_EQ(formatShortTime(afternoon, Calendar("UTC")), "12:30 PM");
}

TEST(DateFormatting, StylesAndSkeletons) {
    const Calendar berlinUS("Europe/Berlin", 0, "en_US"), berlinDE("Europe/Berlin", 0, "de_DE");
    // A locale given outright wins over the German calendar; the empty one in the calls below
    // falls back to the calendar's own.
    EXPECT_EQ(formatWithStyles(afternoon, FormatStyle::fullStyle, FormatStyle::none, posixLocaleID, berlinDE),
              "Wednesday, May 15, 2024");
    EXPECT_EQ(formatWithStyles(afternoon, FormatStyle::mediumStyle, FormatStyle::shortStyle, {}, berlinUS),
              "May 15, 2024, 2:30 PM");
    EXPECT_EQ(formatWithStyles(afternoon, FormatStyle::none, FormatStyle::shortStyle, {}, berlinDE), "14:30");
    EXPECT_EQ(formatWithStyles(afternoon, FormatStyle::none, FormatStyle::none, {}, berlinUS), "");
    // Skeletons follow the calendar's locale.
    EXPECT_EQ(formatWithSkeleton(afternoon, "EEEdMMM", berlinUS), "Wed, May 15");
    EXPECT_EQ(formatWithSkeleton(afternoon, "EEEdMMM", berlinDE), "Mi., 15. Mai");
    // A skeleton names the fields wanted, not their order: y comes first here but last in the
    // text.
    EXPECT_EQ(formatWithSkeleton(afternoon, "yEEEdMMM", berlinUS), "Wed, May 15, 2024");
    EXPECT_EQ(formatWithSkeleton(afternoon, "jm", berlinUS), "2:30 PM");
}

// Formatters are kept between calls: each call still formats in its own calendar's zone and weeks,
// whichever calendar the kept formatter served before.
TEST(DateFormatting, AKeptFormatterFollowsTheCalendarOfEachCall) {
    const Date sunday = Date::fromUnixSeconds(1716121805);   // Sunday 19 May 2024, 12:30:05 UTC
    const Calendar sundayFirst("UTC", 1, "en_US"), mondayFirst("UTC", 2, "en_US"), tokyo("Asia/Tokyo", 1, "en_US");
    // The second round meets formatters already used by the other calendars, so a leftover zone or
    // first weekday would show.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(formatDate(sunday, "w HH:mm", sundayFirst), "21 12:30");
        // 1 January 2024 is a Monday, so with Monday first, week 20 runs from 13 to 19 May. With
        // Sunday first, 19 May already opens week 21.
        EXPECT_EQ(formatDate(sunday, "w HH:mm", mondayFirst), "20 12:30");
        EXPECT_EQ(formatDate(sunday, "w HH:mm", tokyo), "21 21:30");
        EXPECT_EQ(formatDate(sunday, "w HH:mm", Calendar("UTC", 1, "en_US")), "21 12:30");
    }
}

TEST(DateFormatting, NonFiniteDatesGiveEmptyText) {
    const Calendar utc("UTC");
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(formatDate(Date(bad), "yyyy", utc), "");
        EXPECT_EQ(formatShortTime(Date(bad), utc), "");
    }
}
