#include "platform/foundation/RelativeDateTimeFormatter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvane::platform;

namespace {

const Calendar berlin("Europe/Berlin", 0, "en_US");
// Wednesday 12 March 2025, 14:00 in Berlin.
const Date now = *berlin.date(2025, 3, 12, 14, 0);

} // namespace

TEST(RelativeDateTimeFormatting, TheLargestWholeUnitInTheShortStyle) {
    struct Case {
        double secondsAgo;
        const char* text;
    };
    const Case cases[] = {
        {60, "1 min. ago"},
        {59 * 60 + 59, "59 min. ago"},
        {3 * 3600, "3 hr. ago"},
        {23 * 3600, "23 hr. ago"},
        {2 * 86400, "2 days ago"},
        {7 * 86400, "1 wk. ago"},
        {45 * 86400, "1 mo. ago"},
        {400 * 86400, "1 yr. ago"},
        {12, "12 sec. ago"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        EXPECT_EQ(formatRelativeDateTime(now - c.secondsAgo, now, berlin), c.text);
    }
}

TEST(RelativeDateTimeFormatting, FutureLocaleAndCalendarDays) {
    EXPECT_EQ(formatRelativeDateTime(now + 5 * 60, now, berlin), "in 5 min.");
    EXPECT_EQ(formatRelativeDateTime(now - 5 * 60, now, Calendar("Europe/Berlin", 0, "de_DE")), "vor 5 Min.");
    // Across the spring-forward night only 23 hours pass, yet it is a whole calendar day.
    const Date saturdayNoon = *berlin.date(2025, 3, 29, 12, 0), sundayNoon = *berlin.date(2025, 3, 30, 12, 0);
    ASSERT_EQ(sundayNoon - saturdayNoon, 23 * 3600);
    EXPECT_EQ(formatRelativeDateTime(saturdayNoon, sundayNoon, berlin), "1 day ago");
    EXPECT_EQ(formatRelativeDateTime(Date(std::numeric_limits<double>::quiet_NaN()), now, berlin), "");
}
