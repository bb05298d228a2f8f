/*
 * Checks how the controller takes changes of its timer settings, reminders, preferences and
 * onboarding: which values are brought into range, which changes are refused while a session runs,
 * and what remains in use when a save fails. Setting writesFail makes store writes fail until it
 * is cleared, so an error message also proves that a write was tried, and its absence that none
 * was. A relaunch or a direct load from the store shows what was really written.
 */
#include "ControllerFixture.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Settings = testing::ControllerFixture;

TEST_F(Settings, TimerSettingsAreSanitisedAndEqualOnesWriteNothing) {
    auto& c = launch();
    PomodoroSettings settings = c.settings().get();
    // 500 minutes are cut to the upper limit of 180, but an interval of 7 falls to 0 and is not
    // moved to a neighbouring value.
    settings.focusMinutes = 500;
    settings.chimeIntervalMinutes = 7;
    c.saveTimerSettings(settings);
    EXPECT_EQ(c.settings().get().focusMinutes, 180);
    EXPECT_EQ(c.settings().get().chimeIntervalMinutes, 0);
    EXPECT_EQ(store->loadPomodoroSettings().focusMinutes, 180);

    writesFail = true;
    c.saveTimerSettings(settings);   // the same after sanitising: nothing to write, nothing to fail
    EXPECT_FALSE(c.persistenceErrorMessage().get());
}

TEST_F(Settings, EachOperationRefusesKeepsOrRevertsAsItShould) {
    auto& c = launch();
    writesFail = true;

    PomodoroSettings changed = c.settings().get();
    changed.shortBreakMinutes = 7;
    // The new value stays in memory although the store still has the old one, so the two differ
    // until a later save succeeds. The other operations below go back to what they had.
    c.saveTimerSettings(changed);
    EXPECT_EQ(c.settings().get().shortBreakMinutes, 7);   // kept in use
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save timer settings.");

    EXPECT_FALSE(c.resetTimerSettings());
    EXPECT_EQ(c.settings().get().shortBreakMinutes, 7);   // the old settings stay
    EXPECT_EQ(c.persistenceErrorMessage().get(),
              "ORVANE could not reset timer settings. Your previous settings are still in use.");

    c.setFocusIntention("Draft");
    EXPECT_EQ(c.focusIntentionDraft().get(), "");          // put back

    c.saveFocusReminderSettings(true, 7, 30, {2});
    EXPECT_FALSE(c.focusReminderSettings().get().isEnabled);   // put back
    EXPECT_EQ(reminderCalls.size(), 1u);                       // the launch's only

    WallpaperSettings wallpaper = c.wallpaperSettings().get();
    wallpaper.reduceMotion = true;
    EXPECT_FALSE(c.saveWallpaperSettings(wallpaper));
    EXPECT_FALSE(c.wallpaperSettings().get().reduceMotion);
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save wallpaper settings.");

    // The display choice and the mark that setup is completed go together: the failed save leaves
    // both as they were, the repeated one sets both and also clears the old message.
    EXPECT_FALSE(c.saveDisplayChoice(WallpaperDisplayMode::allScreens));
    EXPECT_EQ(c.wallpaperSettings().get().displayMode, WallpaperDisplayMode::mainScreen);
    EXPECT_FALSE(store->isDisplaySetupCompleted());
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save your display choice. Please try again.");

    writesFail = false;
    EXPECT_TRUE(c.saveDisplayChoice(WallpaperDisplayMode::allScreens));
    EXPECT_TRUE(store->isDisplaySetupCompleted());
    EXPECT_FALSE(c.persistenceErrorMessage().get());
}

