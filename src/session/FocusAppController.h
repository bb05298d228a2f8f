#pragma once

// The heart of the program: the one object that holds the state of the running program (the
// world, the history and statistics, the active session and preset run, the settings, projects
// and presets, the pending break and automatic continuation, and the messages the windows show)
// and owns the collaborators that do the engine's work. It runs on the main run loop without any
// user interface; every window observes its published state and calls its operations.
//
// Every change of the active session or preset run is saved through the store before it is
// final; a failed save rolls the timer back. After every timer change `syncFromTimer` brings the
// session audio, the system Focus, the chime and the published progress in line.

#include "audio/FocusSoundController.h"
#include "audio/SessionAudioCoordinator.h"
#include "audio/SpotifyPlaybackController.h"
#include "audio/YouTubePlaybackController.h"
#include "focusmode/SystemFocusController.h"
#include "model/presets/ActiveTimerPresetRun.h"
#include "model/presets/TimerPreset.h"
#include "model/presets/TimerPresetLaunchDraft.h"
#include "model/projects/FocusProject.h"
#include "model/projects/ProjectDraft.h"
#include "model/projects/ProjectFolderAccessing.h"
#include "model/projects/ProjectFolderStatus.h"
#include "model/registry/WorldRegistry.h"
#include "model/session/FocusSession.h"
#include "model/settings/AppPreferences.h"
#include "model/settings/FocusReminderSettings.h"
#include "model/settings/PomodoroSettings.h"
#include "model/settings/WallpaperSettings.h"
#include "model/world/FocusStats.h"
#include "model/world/WorldState.h"
#include "platform/observe/Published.h"
#include "platform/observe/Signal.h"
#include "platform/observe/Subscription.h"
#include "platform/runloop/FocusIntervalScheduling.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/WriteRetry.h"
#include "session/FocusAutoStartCountdown.h"
#include "session/FocusClockState.h"
#include "session/FocusCompletionFeedback.h"
#include "session/FocusReminderScheduling.h"
#include "session/FocusTimer.h"
#include "session/RepeatSetupResult.h"
#include "stats/SessionRepeatSetup.h"
#include "tasks/TaskProvider.h"
#include "tasks/TaskSyncCoordinator.h"
#include "world/layout/ForestSlice.h"
#include "world/layout/WorldPlacementSlot.h"
#include "world/layout/WorldProgressSummary.h"
#include "world/render/WallpaperCompletionEffect.h"
#include "world/render/WallpaperRenderState.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane::platform {
class FolderChooser;
class ProcessRunning;
} // namespace orvane::platform

namespace orvane {

class AppDiagnostics;
class StoreIndexCheck;
class TimerStartConfiguration;
class WorldStore;

class FocusAppController {
public:
    // What the controller works with besides the store. Every member may be left empty: the timer
    // then reads the clock of `loop`, the feedback does nothing, reminders are not scheduled, the
    // schedulers run on `loop`, and the sound, task and system Focus collaborators are made with
    // their own defaults. A null loop is the main run loop, a null recorder the shared one.
    struct Collaborators {
        std::unique_ptr<FocusTimer> timer;
        std::unique_ptr<FocusCompletionFeedback> feedback;
        std::unique_ptr<FocusReminderScheduling> reminderScheduler;
        std::unique_ptr<ProjectFolderAccessing> folderAccess;
        // Where a controller that makes its own folder service asks the user for folders, and
        // what opens them in the file manager; none: every request is cancelled, and the
        // program's own process runner.
        platform::FolderChooser* folderChooser = nullptr;
        platform::ProcessRunning* fileManager = nullptr;
        const WorldRegistry* worldRegistry = nullptr;
        std::unique_ptr<FocusIntervalScheduling> autoStartScheduler;
        std::unique_ptr<FocusIntervalScheduling> nagScheduler;
        std::unique_ptr<FocusSoundController> focusSound;
        // The sound server the focus noise plays through when the controller makes its own focus
        // sound; none keeps the noise silent without reaching any server.
        platform::sound::AudioSystem* audioSystem = nullptr;
        std::unique_ptr<YouTubePlaybackController> youtube;
        std::unique_ptr<SpotifyPlaybackController> spotify;
        std::unique_ptr<TaskProvider> taskProvider;
        std::unique_ptr<SystemFocusController> systemFocus;
        platform::RunLoop* loop = nullptr;
        AppDiagnostics* diagnostics = nullptr;
    };

