// The refresh label: the text at a time, and the one-minute schedule it ages on.

#include "platform/foundation/Calendar.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "support/ProcessSettings.h"
#include "ui/tasks/RemindersUpdatedText.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvane {
namespace {

using namespace platform::ui;
using platform::Date;

// Checks the refresh label in two ways: label() as a plain function of two times, and the view in
// a driver whose clock moves by hand. The fixture fixes the moment, the time zone and the
// language, so the expected words do not depend on the machine. The tests of the drawn label start
// their run loop at the same moment, and advance() then moves the time on which the label ages.
struct RemindersUpdatedTextTest : ::testing::Test {
    const platform::Calendar berlin{"Europe/Berlin", 0, "en_US"};
    const Date now{763480800};   // Wednesday 12 March 2025, 15:00 in Berlin
    // Has to stay below berlin: members are initialised in the order they are declared, and this
    // one reads it.
    testing::ScopedCalendar currentCalendar{berlin};
};

TEST_F(RemindersUpdatedTextTest, JustNowForTheFirstMinuteAndForTimesThatAreNoPast) {
    struct Case {
        double secondsAgo;
        const char* text;
    };
    // The change comes at exactly 60 seconds, and larger units drop the rest: 7210 seconds are 2
    // hr.
    const Case cases[] = {
        {0, "Updated just now"},
        {59, "Updated just now"},
        {60, "Updated 1 min. ago"},
        {2 * 3600 + 10, "Updated 2 hr. ago"},
        {-30, "Updated just now"},   // the clock was set back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        EXPECT_EQ(RemindersUpdatedText::label(now - c.secondsAgo, now), c.text);
    }
    // NaN compares false with every number, so a plain "less than 60" check would let it through
    // to the formatting. Either argument may be the bad one.
    EXPECT_EQ(RemindersUpdatedText::label(Date(std::numeric_limits<double>::quiet_NaN()), now), "Updated just now");
    EXPECT_EQ(RemindersUpdatedText::label(now, Date(std::numeric_limits<double>::quiet_NaN())), "Updated just now");
}

TEST_F(RemindersUpdatedTextTest, WithoutADateNothingIsDrawnAndNoSpaceTaken) {
    View row = HStack(10, {
                              Rectangle().frame(10, 10).accessibilityIdentifier("before"),
                              RemindersUpdatedText{std::nullopt},
                              Rectangle().frame(10, 10).accessibilityIdentifier("after"),
                          })
                   .fixedSize();
    ViewDriver d(row, {200, 40});
    // 20 is the 10 of the first square plus one gap of 10. If the empty label still counted as a
    // child of the row, a second gap would make it 30.
    EXPECT_EQ(d.identifier("after").frame().x - d.identifier("before").frame().x, 20);
    EXPECT_TRUE(d.texts("Updated").empty());
}

TEST_F(RemindersUpdatedTextTest, AgesOnAMinuteScheduleFromWhenItAppeared) {
    platform::ManualRunLoop loop(now);
    // Already 50 seconds old when the label appears, so the age and the schedule pass their full
    // minutes at different times.
    Date refreshed = now - 50;
    ViewDriver d(RemindersUpdatedText{refreshed}, {240, 40}, Environment{}.withRunLoop(loop));
    EXPECT_TRUE(d.text("Updated just now"));
    // A minute after the refresh the clock says so, but the next entry is a minute after the
    // label appeared.
    d.advance(59);
    // The refresh is 109 seconds old by now, but no entry of the schedule has come due, so the
    // first text stands.
    EXPECT_TRUE(d.text("Updated just now"));
    d.advance(1);
    // The first entry, at 60 seconds, finds an age of 110 seconds: 1 min., rounded down. The next
    // finds 170 seconds, which gives 2.
    EXPECT_TRUE(d.text("Updated 1 min. ago"));
    d.advance(60);
    EXPECT_TRUE(d.text("Updated 2 min. ago"));
}

TEST_F(RemindersUpdatedTextTest, IsSetInTheSmallSecondaryText) {
    platform::ManualRunLoop loop(now);
    ViewDriver d(RemindersUpdatedText{now - 3600}, {240, 40}, Environment{}.withRunLoop(loop));
    auto text = d.text("Updated 1 hr. ago");
    EXPECT_EQ(text.font().face, "Figtree-Regular");
    EXPECT_EQ(text.font().size, 12);
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        d.setColorScheme(scheme);
        RGBA expected = scheme == ColorScheme::dark ? RGBA{0xF5 / 255.0, 0xEA / 255.0, 0xD8 / 255.0, 0.62}
                                                    : RGBA{0x55 / 255.0, 0x50 / 255.0, 0x3F / 255.0, 1};
        // The text is looked up again after each switch of scheme, so the fill read is the one for
        // that scheme.
        EXPECT_EQ(*d.text("Updated 1 hr. ago").fill(), expected);
    }
}

} // namespace
} // namespace orvane