TEST_F(Settings, BusyGuards) {
    auto& c = launch();
    c.startFocus();
    PomodoroSettings changed = c.settings().get();
    changed.longBreakMinutes = 20;
    c.saveTimerSettings(changed);   // a plain session may run
    EXPECT_EQ(c.settings().get().longBreakMinutes, 20);
    // Unlike the plain save above, a reset and a new focus length are refused during any session,
    // so the minutes stay at 25.
    EXPECT_FALSE(c.resetTimerSettings());
    c.setFocusMinutes(40);
    EXPECT_EQ(c.settings().get().focusMinutes, 25);
    c.cancelSession();

    c.selectTimerPreset(c.timerPresets().get()[0].id);
    c.startFocus();
    // The 20 saved earlier must survive. During a preset run both the plain save and the choice of
    // a species are refused, and the species stays at "oak".
    changed.longBreakMinutes = 30;
    c.saveTimerSettings(changed);   // a preset run blocks
    c.selectTreeSpecies("birch");
    EXPECT_EQ(c.settings().get().longBreakMinutes, 20);
    EXPECT_EQ(c.settings().get().selectedTreeSpeciesID, "oak");
}

TEST_F(Settings, ResettingKeepsTheSpeciesAndStopsCountdownAndAlarm) {
    auto& c = launch();
    PomodoroSettings changed = c.settings().get();
    changed.selectedTreeSpeciesID = "birch";
    changed.focusMinutes = 1;
    changed.autoStartBreak = true;
    c.saveTimerSettings(changed);
    c.startFocus();
    // With autoStartBreak on, the finished focus leaves a countdown to the break. The reset must
    // stop that countdown but leave the break pending, which is why the status falls back to
    // "Short Break ready".
    finishActiveSession();
    ASSERT_TRUE(c.autoStartCountdown().get());
    ASSERT_TRUE(c.resetTimerSettings());
    EXPECT_EQ(c.settings().get().focusMinutes, 25);
    EXPECT_EQ(c.settings().get().selectedTreeSpeciesID, "birch");
    EXPECT_FALSE(c.autoStartCountdown().get());
    EXPECT_EQ(c.statusText().get(), "Short Break ready");
}

TEST_F(Settings, SwitchingAContinuationOffStopsItAtOnce) {
    auto& c = launch();
    PomodoroSettings changed = c.settings().get();
    changed.focusMinutes = 1;
    changed.autoStartBreak = true;
    c.saveTimerSettings(changed);
    c.startFocus();
    finishActiveSession();

    changed.autoStartFocus = false;   // not the countdown's intent: it keeps running
    changed.chimeIntervalMinutes = 5;
    c.saveTimerSettings(changed);
    EXPECT_TRUE(c.autoStartCountdown().get());
    // The countdown leads into a break, so this is the switch that governs it. Only the automatic
    // start is dropped; the break can still be started by hand.
    changed.autoStartBreak = false;
    c.saveTimerSettings(changed);
    EXPECT_FALSE(c.autoStartCountdown().get());
    EXPECT_EQ(c.statusText().get(), "Short Break ready");

    changed.nagAlarmEnabled = true;
    c.saveTimerSettings(changed);
    c.startNagAlarm();
    ASSERT_TRUE(c.isNagAlarmActive().get());
    changed.nagAlarmEnabled = false;
    c.saveTimerSettings(changed);
    EXPECT_FALSE(c.isNagAlarmActive().get());
    // Two minutes give an alarm timer left behind the time to ring. The count of 0 shows that none
    // did.
    engine.loop.advance(120);
    EXPECT_EQ(feedback->nagCount, 0);
}

