/*
 * Checks what a controller makes of the store it finds at launch: an empty one, a session that was
 * paused, still running or already over, preferences out of range, and reads that fail. Most cases
 * launch once, change state through the controller or write to the store directly, then relaunch
 * with a number of seconds spent closed. Time moves only as the test advances it, so remaining
 * times and end dates can be compared exactly.
 */
#include "ControllerFixture.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Restore = testing::ControllerFixture;

TEST_F(Restore, AnEmptyStoreStartsWithTheDefaults) {
    auto& c = launch();
    EXPECT_TRUE(c.worldState().get().objects.empty());
    EXPECT_TRUE(c.sessionHistory().get().empty());
    EXPECT_EQ(c.stats().get().completedFocusSessions, 0);
    EXPECT_EQ(c.settings().get(), PomodoroSettings{});
    EXPECT_EQ(c.projects().get().size(), 4u);
    EXPECT_EQ(c.selectedProjectID().get(), FocusProject::defaultProjects()[0].id);
    EXPECT_EQ(c.activeWorldID().get(), "tannewyk");
    EXPECT_FALSE(c.activeTimerPresetRun().get());
    EXPECT_FALSE(c.hasCompletedOnboarding().get());
    EXPECT_EQ(c.statusText().get(), "Ready to focus");
    EXPECT_FALSE(c.persistenceErrorMessage().get());
    ASSERT_EQ(reminderCalls.size(), 1u);
    EXPECT_FALSE(reminderCalls[0].requestAuthorization);

    // A change of the task or system Focus state is a change of the controller for its views.
    int announcements = 0;
    auto watch = c.objectWillChange.connect([&] { ++announcements; });
    c.taskSync().onChange();
    c.systemFocus().objectWillChange.emit();
    EXPECT_EQ(announcements, 2);
}

TEST_F(Restore, ConnectedTaskListsAreRefreshedOnceAfterLaunch) {
    openStore();
    TaskIntegrationState connected;
    connected.isConnected = true;
    store->saveTaskIntegrationState(connected);
    launch();
    // Not waited for: the refresh starts on the loop's next turn.
    EXPECT_EQ(taskSource->listFetches, 0);
    engine.loop.runUntilIdle();
    EXPECT_EQ(taskSource->listFetches, 1);
    EXPECT_TRUE(c().taskSync().isBusy.get());
}

TEST_F(Restore, WorkPostedByAControllerThatIsGoneDoesNothing) {
    launch();
    controller.reset();
    // Launching leaves work queued on the loop, and here it runs after its controller has been
    // destroyed. Getting past this line without a crash is the whole check.
    engine.loop.runUntilIdle();
    SUCCEED();
}

TEST_F(Restore, APausedSessionComesBackPausedWithItsRemainingTime) {
    launch().startFocus();
    engine.loop.advance(600);
    c().togglePause();

    // Of the 1500 planned seconds 600 have run, which leaves 900. The two days closed take nothing
    // off, because a paused session has no running end date to fall behind.
    auto& c = relaunch(2 * 86400);
    ASSERT_TRUE(c.activeSession().get());
    EXPECT_EQ(active().status, SessionStatus::paused);
    EXPECT_EQ(c.statusText().get(), "Session paused");
    EXPECT_DOUBLE_EQ(c.timer().remainingSeconds(), 900);
    EXPECT_EQ(c.clock().remainingWholeSeconds.get(), 900);
    EXPECT_FALSE(c.timer().hasTicker());
}

TEST_F(Restore, ASessionThatEndedWhileClosedCompletesAtItsExpectedEnd) {
    launch().startFocus();
    // Noted while the session is still active; after the relaunch there is none left to ask.
    Date end = *active().expectedEndDate();
    engine.loop.advance(100);

    // The 100 seconds run and the 7200 closed go well past the 1500 planned. Tree and history are
    // dated at the expected end and the duration is the full 1500, not the 7300 that really
    // passed.
    auto& c = relaunch(2 * 3600);
    EXPECT_FALSE(c.activeSession().get());
    ASSERT_EQ(c.worldState().get().objects.size(), 1u);
    EXPECT_EQ(c.worldState().get().objects[0].createdAt, end);
    EXPECT_EQ(c.sessionHistory().get()[0].endedAt, end);
    EXPECT_DOUBLE_EQ(c.sessionHistory().get()[0].actualDurationSeconds, 1500);
    ASSERT_EQ(feedback->deliveries.size(), 1u);
    EXPECT_EQ(feedback->deliveries[0].copy.notificationTitle, "Focus complete");
    EXPECT_EQ(c.pendingBreakKind().get(), SessionKind::shortBreak);
}

