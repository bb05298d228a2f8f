/*
 * Checks that the interval scheduler holds one repeating schedule at a time and can be cancelled
 * at any point, even from inside its handler, and that the countdown to an automatic start words
 * its status by the kind of session to come. The scheduler tests run on the manual loop; the text
 * test needs no clock.
 */
#include "session/FocusAutoStartCountdown.h"
#include "session/SystemFocusIntervalScheduler.h"

#include "EngineClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

TEST(SystemFocusIntervalScheduler, ASecondScheduleReplacesTheFirst) {
    testing::EngineClock engine;
    SystemFocusIntervalScheduler scheduler(&engine.loop);
    std::vector<std::string> fired;
    scheduler.schedule(1, [&] { fired.push_back("first"); });
    scheduler.schedule(3, [&] { fired.push_back("second"); });
    // At 2.9 seconds the first schedule would have fired twice, so an empty list shows it is gone.
    // The clock then goes to 3.1 and 6.1, past the second schedule's firings at 3 and 6.
    engine.loop.advance(2.9);
    EXPECT_TRUE(fired.empty());
    engine.loop.advance(0.2);
    engine.loop.advance(3);
    EXPECT_EQ(fired, (std::vector<std::string>{"second", "second"}));
}

TEST(SystemFocusIntervalScheduler, CancelStopsTheFiringsAndIsHarmlessWhenIdle) {
    testing::EngineClock engine;
    SystemFocusIntervalScheduler scheduler(&engine.loop);
    scheduler.cancel();
    int fired = 0;
    // Ten firings would fit into the 10 seconds. Cancelling during the second must stop the repeat
    // although that firing is still running.
    scheduler.schedule(1, [&] {
        if (++fired == 2) scheduler.cancel();   // cancelled from its own handler
    });
    engine.loop.advance(10);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(scheduler.isScheduled());
}

TEST(FocusAutoStartCountdown, StatusTexts) {
    EXPECT_EQ((FocusAutoStartCountdown{FocusAutoStartIntent::breakSession(SessionKind::shortBreak), 5}).statusText(),
              "Short Break starts in 5s");
    EXPECT_EQ((FocusAutoStartCountdown{FocusAutoStartIntent::breakSession(SessionKind::longBreak), 1}).statusText(),
              "Long Break starts in 1s");
    EXPECT_EQ((FocusAutoStartCountdown{FocusAutoStartIntent::focus(), 3}).statusText(), "Focus starts in 3s");
    // A break intent built with the focus kind takes its title from the kind.
    EXPECT_EQ(FocusAutoStartIntent::breakSession(SessionKind::focus).title(), "Focus");
    EXPECT_NE(FocusAutoStartIntent::breakSession(SessionKind::shortBreak),
              FocusAutoStartIntent::breakSession(SessionKind::longBreak));
}

} // namespace
} // namespace orvane