TEST_F(Settings, IntentionAndReminderValuesAreBroughtIntoRange) {
    auto& c = launch();
    c.setFocusIntention(" " + std::string(149, 'a'));
    // The 150 characters are cut to 120 with the leading space counted and kept, which leaves the
    // space and 119 letters.
    EXPECT_EQ(c.focusIntentionDraft().get(), " " + std::string(119, 'a'));

    // 25 becomes 23, 61 becomes 59, and of {0, 2, 8} only 2 is kept. Call 0 was made by the
    // launch, so calls 1 and 2 belong to the two saves.
    c.saveFocusReminderSettings(true, 25, 61, {0, 2, 8});
    EXPECT_EQ(c.focusReminderSettings().get(), (FocusReminderSettings{true, 23, 59, {2}}));
    ASSERT_EQ(reminderCalls.size(), 2u);
    EXPECT_TRUE(reminderCalls[1].requestAuthorization);   // switched on from off
    c.saveFocusReminderSettings(true, 8, 0, {2, 3});
    EXPECT_FALSE(reminderCalls[2].requestAuthorization);   // re-saved while on
    EXPECT_EQ(relaunch().focusReminderSettings().get(), (FocusReminderSettings{true, 8, 0, {2, 3}}));
}

TEST_F(Settings, TheFirstFocusOfOnboarding) {
    auto& c = launch();
    // Before onboarding is completed the length applies to this one session, 5 * 60 = 300 seconds,
    // and the stored 25 minutes stay.
    c.startFirstFocus(5, "Settle in");
    ASSERT_TRUE(c.activeSession().get());
    EXPECT_DOUBLE_EQ(active().plannedDurationSeconds, 300);
    EXPECT_EQ(active().focusIntention, "Settle in");
    EXPECT_EQ(c.settings().get().focusMinutes, 25);
    EXPECT_FALSE(c.hasCompletedOnboarding().get());   // completed when this focus completes
    finishActiveSession();
    EXPECT_TRUE(c.hasCompletedOnboarding().get());
    EXPECT_TRUE(c.didCompleteIntroductoryFocus().get());

    c.skipBreak();
    c.selectTimerPreset(c.timerPresets().get()[0].id);
    // Once onboarding is completed the same call stores the length and drops the selected preset,
    // so a plain session of 40 * 60 = 2400 seconds starts and no preset run.
    c.startFirstFocus(40, "");
    EXPECT_FALSE(c.selectedTimerPresetID().get());
    EXPECT_EQ(c.settings().get().focusMinutes, 40);
    EXPECT_DOUBLE_EQ(active().plannedDurationSeconds, 2400);
    EXPECT_FALSE(c.activeTimerPresetRun().get());

    c.cancelSession();
    // The limit of 180 must be applied before minutes become seconds: the largest 64-bit value
    // times 60 would overflow, which is undefined for signed integers.
    c.startFirstFocus(std::numeric_limits<std::int64_t>::max(), "");   // clamped, never multiplied
    EXPECT_DOUBLE_EQ(active().plannedDurationSeconds, 180 * 60);
}

TEST_F(Settings, PreferencesAlwaysWriteTheCurrentVersions) {
    auto& c = launch();
    AppPreferences odd = store->loadAppPreferences();
    odd.forestProgressVersion = 7;
    odd.developmentOneMinuteSessionsEnabled = true;
    // Stored behind the running controller. Its next save must write 1 and false over these values
    // and not carry them along.
    store->saveAppPreferences(odd);
    ASSERT_TRUE(c.savePreferences());
    EXPECT_EQ(store->loadAppPreferences().forestProgressVersion, 1);
    EXPECT_FALSE(store->loadAppPreferences().developmentOneMinuteSessionsEnabled);
}

TEST_F(Settings, OnboardingCompletesOnceEvenWhenItsSaveFails) {
    auto& c = launch();
    writesFail = true;
    c.completeOnboarding();
    EXPECT_TRUE(c.hasCompletedOnboarding().get());
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save onboarding progress.");
    c.setPersistenceErrorMessage(std::nullopt);
    // Writes still fail here, so a second attempt to save would bring the message back. None
    // appears, because the step already counts as completed in memory; the store was not told, and
    // the relaunch below starts with it open again.
    c.completeOnboarding();
    EXPECT_FALSE(c.persistenceErrorMessage().get());
    writesFail = false;
    EXPECT_FALSE(relaunch().hasCompletedOnboarding().get());
}

} // namespace
} // namespace orvane
