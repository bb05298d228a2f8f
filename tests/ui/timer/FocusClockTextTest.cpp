/*
 * Checks how a number of seconds becomes clock text, and that `FocusClockText` draws and announces
 * the same string in either format.
 */
#include "platform/ui/ViewDriver.h"
#include "session/FocusClockState.h"
#include "session/FocusClockText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::focus_clock_text_test {
namespace {

// Fractions round up, so 0.01 s still shows 00:01 and 59.2 s carries into 01:00. Negative values
// and NaN read 00:00.
TEST(FocusClockString, MinutesBelowAnHourHoursFromThenOn) {
    struct Case { double seconds; const char* text; };
    const Case cases[] = {
        {0, "00:00"},        {59, "00:59"},         {3599, "59:59"},       {3600, "1:00:00"},
        {36000, "10:00:00"}, {59.2, "01:00"},       {0.01, "00:01"},       {-5, "00:00"},
        {125, "02:05"},      {86399, "23:59:59"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FocusClockText::clockString(c.seconds), c.text) << c.seconds;
    // Nonsense stays a clock text rather than overflowing.
    EXPECT_FALSE(FocusClockText::clockString(std::numeric_limits<double>::infinity()).empty());
}

TEST(FocusClockText, ShowsAndAnnouncesTheRemainingTimeAndFollowsTheClock) {
    // Declared before the driver because the view holds a pointer to it.
    FocusClockState clock;
    clock.update(125);
    platform::ui::ViewDriver d(FocusClockText{&clock, FocusClockText::Format::remaining}, {200, 40});
    EXPECT_TRUE(d.text("02:05 remaining"));
    auto elements = d.accessibilityElements();
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].value, "02:05 remaining");

    // The driver is neither rebuilt nor told to update; the view has to pick up the new value from
    // the clock.
    clock.update(3600);
    EXPECT_TRUE(d.text("1:00:00 remaining"));
    EXPECT_EQ(d.accessibilityElements()[0].value, "1:00:00 remaining");
}

TEST(FocusClockText, TheClockFormatIsTheBareString) {
    FocusClockState clock;
    clock.update(59.2);
    platform::ui::ViewDriver d(FocusClockText{&clock, FocusClockText::Format::clock}, {200, 40});
    EXPECT_TRUE(d.text("01:00"));
    EXPECT_EQ(d.accessibilityElements()[0].value, "01:00");
}

} // namespace
} // namespace orvane::focus_clock_text_test
