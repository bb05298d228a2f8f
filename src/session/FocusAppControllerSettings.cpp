// The user's settings outside a running session: timer settings and their reset, the next focus's
// minutes, intention and species, the weekly reminders, the wallpaper settings, the first focus of
// onboarding and the display choice.

#include "session/FocusAppController.h"

#include "model/session/FocusIntention.h"
#include "persistence/WorldStore.h"
#include "world/theme/ForestTheme.h"

#include <exception>

namespace orvane {

// Applies and stores the user's settings. Most timer changes come through saveTimerSettings(),
// which does nothing during a preset run or when the sanitized values equal the current ones, puts
// new values in use before storing them and keeps them even if that fails. Resetting, the display
// choice and the wallpaper settings work the other way round: they are stored first and published
// only on success. The intention and the reminders are set first and put back when
// savePreferences() fails.
void FocusAppController::saveTimerSettings(const PomodoroSettings& requested) {
    if (activeTimerPresetRun_.get()) return;
    PomodoroSettings sanitized = requested.sanitized();
    if (sanitized == settings_.get()) return;
    settings_.set(sanitized);

    if (const auto& countdown = autoStartCountdown_.get()) {
        // The countdown ends only if automatic start was turned off for the kind it leads to.
        // Turning off autoStartFocus leaves a countdown to a break running.
        bool focusIntent = countdown->intent.intentCase == FocusAutoStartIntent::Case::focus;
        if ((focusIntent && !sanitized.autoStartFocus) || (!focusIntent && !sanitized.autoStartBreak))
            cancelCountdownShowingReady();
    }
    // Done before the write, because the new settings are in use whether or not it succeeds.
    if (!sanitized.nagAlarmEnabled) stopNagAlarm();
    try {
        store_.savePomodoroSettings(sanitized);
    } catch (const std::exception& error) {
        // The new settings stay in use for this run of the program.
        setPersistenceErrorMessage(saveFailure("ORVANE could not save timer settings.", error));
        return;
    }
    setPersistenceErrorMessage(std::nullopt);
}

// Keeps the chosen species and resets everything else. The defaults are stored before they are
// published, so a failure leaves the countdown and the nag alarm running under the old settings.
bool FocusAppController::resetTimerSettings() {
    if (!isIdle()) return false;
    PomodoroSettings defaults;
    defaults.selectedTreeSpeciesID = settings_.get().selectedTreeSpeciesID;
    try {
        store_.savePomodoroSettings(defaults);
    } catch (const std::exception& error) {
        setPersistenceErrorMessage(saveFailure("ORVANE could not reset timer settings. Your previous settings are still in use.", error));
        return false;
    }
    settings_.set(defaults);
    cancelCountdownShowingReady();
    stopNagAlarm();
    setPersistenceErrorMessage(std::nullopt);
    return true;
}

// The number is not checked here; it passes through sanitized() on its way into the settings.
void FocusAppController::setFocusMinutes(std::int64_t minutes) {
    if (!isIdle()) return;
    PomodoroSettings changed = settings_.get();
    changed.focusMinutes = minutes;
    saveTimerSettings(changed);
}

void FocusAppController::setFocusIntention(const std::string& text) {
    if (!isIdle()) return;
    // Cut before it is compared, so text that differs only beyond the first 120 is no change and
    // saves nothing.
    std::string draft = stringPrefix(text, 120);
    if (draft == focusIntentionDraft_.get()) return;
    std::string previous = focusIntentionDraft_.get();
    focusIntentionDraft_.set(draft);
    if (!savePreferences()) focusIntentionDraft_.set(previous);
}

// Blocked only by a preset run, not by isIdle() as the minutes are.
void FocusAppController::selectTreeSpecies(const std::string& speciesID) {
    if (activeTimerPresetRun_.get()) return;
    PomodoroSettings changed = settings_.get();
    changed.selectedTreeSpeciesID = speciesID;
    saveTimerSettings(changed);
}

void FocusAppController::saveFocusReminderSettings(bool isEnabled, std::int64_t hour, std::int64_t minute,
                                                   const std::set<std::int64_t>& weekdays) {
    FocusReminderSettings updated = FocusReminderSettings::make(isEnabled, hour, minute, weekdays);
    // Compared with the old settings before they are replaced: permission is asked for only when
    // reminders go from off to on, not when the time of enabled ones changes.
    bool asksPermission = isEnabled && !focusReminderSettings_.get().isEnabled;
    FocusReminderSettings previous = focusReminderSettings_.get();
    focusReminderSettings_.set(updated);
    // The scheduler hears of the new settings only once they are saved, so after a failure it
    // still matches the ones put back.
    if (savePreferences()) reminderScheduler_->update(updated, asksPermission);
    else focusReminderSettings_.set(previous);
}

void FocusAppController::startFirstFocus(std::int64_t minutes, const std::string& intention) {
    // Comes before the start, since setFocusIntention() ignores calls that are not idle.
    setFocusIntention(intention);
    // Compared as minutes: multiplying a caller's count first could overflow.
    if (minutes == 5) {
        startIntroductoryFocus();
        return;
    }
    // The start action uses the selected preset, so it is dropped here to let the given minutes
    // count.
    if (selectedTimerPresetID_.get()) selectTimerPreset(std::nullopt);
    setFocusMinutes(minutes);
    startFocus();
}

bool FocusAppController::saveDisplayChoice(WallpaperDisplayMode mode) {
    WallpaperSettings changed = wallpaperSettings_.get();
    changed.displayMode = mode;
    try {
        store_.saveWallpaperSettings(changed);
    } catch (const std::exception& error) {
        setPersistenceErrorMessage(saveFailure("ORVANE could not save your display choice. Please try again.", error));
        return false;
    }
    // The display setup counts as done only once the choice itself is stored.
    store_.markDisplaySetupCompleted();
    wallpaperSettings_.set(std::move(changed));
    setPersistenceErrorMessage(std::nullopt);
    return true;
}

bool FocusAppController::saveWallpaperSettings(const WallpaperSettings& settings) {
    // Unchanged settings count as success, without a write and without a new sync of the sound.
    if (settings == wallpaperSettings_.get()) return true;
    try {
        store_.saveWallpaperSettings(settings);
    } catch (const std::exception& error) {
        setPersistenceErrorMessage(saveFailure("ORVANE could not save wallpaper settings.", error));
        return false;
    }
    wallpaperSettings_.set(settings);
    setPersistenceErrorMessage(std::nullopt);
    // The focus sound settings are part of the wallpaper settings, so a stored change has to reach
    // the session's audio too.
    syncSessionAudio();
    return true;
}

} // namespace orvane