TEST_F(Restore, ARunningSessionContinuesShorterByTheTimeClosed) {
    launch().startFocus();
    engine.loop.advance(100);
    // 100 seconds run and 400 closed leave 1000 of 1500.
    auto& c = relaunch(400);
    ASSERT_TRUE(c.activeSession().get());
    EXPECT_EQ(c.statusText().get(), "Focus in progress");
    EXPECT_DOUBLE_EQ(c.timer().remainingSeconds(), 1000);
    EXPECT_TRUE(c.timer().hasTicker());
}

TEST_F(Restore, OfTwoRunningSessionsOnlyTheLatestComesBackAndTheHistoryShowsTheOtherClosed) {
    launch().startFocus();
    UUID older = active().id;
    engine.loop.advance(60);
    // Written straight to the store, behind the controller that already has a session open. It is
    // dated 60 seconds after the first one, which makes it the latest.
    FocusSession stray = testing::runningSession(engine.now(), 1500);
    storeSession(stray);

    auto& c = relaunch(10);
    ASSERT_TRUE(c.activeSession().get());
    EXPECT_EQ(active().id, stray.id);
    ASSERT_EQ(c.sessionHistory().get().size(), 2u);
    for (const auto& s : c.sessionHistory().get()) {
        if (s.id == older) {
            EXPECT_EQ(s.status, SessionStatus::cancelled);
        }
    }
}

TEST_F(Restore, ARestoredFocusSelectsItsProjectAndClearsThePendingBreak) {
    auto& c0 = launch();
    c0.setFocusMinutes(1);
    c0.startFocus();
    finishActiveSession();
    ASSERT_TRUE(c0.pendingBreakKind().get());
    FocusSession open = testing::runningSession(engine.now(), 1500);
    // The third project differs from the first, which a fresh launch selects, so the selection can
    // only have come from the restored session.
    open.projectId = FocusProject::defaultProjects()[2].id;
    storeSession(open);

    auto& c = relaunch(5);
    EXPECT_EQ(c.selectedProjectID().get(), FocusProject::defaultProjects()[2].id);
    EXPECT_FALSE(c.pendingBreakKind().get());
}

TEST_F(Restore, StoredReminderSettingsAreBroughtIntoRange) {
    launch();
    AppPreferences preferences = store->loadAppPreferences();
    // The two numbers move to their nearest bound, 30 to 23 and -5 to 0, while set members out of
    // range are dropped: of {0, 3, 9} only 3 is left. The reminders must be given these cleaned
    // values too.
    preferences.focusReminderSettings = FocusReminderSettings{true, 30, -5, {0, 3, 9}};
    store->saveAppPreferences(preferences);
    auto& c = relaunch();
    EXPECT_EQ(c.focusReminderSettings().get(), (FocusReminderSettings{true, 23, 0, {3}}));
    EXPECT_EQ(reminderCalls.back().settings, c.focusReminderSettings().get());
}

TEST_F(Restore, TheReadErrorBannerCannotBeCleared) {
    openStore();
    readFailures = 1;   // the first read of the controller fails
    auto& c = launch();
    const auto readError = std::string(WorldStore::readFailureMessage);
    EXPECT_EQ(c.persistenceErrorMessage().get(), readError);
    // Clearing removes only a message laid over the banner. With none there, the read error stays.
    c.setPersistenceErrorMessage(std::nullopt);
    EXPECT_EQ(c.persistenceErrorMessage().get(), readError);
    // Every save now fails with its own message, and the next success puts the banner back.
    EXPECT_FALSE(c.savePreferences());
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save app preferences.");
    c.setPersistenceErrorMessage(std::nullopt);
    EXPECT_EQ(c.persistenceErrorMessage().get(), readError);
    // A start is refused as well while the read error stands, so no session is left active.
    c.startFocus();
    EXPECT_FALSE(c.activeSession().get());
}

TEST_F(Restore, AnUnreadableStoreRestoresNothingAndTheReadErrorWins) {
    launch().startFocus();
    // One failure would hit only the first read, as in the test above; 1000 is meant to outlast
    // all reads of the new controller.
    auto& c = relaunch(10, [this] { readFailures = 1000; });
    EXPECT_FALSE(c.activeSession().get());
    EXPECT_EQ(c.persistenceErrorMessage().get(), std::string(WorldStore::readFailureMessage));
}

} // namespace
} // namespace orvane
