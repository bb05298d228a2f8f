// Construction of the controller: reading the store, restoring the last session and preset run,
// and the preferences record every selection ends in.

#include "session/FocusAppController.h"

#include "diagnostics/AppDiagnostics.h"
#include "persistence/StoreIndexCheck.h"
#include "persistence/WorldStore.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/foundation/Text.h"
#include "platform/system/FolderAccessScope.h"
#include "platform/system/FolderChooser.h"
#include "session/NoopFocusCompletionFeedback.h"
#include "session/NoopFocusReminderScheduler.h"
#include "session/SessionDurations.h"
#include "session/SessionKindTitle.h"
#include "session/SystemFocusIntervalScheduler.h"
#include "session/SystemProjectFolderAccess.h"
#include "session/TimerStartConfiguration.h"

#include <exception>

namespace orvane {

namespace {
constexpr const char* workProjectID = "11111111-1111-1111-1111-111111111111";

// The folder service of a controller made without one: the chooser and file manager it was
// given, else none (every choice cancelled) and the program's own process runner; plain folder
// access.
std::unique_ptr<ProjectFolderAccessing> defaultFolderAccess(platform::RunLoop& loop, platform::FolderChooser* chooser,
                                                            platform::ProcessRunning* fileManager) {
    static platform::NoopFolderChooser noChooser;
    static platform::SystemProcessRunner processes;
    static platform::SystemFolderAccessScope scope;
    return std::make_unique<SystemProjectFolderAccess>(chooser ? *chooser : noChooser, fileManager ? *fileManager : processes, scope, loop);
}

// A field's change announces itself to `any`, and to `state` too unless none is given.
template <class T> void announce(std::vector<platform::Subscription>& into, const platform::Published<T>& field, platform::Signal<>& any,
                                 platform::Signal<>* state) {
    into.push_back(field.observe([&any, state](const T&) {
        if (state) state->emit();
        any.emit();
    }));
}
} // namespace

FocusAppController::FocusAppController(WorldStore& store, Collaborators c)
    : store_(store),
      loop_(c.loop ? *c.loop : platform::RunLoop::main()),
      diagnostics_(c.diagnostics ? *c.diagnostics : AppDiagnostics::shared()),
      worldRegistry_(c.worldRegistry ? *c.worldRegistry : WorldRegistry::shared()),
      completionRetry_(std::make_unique<platform::WriteRetry>(loop_, [this] { return retryPendingCompletion(); })),
      presetSeedRetry_(std::make_unique<platform::WriteRetry>(loop_, [this] {
          // A store that would refuse the write again is not asked, as for a completion.
          if (store_.mayWrite()) seedDefaultTimerPresets();
          return timerPresetSeedVersion_ > 0;
      })) {
    announce(announcements_, worldState_, objectWillChange, &stateWillChange);
    announce(announcements_, sessionHistory_, objectWillChange, &stateWillChange);
    announce(announcements_, stats_, objectWillChange, &stateWillChange);
    announce(announcements_, activeSession_, objectWillChange, &stateWillChange);
    announce(announcements_, timerProgress_, objectWillChange, nullptr);
    announce(announcements_, statusText_, objectWillChange, &stateWillChange);
    announce(announcements_, isRenderingThrottled_, objectWillChange, &stateWillChange);
    announce(announcements_, systemReduceMotionEnabled_, objectWillChange, &stateWillChange);
    announce(announcements_, settings_, objectWillChange, &stateWillChange);
    announce(announcements_, wallpaperSettings_, objectWillChange, &stateWillChange);
    announce(announcements_, completionEffect_, objectWillChange, &stateWillChange);
    announce(announcements_, projects_, objectWillChange, &stateWillChange);
    announce(announcements_, selectedProjectID_, objectWillChange, &stateWillChange);
    announce(announcements_, activeWorldID_, objectWillChange, &stateWillChange);
    announce(announcements_, pendingBreakKind_, objectWillChange, &stateWillChange);
    announce(announcements_, autoStartCountdown_, objectWillChange, &stateWillChange);
    announce(announcements_, isNagAlarmActive_, objectWillChange, &stateWillChange);
    announce(announcements_, focusIntentionDraft_, objectWillChange, &stateWillChange);
    announce(announcements_, focusReminderSettings_, objectWillChange, &stateWillChange);
    announce(announcements_, timerPresets_, objectWillChange, &stateWillChange);
    announce(announcements_, selectedTimerPresetID_, objectWillChange, &stateWillChange);
    announce(announcements_, timerPresetLaunchDraft_, objectWillChange, &stateWillChange);
    announce(announcements_, activeTimerPresetRun_, objectWillChange, &stateWillChange);
    announce(announcements_, timerPresetErrorMessage_, objectWillChange, &stateWillChange);
    announce(announcements_, timerPresetManagementRequest_, objectWillChange, &stateWillChange);
    announce(announcements_, hasCompletedOnboarding_, objectWillChange, &stateWillChange);
    announce(announcements_, didCompleteIntroductoryFocus_, objectWillChange, &stateWillChange);
    announce(announcements_, resetErrorMessage_, objectWillChange, &stateWillChange);
    announce(announcements_, projectErrorMessage_, objectWillChange, &stateWillChange);
    announce(announcements_, persistenceErrorMessage_, objectWillChange, &stateWillChange);
    announce(announcements_, desktopBackdropProblems_, objectWillChange, &stateWillChange);

    platform::RunLoop* loop = &loop_;
    auto currentDate = [loop] { return loop->clock().now(); };
    timer_ = c.timer ? std::move(c.timer) : std::make_unique<FocusTimer>(currentDate, &loop_, &diagnostics_);
    if (c.focusSound) {
        focusSound_ = std::move(c.focusSound);
    } else {
        FocusSoundController::Collaborators sound;
        sound.loop = &loop_;
        sound.audioSystem = c.audioSystem;
        sound.previewScheduler = std::make_unique<SystemFocusIntervalScheduler>(&loop_);
        focusSound_ = std::make_unique<FocusSoundController>(currentDate, std::move(sound));
    }
    std::unique_ptr<YouTubePlaybackController> youtube = std::move(c.youtube);
    if (!youtube) {
        YouTubePlaybackController::Collaborators player;
        player.loop = &loop_;
        player.previewScheduler = std::make_unique<SystemFocusIntervalScheduler>(&loop_);
        youtube = std::make_unique<YouTubePlaybackController>(currentDate, std::move(player));
    }
    sessionAudio_ = std::make_unique<SessionAudioCoordinator>(*focusSound_, std::move(youtube), std::move(c.spotify), &loop_);
    taskSync_ = std::make_unique<TaskSyncCoordinator>(store_, loop_, std::move(c.taskProvider));
    systemFocus_ = c.systemFocus ? std::move(c.systemFocus) : std::make_unique<SystemFocusController>(nullptr, nullptr, nullptr, 2, &loop_);
    feedback_ = c.feedback ? std::move(c.feedback) : std::make_unique<NoopFocusCompletionFeedback>();
    reminderScheduler_ = c.reminderScheduler ? std::move(c.reminderScheduler) : std::make_unique<NoopFocusReminderScheduler>();
    autoStartScheduler_ = c.autoStartScheduler ? std::move(c.autoStartScheduler)
                                               : std::make_unique<SystemFocusIntervalScheduler>(&loop_);
    nagScheduler_ = c.nagScheduler ? std::move(c.nagScheduler) : std::make_unique<SystemFocusIntervalScheduler>(&loop_);
    folderAccess_ = c.folderAccess ? std::move(c.folderAccess) : defaultFolderAccess(loop_, c.folderChooser, c.fileManager);

    loadStoredState();
}

void FocusAppController::loadStoredState() {
    settings_.set(store_.loadPomodoroSettings());
    wallpaperSettings_.set(store_.loadWallpaperSettings());

    projectCatalog_ = store_.loadProjects(true);
    if (projectCatalog_.empty()) projectCatalog_ = FocusProject::defaultProjects();
    auto active = store_.loadProjects(false);
    if (active.empty()) active = FocusProject::defaultProjects();
    projects_.set(std::move(active));

    AppPreferences preferences = store_.loadAppPreferences();
    std::optional<ActiveTimerPresetRun> savedRun = store_.loadActiveTimerPresetRun();

    std::optional<FocusSession> restored = restoreSavedSession(savedRun);
    // Read after the restore: the restore closes every other open session, and the history must
    // not show those as still running.
    reloadStoredHistory();

    auto isActiveProject = [this](const UUID& id) {
        for (const auto& p : projects_.get())
            if (p.id == id) return true;
        return false;
    };
    std::optional<UUID> candidate = restored && restored->projectId ? restored->projectId : preferences.selectedProjectID;
    if (candidate && isActiveProject(*candidate)) selectedProjectID_.set(*candidate);
    else if (!projects_.get().empty()) selectedProjectID_.set(projects_.get().front().id);
    else selectedProjectID_.set(UUID::fromString(workProjectID));

    std::string world = restored && restored->kind == SessionKind::focus ? restored->worldID : preferences.activeWorldID;
    const WorldDefinition* definition = worldRegistry_.definition(world);
    activeWorldID_.set(definition && definition->availability == WorldAvailability::available
                           ? world : worldRegistry_.defaultWorldID);

    pendingBreakKind_.set(restored ? std::nullopt : preferences.pendingBreakKind);
    focusIntentionDraft_.set(preferences.focusIntentionDraft);
    focusReminderSettings_.set(preferences.focusReminderSettings.normalized());
    timerPresets_.set(store_.loadTimerPresets());
    std::optional<UUID> selectedPreset;
    for (const auto& preset : timerPresets_.get())
        if (preferences.selectedTimerPresetID && preset.id == *preferences.selectedTimerPresetID) selectedPreset = preset.id;
    selectedTimerPresetID_.set(selectedPreset);
    if (preferences.timerPresetLaunchDraft && selectedPreset && preferences.timerPresetLaunchDraft->presetID == *selectedPreset)
        timerPresetLaunchDraft_.set(preferences.timerPresetLaunchDraft);
    activeTimerPresetRun_.set(savedRun);
    timerPresetSeedVersion_ = preferences.timerPresetSeedVersion;
    hasCompletedOnboarding_.set(store_.loadOnboardingState());

    taskSync_->onChange = [this] {
        stateWillChange.emit();
        objectWillChange.emit();
    };
    systemFocusObservation_ = systemFocus_->objectWillChange.connect([this] {
        stateWillChange.emit();
        objectWillChange.emit();
    });
    std::weak_ptr<int> alive = lifetime_;
    loop_.post([this, alive] {
        if (alive.lock()) taskSync_->refresh();
    });
    focusSound_->onChange = [this] { syncSessionAudio(); };
    sessionAudio_->youtube().onCheckpoint = [this](const std::string& link, const YouTubeProgress& progress) {
        saveYouTubeProgress(progress, link);
    };

    repairPresetRun(restored);
    seedDefaultTimerPresets();

    timer_->onChanged = [this] { syncFromTimer(); };
    timer_->onCompleted = [this](const FocusSession& session) { handleTimerCompletion(session); };
    // A linked folder that moved away is looked for in the background; once found, its link is
    // refreshed and saved like any other.
    folderAccess_->onFolderFound = [this] { refreshProjectFolders(); };
    refreshProjectFolders();

    handRestoredSessionToTimer(restored);

    reminderScheduler_->update(focusReminderSettings_.get(), false);
    store_.onReadFailure = [this](const std::string& message) { setPersistenceErrorMessage(message); };
    if (store_.readErrorMessage()) setPersistenceErrorMessage(store_.readErrorMessage());
    // The check reads the whole file: it waits until the launch has drawn and settled, and even
    // then takes only time the machine has to spare.
    storeIndexCheckStart_ = loop_.oneShot(storeIndexCheckDelay, [this] { startStoreIndexCheck(); }, storeIndexCheckDelay);
}

void FocusAppController::startStoreIndexCheck() {
    storeIndexCheck_ = std::make_unique<StoreIndexCheck>(store_, loop_, [this] {
        reloadStoredHistory();
        reloadSessionTasks();
    });
}

FocusAppController::~FocusAppController() {
    // A check still reading stops here; what it would have found is no longer heard.
    storeIndexCheck_.reset();
    store_.onReadFailure = nullptr;
    // The timer's callbacks reach back into this object; nothing may fire while it is torn down.
    timer_->onChanged = nullptr;
    timer_->onCompleted = nullptr;
    folderAccess_->onFolderFound = nullptr;
    timer_->invalidateTicker();
}

void FocusAppController::setPersistenceErrorMessage(std::optional<std::string> message) {
    // After a failed read the banner keeps saying so: no later success may clear it. Nor may one
    // clear what a completion that still waits to be saved says.
    if (!message && store_.readErrorMessage()) message = store_.readErrorMessage();
    if (!message && pendingCompletionSession_) message = pendingCompletionMessage_;
    persistenceErrorMessage_.set(std::move(message));
}

TimerStartConfiguration& FocusAppController::timerStartConfiguration() {
    if (!timerStartConfiguration_) timerStartConfiguration_ = std::make_unique<TimerStartConfiguration>(*this);
    return *timerStartConfiguration_;
}

// ---- Start-up restore and repair.

std::optional<FocusSession> FocusAppController::restoreSavedSession(const std::optional<ActiveTimerPresetRun>& savedRun) {
    Date date = now();
    try {
        auto restored = store_.loadActiveSession(savedRun ? savedRun->currentSessionID : std::nullopt,
                                                 savedRun.has_value(), date);
        if (store_.forestPlacementMigrationFailed())
            setPersistenceErrorMessage("ORVANE could not update the saved world layout. Your existing progress is unchanged.");
        else if (store_.readErrorMessage() || !store_.writeProblem())
            setPersistenceErrorMessage(store_.readErrorMessage());
        else
            setPersistenceErrorMessage(std::string(unsavableStoreMessage) + " " + *store_.writeProblem() + " " + unsavableStoreConsequence);
        // A stored record may carry a damaged length; from here on only sane lengths are counted.
        if (restored) return sanitizedSession(*restored);
        return std::nullopt;
    } catch (const std::exception& error) {
        setPersistenceErrorMessage(saveFailure("ORVANE could not restore the saved session.", error));
        return std::nullopt;
    }
}

void FocusAppController::repairPresetRun(std::optional<FocusSession>& restored) {
    const auto& run = activeTimerPresetRun_.get();
    if (!run) return;
    if (run->phase == TimerPresetRunPhase::awaitingFocus) {
        // The run waits for the user to start its next focus: no session belongs on the timer.
        restored.reset();
        return;
    }
    if (restored) return;
    try {
        store_.replaceActiveTimerPresetRun(std::nullopt);
        store_.save();
        activeTimerPresetRun_.set(std::nullopt);
        setPersistenceErrorMessage(
            "ORVANE ended an incomplete timer preset after recovery. Saved sessions and trees were preserved.");
    } catch (const std::exception& error) {
        setPersistenceErrorMessage(saveFailure("ORVANE could not repair an inconsistent timer preset.", error));
    }
}

void FocusAppController::handRestoredSessionToTimer(const std::optional<FocusSession>& restored) {
    if (!restored) {
        syncFromTimer();
        return;
    }
    if (restored->status == SessionStatus::paused) statusText_.set("Session paused");
    else if (restored->kind == SessionKind::focus) statusText_.set("Focus in progress");
    else statusText_.set(sessionKindTitle(restored->kind) + " running");

    std::optional<ActiveTimerPresetRun> runBefore = activeTimerPresetRun_.get();
    Date date = now();
    auto end = restored->expectedEndDate();
    bool ended = restored->status == SessionStatus::running && end && date >= *end;
    isRecoveringTimerPreset_ = ended && runBefore.has_value();
    lastPresetTransitionSucceeded_ = false;
    timer_->restore(*restored, date);
    isRecoveringTimerPreset_ = false;

    if (!ended || !runBefore) return;
    // A recovery whose transition could not be saved, or did not fit the run, keeps the status
    // that says so: announcing the next focus as ready would report a failure as success.
    if (!lastPresetTransitionSucceeded_) return;
    const auto& run = activeTimerPresetRun_.get();
    FocusCompletionCopy copy;
    if (!run) {
        copy = FocusCompletionCopy::presetComplete(runBefore->presetName, runBefore->roundCount);
    } else if (run->phase == TimerPresetRunPhase::break_) {
        std::string title = run->phaseTitle();
        copy = {title, "Preset recovered", run->presetName + ": recovered " + platform::text::lowercased(title) + "."};
    } else {
        copy = FocusCompletionCopy::nextFocusReady(run->presetName, run->currentRound, run->roundCount);
    }
    statusText_.set(copy.inlineStatus);
    feedback_->deliver(copy, false);
}

// ---- Preferences and onboarding.

AppPreferences FocusAppController::preferencesRecord() const {
    AppPreferences p;
    p.selectedProjectID = selectedProjectID_.get();
    p.pendingBreakKind = pendingBreakKind_.get();
    p.focusIntentionDraft = focusIntentionDraft_.get();
    p.focusReminderSettings = focusReminderSettings_.get();
    p.activeWorldID = activeWorldID_.get();
    p.selectedTimerPresetID = selectedTimerPresetID_.get();
    p.timerPresetLaunchDraft = timerPresetLaunchDraft_.get();
    p.timerPresetSeedVersion = timerPresetSeedVersion_;
    p.forestProgressVersion = 1;
    p.developmentOneMinuteSessionsEnabled = false;
    return p;
}

std::string FocusAppController::saveFailure(const char* message, const std::exception& error, const char* notDone) const {
    auto cause = store_.writeFailureCause(error);
    if (!cause) return message;
    return std::string(message) + " " + *cause + (notDone ? std::string(" ") + notDone : "");
}

bool FocusAppController::savePreferences(const char* notDone) { return storePreferences("ORVANE could not save app preferences.", notDone); }

bool FocusAppController::saveStartingPreferences(const char* notDone) {
    if (storePreferences("ORVANE could not save the current session.", notDone)) return true;
    statusText_.set("Local data could not be saved");
    return false;
}

bool FocusAppController::storePreferences(const char* message, const char* notDone) {
    try {
        store_.saveAppPreferences(preferencesRecord());
    } catch (const std::exception& error) {
        setPersistenceErrorMessage(saveFailure(message, error, notDone));
        return false;
    }
    setPersistenceErrorMessage(std::nullopt);
    return true;
}

void FocusAppController::completeOnboarding() {
    if (hasCompletedOnboarding_.get()) return;
    // Kept for the rest of the process even when the save fails; the next launch reads the store.
    hasCompletedOnboarding_.set(true);
    try {
        store_.completeOnboarding(true);
        setPersistenceErrorMessage(std::nullopt);
    } catch (const std::exception& error) {
        setPersistenceErrorMessage(saveFailure("ORVANE could not save onboarding progress.", error));
    }
}

// ---- Shared steps.

void FocusAppController::reloadHistoryAndStats() {
    sessionHistory_.set(store_.loadSessions());
    stats_.set(FocusStats::rebuild(sessionHistory_.get(), store_.loadWorldObjects(), platform::Calendar::current()));
}

void FocusAppController::reloadStoredHistory() {
    auto sessions = store_.loadSessions();
    auto objects = store_.loadWorldObjects();
    FocusStats stats = FocusStats::rebuild(sessions, objects, platform::Calendar::current());
    worldState_.set(WorldState{std::move(objects), stats.totalFocusSeconds});
    sessionHistory_.set(std::move(sessions));
    stats_.set(std::move(stats));
}

void FocusAppController::refreshAfterCompletion(const std::vector<UUID>& sessionIDs, const UUID& objectID) {
    // Everything else in the lists is as stored: every other write of a session is followed by a
    // reload, and the one row written meanwhile (the running session) is among `sessionIDs`.
    // Reading ten years of history again would cost a completion most of a tenth of a second, and
    // so would copying it: the lists are brought up to date where they lie.
    sessionHistory_.edit([&](std::vector<FocusSession>& sessions) { return store_.refreshSessions(sessions, sessionIDs); });
    FocusStats stats;
    worldState_.edit([&](WorldState& world) {
        bool changed = store_.refreshWorldObjects(world.objects, {objectID});
        stats = FocusStats::rebuild(sessionHistory_.get(), world.objects, platform::Calendar::current());
        changed = changed || world.totalFocusSeconds != stats.totalFocusSeconds;
        world.totalFocusSeconds = stats.totalFocusSeconds;
        return changed;
    });
    stats_.set(std::move(stats));
}

std::int64_t FocusAppController::firstWorldTreeCount() const {
    // Asked every second of a session: counted again only when the world changed.
    if (firstWorldTrees_.revision != worldState_.revision()) {
        std::int64_t trees = 0;
        for (const auto& object : worldState_.get().objects)
            if (object.worldID == "tannewyk") ++trees;
        firstWorldTrees_ = {worldState_.revision(), trees};
    }
    return firstWorldTrees_.count;
}

void FocusAppController::reloadSessionTasks() {
    taskSync_->sessionTasks.set(store_.loadSessionTasks());
    if (taskSync_->onChange) taskSync_->onChange();
}

void FocusAppController::duckFocusSound() { focusSound_->duck(); }

} // namespace orvane
