#include "ControllerFixture.h"

#include "session/SessionAnnouncer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
namespace {

struct SessionAnnouncements : testing::ControllerFixture {
    std::vector<std::string> said;
    std::unique_ptr<SessionAnnouncer> announcer;

    FocusAppController& start() {
        auto& c = launch();
        announcer = std::make_unique<SessionAnnouncer>(c, engine.loop, [this](const std::string& text) { said.push_back(text); });
        return c;
    }
    // What was said of the changes made since the last look, once the loop has turned.
    std::vector<std::string> heard() {
        engine.loop.runUntilIdle();
        return std::exchange(said, {});
    }
};

using Said = std::vector<std::string>;

// Each change of the session said once, whichever operation made it; a completion left to its
// feedback, and what follows it in the same turn too.
TEST_F(SessionAnnouncements, EachStartPauseResumeAndEarlyEndIsSaidOnce) {
    auto& c = start();
    EXPECT_EQ(heard(), Said{});
    c.startFocus();
    EXPECT_EQ(heard(), Said{"Focus started, 25 min"});
    c.togglePause();
    EXPECT_EQ(heard(), Said{"Focus paused"});
    c.togglePause();
    EXPECT_EQ(heard(), Said{"Focus resumed"});
    c.pauseForSleep();
    EXPECT_EQ(heard(), Said{"Focus paused"});
    c.resumeAfterWake(true);
    EXPECT_EQ(heard(), Said{"Focus resumed"});
    engine.loop.advance(60);
    EXPECT_EQ(heard(), Said{}) << "a tick is no change";
    c.cancelSession();
    EXPECT_EQ(heard(), Said{"Focus ended early"});

    c.setFocusMinutes(1);
    c.startFocus();
    EXPECT_EQ(heard(), Said{"Focus started, 1 min"});
    finishActiveSession();
    EXPECT_EQ(heard(), Said{});
    EXPECT_FALSE(feedback->deliveries.empty()) << "the completion is said by its feedback";
    c.startBreak();
    EXPECT_EQ(heard(), Said{"Short Break started, 5 min"});
    c.cancelSession();
    EXPECT_EQ(heard(), Said{"Short Break ended early"});
}

// A surface opening on the session hears where it stands, paused or not, and the time left as its
// clock shows it; nothing without a session.
TEST_F(SessionAnnouncements, SaysWhereTheActiveSessionStandsWhenASurfaceOpensOnIt) {
    auto& c = start();
    announcer->sayActiveSession();
    EXPECT_EQ(heard(), Said{});
    c.startFocus();
    heard();
    engine.loop.advance(62);
    announcer->sayActiveSession();
    EXPECT_EQ(heard(), Said{"Focus, 23:58 remaining"});
    c.togglePause();
    heard();
    announcer->sayActiveSession();
    EXPECT_EQ(heard(), Said{"Focus paused, 23:58 remaining"});
    c.togglePause();
    finishActiveSession();
    c.startBreak();
    heard();
    announcer->sayActiveSession();
    EXPECT_EQ(heard(), Said{"Short Break, 05:00 remaining"});
}

// A change that a failed save rolls back says nothing: the session is as it was.
TEST_F(SessionAnnouncements, AChangeRolledBackByAFailedSaveIsNotSaid) {
    auto& c = start();
    c.startFocus();
    heard();
    writesFail = true;
    c.togglePause();
    c.cancelSession();
    ASSERT_TRUE(c.activeSession().get());
    EXPECT_EQ(heard(), Said{});
    writesFail = false;
    c.cancelSession();
    EXPECT_EQ(heard(), Said{"Focus ended early"});
    // Nor is a start that could not be saved.
    writesFail = true;
    c.startFocus();
    ASSERT_FALSE(c.activeSession().get());
    EXPECT_EQ(heard(), Said{});
}

} // namespace
} // namespace orvane