    // Loads every record, restores the last session and preset run, adds the built-in presets,
    // refreshes the project folders and reschedules the reminders. Never fails: a store failure
    // ends in a default value and a message in `persistenceErrorMessage`.
    FocusAppController(WorldStore& store, Collaborators collaborators);
    ~FocusAppController();
    FocusAppController(const FocusAppController&) = delete;
    FocusAppController& operator=(const FocusAppController&) = delete;

    // The controller of the running program, over the opened store, with the system's
    // notifications, sounds, reminders and shortcuts; the shortcuts tool and the file manager run
    // through `processes` (null: the program's own process runner), and project folders are
    // chosen with `folders` (null: none can be).
    static std::unique_ptr<FocusAppController> makeDefault(WorldStore& store, platform::ProcessRunning* processes = nullptr,
                                                           platform::FolderChooser* folders = nullptr);

    // ---- Published state. Observe a field, or `objectWillChange` for any change at all.

    const platform::Published<WorldState>& worldState() const { return worldState_; }
    // Every stored session, newest first.
    const platform::Published<std::vector<FocusSession>>& sessionHistory() const { return sessionHistory_; }
    const platform::Published<FocusStats>& stats() const { return stats_; }
    // The running or paused session, as the timer has it.
    const platform::Published<std::optional<FocusSession>>& activeSession() const { return activeSession_; }
    // The timer's progress in sixtieths, so a whole session publishes at most 61 values.
    const platform::Published<double>& timerProgress() const { return timerProgress_; }
    const platform::Published<std::string>& statusText() const { return statusText_; }
    const platform::Published<bool>& isRenderingThrottled() const { return isRenderingThrottled_; }
    const platform::Published<bool>& systemReduceMotionEnabled() const { return systemReduceMotionEnabled_; }
    const platform::Published<PomodoroSettings>& settings() const { return settings_; }
    const platform::Published<WallpaperSettings>& wallpaperSettings() const { return wallpaperSettings_; }
    const platform::Published<std::optional<WallpaperCompletionEffect>>& completionEffect() const { return completionEffect_; }
    // The projects that are not archived, never empty.
    const platform::Published<std::vector<FocusProject>>& projects() const { return projects_; }
    const platform::Published<UUID>& selectedProjectID() const { return selectedProjectID_; }
    const platform::Published<std::string>& activeWorldID() const { return activeWorldID_; }
    const platform::Published<std::optional<SessionKind>>& pendingBreakKind() const { return pendingBreakKind_; }
    const platform::Published<std::optional<FocusAutoStartCountdown>>& autoStartCountdown() const { return autoStartCountdown_; }
    const platform::Published<bool>& isNagAlarmActive() const { return isNagAlarmActive_; }
    const platform::Published<std::string>& focusIntentionDraft() const { return focusIntentionDraft_; }
    const platform::Published<FocusReminderSettings>& focusReminderSettings() const { return focusReminderSettings_; }
    const platform::Published<std::vector<TimerPreset>>& timerPresets() const { return timerPresets_; }
    const platform::Published<std::optional<UUID>>& selectedTimerPresetID() const { return selectedTimerPresetID_; }
    const platform::Published<std::optional<TimerPresetLaunchDraft>>& timerPresetLaunchDraft() const { return timerPresetLaunchDraft_; }
    const platform::Published<std::optional<ActiveTimerPresetRun>>& activeTimerPresetRun() const { return activeTimerPresetRun_; }
    const platform::Published<std::optional<std::string>>& timerPresetErrorMessage() const { return timerPresetErrorMessage_; }
    const platform::Published<std::int64_t>& timerPresetManagementRequest() const { return timerPresetManagementRequest_; }
    const platform::Published<bool>& hasCompletedOnboarding() const { return hasCompletedOnboarding_; }
    const platform::Published<bool>& didCompleteIntroductoryFocus() const { return didCompleteIntroductoryFocus_; }
    const platform::Published<std::optional<std::string>>& resetErrorMessage() const { return resetErrorMessage_; }
    const platform::Published<std::optional<std::string>>& projectErrorMessage() const { return projectErrorMessage_; }
    // Counts the times a linked project folder was found gone or back (deleted, unmounted,
    // restored) when the folders were looked at again: what shows a folder's state observes it.
    const platform::Published<std::int64_t>& projectFolderChanges() const { return projectFolderChanges_; }
    // The banner. After a failed read it always falls back to the store's read-error message.
    const platform::Published<std::optional<std::string>>& persistenceErrorMessage() const { return persistenceErrorMessage_; }
    // What of the desktop's backdrop the program remembered cannot be used, as the sentences the
    // wallpaper settings show (each names the file kept aside); empty when all can.
    const platform::Published<std::vector<std::string>>& desktopBackdropProblems() const { return desktopBackdropProblems_; }

    // Announced after any published field changed, and when the task or system Focus state did.
    platform::Signal<> objectWillChange;
    // The same but for the timer's progress, which moves every sixtieth of a session: what shows
    // no progress observes this instead and is left alone as a focus runs.
    platform::Signal<> stateWillChange;

    // ---- What the windows and the shell set directly.

    // From the system's low-power state and around sleep.
    void setRenderingThrottled(bool throttled) { isRenderingThrottled_.set(throttled); }
    void setSystemReduceMotionEnabled(bool enabled) { systemReduceMotionEnabled_.set(enabled); }
    // From the desktop backdrop, each time it looked at what it remembered.
    void setDesktopBackdropProblems(std::vector<std::string> sentences) { desktopBackdropProblems_.set(std::move(sentences)); }
    // Asks the dashboard to open the preset management.
    void requestTimerPresetManagement() { timerPresetManagementRequest_.set(timerPresetManagementRequest_.get() + 1); }
    // The start configuration's overrides of the selected preset.
    void setTimerPresetLaunchDraft(std::optional<TimerPresetLaunchDraft> draft) { timerPresetLaunchDraft_.set(std::move(draft)); }
    // Follows the store's read-error rule.
    void setPersistenceErrorMessage(std::optional<std::string> message);

    // ---- Collaborators.

    FocusTimer& timer() { return *timer_; }
    const FocusClockState& clock() const { return clock_; }
    FocusSoundController& focusSound() { return *focusSound_; }
    SessionAudioCoordinator& sessionAudio() { return *sessionAudio_; }
    SystemFocusController& systemFocus() { return *systemFocus_; }
    TaskSyncCoordinator& taskSync() { return *taskSync_; }
    FocusCompletionFeedback& feedback() { return *feedback_; }
    WorldStore& store() { return store_; }
    // Chooses, resolves and opens project folders (the project editor's folder chooser).
    ProjectFolderAccessing& folderAccess() { return *folderAccess_; }
    const WorldRegistry& worldRegistry() const { return worldRegistry_; }
    // The one start configuration of the timer surfaces, made on first use.
    TimerStartConfiguration& timerStartConfiguration();

    // ---- Focus session lifecycle.

    // The start command of every surface: the next round of a waiting preset run, the selected
    // preset, or a plain focus session.
    void startFocus();
    // The five-minute first focus of onboarding.
    void startIntroductoryFocus();
    // A plain focus session of `durationSeconds` (none: the settings' focus minutes).
    void beginFocusSession(std::optional<double> durationSeconds, bool completesOnboarding);
    // Saves the timer's active session with its task link; true also when there is none.
    // `notDone` says what a failure leaves undone, where the disk being full is said.
    bool saveCurrentSession(const std::optional<ExternalTaskReference>& task, const char* notDone = nullptr);
    void togglePause();
    // Cancels the active session, or ends the active preset run.
    void cancelSession();
    // The system will sleep: a running focus pauses, a break keeps its wall-clock end.
    void pauseForSleep();
    // The system woke; `wasRunning` when a running, unpaused session was seen at sleep.
    void resumeAfterWake(bool wasRunning);
    // Neither a session nor a preset run is active.
    bool isIdle() const;
    bool shouldPresentDisplaySetup() const;
    // A session, a preset run or an offered break exists: no update may check or install now.
    bool updateBlockingActivityExists() const;

    // ---- Completion and planting.

    void handleTimerCompletion(const FocusSession& session);
    WorldObject makeWorldObject(const FocusSession& session) const;
    SessionKind nextBreakKind(std::int64_t completedFocusSessions) const;

    // ---- Timer synchronisation and the wallpaper.

    void syncFromTimer();
    void syncSessionAudio();
    void saveYouTubeProgress(const YouTubeProgress& progress, const std::string& link);
    WallpaperRenderState wallpaperRenderState() const;
    ForestSlice currentForestSlice() const;
    bool shouldThrottleRendering() const;

    // ---- Timer presets.

    // Adds the built-in presets once. Where the store cannot be written (read-only, a full disk),
    // they are offered all the same from memory and added once it can be.
    void seedDefaultTimerPresets();
    std::optional<TimerPreset> selectedTimerPreset() const;
    void selectTimerPreset(const std::optional<UUID>& presetID);
    // Saves a new or edited preset; true when saved.
    bool createTimerPreset(const TimerPreset& preset);
    void deleteTimerPreset(const UUID& presetID);
    void reorderTimerPresets(const TimerPreset& preset, std::int64_t offset);

    // ---- Preset runs.

    void startTimerPreset();
    void startNextPresetRound();
    void skipPresetBreak();
    void endTimerPreset();
    void handlePresetSessionCompletion(const FocusSession& session);
    // The focus round or break session of `run`, starting at `start`, under the id the run names
    // for its current phase (a new id when it names none).
    FocusSession makePresetRoundSession(const ActiveTimerPresetRun& run, bool isBreak, Date start) const;

    // ---- Breaks, automatic continuation and the repeated alarm.

    void startBreak();
    void skipBreak();
    void cancelAutoStartCountdown();
    void cancelCountdownShowingReady();
    void startAutoStartCountdown(const FocusAutoStartIntent& intent);
    void autoStartCountdownTick();
    void startNagAlarm();
    void nagAlarmTick();
    void stopNagAlarm();
    // Retries a completion whose save failed; true when none is pending afterwards.
    bool resolvePendingCompletion();
    // What could not be saved is tried again: the pending completion, once the store may be
    // written. On its own, soon after a failed completion and then every few seconds, and by the
    // program at quit. True when nothing is left pending.
    bool retryPendingCompletion();
    const std::optional<FocusSession>& pendingCompletionSession() const { return pendingCompletionSession_; }
    std::int64_t nagRepeatsRemaining() const { return nagRepeatsRemaining_; }

    // ---- The interval chime.

    void updateIntervalChime();

    // ---- Settings, onboarding and display choices.

    void saveTimerSettings(const PomodoroSettings& settings);
    bool resetTimerSettings();
    void setFocusMinutes(std::int64_t minutes);
    void setFocusIntention(const std::string& text);
    void selectTreeSpecies(const std::string& speciesID);
    void saveFocusReminderSettings(bool isEnabled, std::int64_t hour, std::int64_t minute,
                                   const std::set<std::int64_t>& weekdays);
    void startFirstFocus(std::int64_t minutes, const std::string& intention);
    bool saveDisplayChoice(WallpaperDisplayMode mode);
    bool saveWallpaperSettings(const WallpaperSettings& settings);

    // ---- Projects and project folders.

    std::optional<FocusProject> project(const UUID& projectID) const;
    // "Unassigned", "Unavailable Project" or the project's name.
    std::string projectName(const std::optional<UUID>& projectID) const;
    FocusProject selectedProject() const;
    void selectProject(const UUID& projectID, bool minutesChosenExplicitly, bool speciesChosenExplicitly);
    // The saved project's id, or none when nothing was saved.
    std::optional<UUID> saveProject(const ProjectDraft& draft);
    void updateProject(const FocusProject& project);
    void archiveProject(const UUID& projectID);
    void reloadProjects(const std::optional<UUID>& preferredProjectID);
    void refreshProjectFolders();
    void openProjectFolder(const UUID& projectID);
    std::optional<ProjectFolderStatus> resolvedProjectFolder(const UUID& projectID);

    // ---- Focus sound sources.

    bool updateFocusSoundSettings(const std::string& outputID, double level);
    bool setYouTubeLink(const std::string& text);
    void applyFocusSoundSource();
    void syncSpotifyPlayback();
    void syncYouTubePlayback();

    // ---- Worlds, repeated setups and the progress reset.

    WorldDefinition activeWorld() const;
    std::optional<WorldProgressSummary> activeWorldProgress() const;
    bool canChangeActiveWorld() const;
    void setActiveWorld(const std::string& worldID);
    bool canResetProgress() const;
    RepeatSetupResult applyRepeatSetup(const SessionRepeatSetup& setup, bool copiesIntention);
    void resetProgress();

    // ---- Preferences and onboarding.

    // `notDone` as for `saveCurrentSession`.
    bool savePreferences(const char* notDone = nullptr);
    // The preferences a session's start saves before the session: a failure is said as the
    // session's, as the person asked for a session, not for preferences.
    bool saveStartingPreferences(const char* notDone = nullptr);
    void completeOnboarding();
    // Said from launch on when the store can be read but nothing can be saved to it, with the
    // store's `writeProblem` between the two.
    static constexpr const char* unsavableStoreMessage = "ORVANE cannot save your progress.";
    static constexpr const char* unsavableStoreConsequence =
        "Focus sessions you complete, their trees and your changes are not saved while this lasts.";
    // How long after the launch the store's indexes are checked, in seconds.
    static constexpr double storeIndexCheckDelay = 5;
    // What a focus completion that could not be saved leaves undone, said with its cause.
    static constexpr const char* treeNotPlanted =
        "Its tree is not planted yet: ORVANE saves the session and plants the tree as soon as it can write there again.";
    // A failed save's own message, and, when its cause is one the person can mend (a full disk, a
    // read-only file system, no permission), that cause and what was left undone.
    std::string saveFailure(const char* message, const std::exception& error, const char* notDone = nullptr) const;

private:
    // Saves the preferences; a failure sets `message` with its cause and what was left undone.
    bool storePreferences(const char* message, const char* notDone);
    // Construction, in its order.
    void loadStoredState();
    std::optional<FocusSession> restoreSavedSession(const std::optional<ActiveTimerPresetRun>& savedRun);
    void repairPresetRun(std::optional<FocusSession>& restored);
    void handRestoredSessionToTimer(const std::optional<FocusSession>& restored);

    // Shared steps.
    AppPreferences preferencesRecord() const;
    void reloadHistoryAndStats();
    // The world, the history and the statistics, each list read once.
    void reloadStoredHistory();
    // Checks the store's indexes against their tables in the background; damaged ones are made
    // again and the lists read through them are read again.
    void startStoreIndexCheck();
    // After a completion that wrote only the rows of these sessions and this object: the world,
    // history and statistics a full reload gives, reading only those rows.
    void refreshAfterCompletion(const std::vector<UUID>& sessionIDs, const UUID& objectID);
    // The trees of the first world, whatever world is active: the focus noise grows with them.
    std::int64_t firstWorldTreeCount() const;
    // The object the store holds for a completed session: `made`, or one an earlier attempt stored.
    WorldObject plantedObject(const FocusSession& session, const WorldObject& made) const;
    WallpaperCompletionEffect plantingEffect(const WorldObject& object, const FocusSession& session) const;
    void reloadSessionTasks();
    void duckFocusSound();
    Date now() const { return timer_->now(); }
    void handleFocusCompletion(const FocusSession& session);
    void handleBreakCompletion(const FocusSession& session);
    // A completion that could not be saved stays pending: the person reads `message` with its
    // cause and what is left undone, once, and the save is tried again until it goes through.
    void failCompletion(const char* message, const std::exception& error, const char* notDone);
    // The same for a preset round; without an error the run does not fit the round, which is not
    // tried again.
    void failPresetTransition(const std::exception* error, const char* notDone);
    // Stages a round's task link, the run and the session, and saves them together. Answers what
    // the person reads when that fails (`message` with its cause), or none once saved.
    std::optional<std::string> storeRoundStart(const ActiveTimerPresetRun& run, const FocusSession& session, const char* message);
    void putRoundOnTimer(const ActiveTimerPresetRun& run, const FocusSession& session);
    void applyProjectSpecies(PomodoroSettings& settings, const FocusProject& project, const FocusProject& previous) const;
    bool isFocusSessionActive() const;

    WorldStore& store_;
    platform::RunLoop& loop_;
    AppDiagnostics& diagnostics_;

    platform::Published<WorldState> worldState_;
    // `firstWorldTreeCount` for the world of one revision.
    struct TreeCount {
        std::uint64_t revision = 0;
        std::int64_t count = 0;
    };
    mutable TreeCount firstWorldTrees_;
    // The forest the wallpaper shows and the slot its preview tree takes, for the world and the
    // session they were worked out from: the wallpaper asks for them at every tick of a focus,
    // and they change only with the world, its choice, or the session.
    struct WallpaperForest {
        std::uint64_t worldRevision = 0;
        std::uint64_t worldIDRevision = 0;
        ForestSlice slice;
        std::optional<platform::UUID> placementSeed;
        WorldPlacementSlot placement;
    };
    mutable WallpaperForest wallpaperForest_;
    const WallpaperForest& wallpaperForest() const;
    platform::Published<std::vector<FocusSession>> sessionHistory_;
    platform::Published<FocusStats> stats_;
    platform::Published<std::optional<FocusSession>> activeSession_;
    platform::Published<double> timerProgress_{0};
    platform::Published<std::string> statusText_{"Ready to focus"};
    platform::Published<bool> isRenderingThrottled_{false};
    platform::Published<bool> systemReduceMotionEnabled_{false};
    platform::Published<PomodoroSettings> settings_;
    platform::Published<WallpaperSettings> wallpaperSettings_;
    platform::Published<std::optional<WallpaperCompletionEffect>> completionEffect_;
    platform::Published<std::vector<FocusProject>> projects_;
    platform::Published<UUID> selectedProjectID_;
    platform::Published<std::string> activeWorldID_;
    platform::Published<std::optional<SessionKind>> pendingBreakKind_;
    platform::Published<std::optional<FocusAutoStartCountdown>> autoStartCountdown_;
    platform::Published<bool> isNagAlarmActive_{false};
    platform::Published<std::string> focusIntentionDraft_;
    platform::Published<FocusReminderSettings> focusReminderSettings_;
    platform::Published<std::vector<TimerPreset>> timerPresets_;
    platform::Published<std::optional<UUID>> selectedTimerPresetID_;
    platform::Published<std::optional<TimerPresetLaunchDraft>> timerPresetLaunchDraft_;
    platform::Published<std::optional<ActiveTimerPresetRun>> activeTimerPresetRun_;
    platform::Published<std::optional<std::string>> timerPresetErrorMessage_;
    platform::Published<std::int64_t> timerPresetManagementRequest_{0};
    platform::Published<bool> hasCompletedOnboarding_{false};
    platform::Published<bool> didCompleteIntroductoryFocus_{false};
    platform::Published<std::optional<std::string>> resetErrorMessage_;
    platform::Published<std::optional<std::string>> projectErrorMessage_;
    platform::Published<std::optional<std::string>> persistenceErrorMessage_;
    platform::Published<std::vector<std::string>> desktopBackdropProblems_;
    platform::Published<std::int64_t> projectFolderChanges_{0};
    // The projects whose linked folder could not be reached at the last look.
    std::set<UUID> unreachableFolders_;

    std::unique_ptr<FocusTimer> timer_;
    std::unique_ptr<FocusSoundController> focusSound_;
    std::unique_ptr<SessionAudioCoordinator> sessionAudio_;
    std::unique_ptr<SystemFocusController> systemFocus_;
    std::unique_ptr<TaskSyncCoordinator> taskSync_;
    platform::Subscription systemFocusObservation_;
    FocusClockState clock_;
    std::unique_ptr<FocusCompletionFeedback> feedback_;
    std::unique_ptr<FocusReminderScheduling> reminderScheduler_;
    std::unique_ptr<FocusIntervalScheduling> autoStartScheduler_;
    std::unique_ptr<FocusIntervalScheduling> nagScheduler_;
    std::optional<UUID> chimeSessionID_;
    std::int64_t lastChimeIndex_ = 0;
    std::int64_t nagRepeatsRemaining_ = 0;
    std::unique_ptr<ProjectFolderAccessing> folderAccess_;
    const WorldRegistry& worldRegistry_;
    std::vector<FocusProject> projectCatalog_;
    std::optional<FocusSession> pendingCompletionSession_;
    // What the person reads while that completion waits: no other save's success clears it.
    std::optional<std::string> pendingCompletionMessage_;
    std::unique_ptr<platform::WriteRetry> completionRetry_;
    std::int64_t timerPresetSeedVersion_ = 0;
    std::unique_ptr<platform::WriteRetry> presetSeedRetry_;
    // The message of built-in presets that could not be added, while it is the one shown.
    std::optional<std::string> presetSeedFailure_;
    bool isRecoveringTimerPreset_ = false;
    // Whether the last preset-round completion was saved; a recovery reports only what it saved.
    bool lastPresetTransitionSucceeded_ = false;
    std::unique_ptr<TimerStartConfiguration> timerStartConfiguration_;
    std::vector<platform::Subscription> announcements_;
    // The store's indexes are checked once the launch is over (see `startStoreIndexCheck`).
    platform::Timer storeIndexCheckStart_;
    std::unique_ptr<StoreIndexCheck> storeIndexCheck_;
    // Held weakly by work posted to the run loop, which does nothing once the controller is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace orvane
