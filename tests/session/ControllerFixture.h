#pragma once

// A controller over a real store in a temporary folder, driven by a manual run loop, with
// recording doubles for everything that would reach the desktop. `relaunch` closes the program and
// opens it again on the same store, so restores run against what was really saved.

#include "EngineClock.h"

#include "audio/SpotifyPlaybackController.h"
#include "audio/YouTubeEmbeddedPlayer.h"
#include "audio/YouTubePlaybackController.h"
#include "model/projects/ProjectFolderAccessError.h"
#include "model/projects/ProjectFolderAccessing.h"
#include "model/world/FocusStats.h"
#include "persistence/WorldStore.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/web/FakeWebView.h"
#include "session/FocusAppController.h"
#include "session/SystemFocusIntervalScheduler.h"
#include "support/TempDirectory.h"
#include "tasks/FakeTaskProvider.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::testing {

// Counts what the controller asks of the feedback and keeps every delivered copy.
class RecordingCompletionFeedback final : public FocusCompletionFeedback {
public:
    struct Delivery {
        FocusCompletionCopy copy;
        bool playsSound = false;
    };
    int prepareCount = 0;
    int chimeCount = 0;
    int nagCount = 0;
    std::vector<Delivery> deliveries;   // planted focus sessions included

    void prepare() override { ++prepareCount; }
    FocusCompletionCopy focusCompleted(std::string_view tree, std::string_view next, bool sound) override {
        return deliver(FocusCompletionCopy::focusComplete(tree, next), sound);
    }
    FocusCompletionCopy deliver(const FocusCompletionCopy& copy, bool sound) override {
        deliveries.push_back({copy, sound});
        return copy;
    }
    void playChime() override { ++chimeCount; }
    void playNagAlarm() override { ++nagCount; }
};

class RecordingReminderScheduler final : public FocusReminderScheduling {
public:
    struct Call {
        FocusReminderSettings settings;
        bool requestAuthorization = false;
    };
    std::vector<Call>* calls;
    explicit RecordingReminderScheduler(std::vector<Call>* into) : calls(into) {}
    void update(const FocusReminderSettings& settings, bool requestAuthorization) override {
        calls->push_back({settings, requestAuthorization});
    }
};

// Records what the engine asks of YouTube; its page lives in a recording web view, never in the
// web-view process.
class RecordingYouTube final : public YouTubePlaybackController {
public:
    std::vector<std::string>* calls;
    RecordingYouTube(std::vector<std::string>* into, platform::RunLoop& loop)
        : YouTubePlaybackController(nullptr, collaborators(loop)), calls(into) {}
    bool startPreview(const YouTubeSoundSettings& s, const std::optional<std::string>& output) override {
        calls->push_back("youtube.preview");
        return YouTubePlaybackController::startPreview(s, output);
    }
    // Only a stop that ends something counts: the sound follows every update with one.
    void stop() override {
        if (isPresented.get() || isPreviewing.get()) calls->push_back("youtube.stop");
        YouTubePlaybackController::stop();
    }
    void retry() override {
        calls->push_back("youtube.retry");
        YouTubePlaybackController::retry();
    }
    void reconcilePlayback() override { calls->push_back(systemSleeping ? "youtube.reconcile.asleep" : "youtube.reconcile"); }
    void saveCheckpoint() override { calls->push_back("youtube.checkpoint"); }

private:
    static Collaborators collaborators(platform::RunLoop& loop) {
        YouTubeEmbeddedPlayer::Collaborators page;
        page.loop = &loop;
        page.webViews = std::make_unique<platform::web::FakeWebViewFactory>();
        page.browser = std::make_unique<platform::web::RecordingURLOpener>();
        Collaborators c;
        c.loop = &loop;
        c.player = std::make_unique<YouTubeEmbeddedPlayer>(std::move(page));
        c.previewScheduler = std::make_unique<SystemFocusIntervalScheduler>(&loop);
        return c;
    }
};

class RecordingSpotify final : public SpotifyPlaybackController {
public:
    std::vector<std::string>* calls;
    RecordingSpotify(std::vector<std::string>* into, platform::RunLoop& loop)
        : SpotifyPlaybackController(nullptr, true, &loop), calls(into) {}
    void startPreview(const std::string& playlist, bool consent) override {
        calls->push_back("spotify.preview");
        SpotifyPlaybackController::startPreview(playlist, consent);
    }
    void stop() override {
        calls->push_back("spotify.stop");
        SpotifyPlaybackController::stop();
    }
    void retry() override { calls->push_back("spotify.retry"); }
    // No worker runs here: what reaches Spotify is pinned by the Spotify controller's own tests.
    void scheduleReconcile() override { ++reconcileRequests; }
    int reconcileRequests = 0;
};

// Folders by bookmark: a bookmark names a folder path, which the test may move or remove.
class FakeFolderAccess final : public ProjectFolderAccessing {
public:
    std::map<std::string, std::string>* folders;   // bookmark → current path (absent: gone)
    std::vector<std::string>* opened;
    FakeFolderAccess(std::map<std::string, std::string>* f, std::vector<std::string>* o) : folders(f), opened(o) {}
    void chooseFolder(std::uint64_t, std::function<void(std::optional<std::filesystem::path>)> done) override { done(std::nullopt); }
    ResolvedProjectFolder resolve(const ProjectFolderLink& link) override {
        auto found = folders->find(link.bookmarkData);
        if (found == folders->end()) throw ProjectFolderAccessError(ProjectFolderAccessError::unavailable);
        ProjectFolderLink refreshed = link;
        refreshed.lastKnownPath = found->second;
        return {found->second, refreshed};
    }
    void open(const ProjectFolderLink& link) override { opened->push_back(resolve(link).url.string()); }
};

struct ControllerFixture : ::testing::Test {
    EngineClock engine;
    TempDirectory folder;
    platform::UserDefaults defaults;
    bool writesFail = false;
    int writesBeforeFailure = -1;   // with a count, that many saves succeed and the rest fail
    int readFailures = 0;   // the next reads that fail
    const WorldRegistry* registry = nullptr;
    // The sound server the controller's own focus noise plays through; none keeps it silent.
    platform::sound::AudioSystem* audioSystem = nullptr;

    std::vector<RecordingReminderScheduler::Call> reminderCalls;
    std::vector<std::string> audioCalls;
    // The Spotify controller `launch` builds, when the recording one that runs no worker will not do.
    std::function<std::unique_ptr<SpotifyPlaybackController>()> makeSpotify;
    std::map<std::string, std::string> folders;
    std::vector<std::string> openedFolders;

    std::unique_ptr<WorldStore> store;
    std::unique_ptr<FocusAppController> controller;
    RecordingCompletionFeedback* feedback = nullptr;
    FakeFolderAccess* folderAccess = nullptr;
    FocusSoundController* sound = nullptr;
    // The task source of the last launch. It holds its answers, so no refresh ends on its own.
    FakeTaskProvider* taskSource = nullptr;

    ~ControllerFixture() override {
        controller.reset();
        store.reset();
    }

    void openStore() {
        WorldStoreEnvironment environment;
        environment.diagnostics = &engine.diagnostics;
        environment.clock = &engine.loop.fakeClock();
        environment.setupDefaults = &defaults;
        environment.busyTimeout = 0.05;   // another program's write is given up on at once
        environment.writeValidator = [this] {
            if (writesBeforeFailure == 0) writesFail = true;
            if (writesBeforeFailure > 0) --writesBeforeFailure;
            if (writesFail) throw std::runtime_error("disk full");
        };
        environment.readValidator = [this] {
            if (readFailures > 0) {
                --readFailures;
                throw std::runtime_error("unreadable");
            }
        };
        store = std::make_unique<WorldStore>(folder.path(), std::move(environment));
    }

    FocusAppController& launch() {
        if (!store) openStore();
        FocusAppController::Collaborators c;
        c.loop = &engine.loop;
        c.audioSystem = audioSystem;
        c.diagnostics = &engine.diagnostics;
        c.timer = std::make_unique<FocusTimer>([this] { return engine.now(); }, &engine.loop, &engine.diagnostics);
        auto recording = std::make_unique<RecordingCompletionFeedback>();
        feedback = recording.get();
        c.feedback = std::move(recording);
        c.reminderScheduler = std::make_unique<RecordingReminderScheduler>(&reminderCalls);
        auto access = std::make_unique<FakeFolderAccess>(&folders, &openedFolders);
        folderAccess = access.get();
        c.folderAccess = std::move(access);
        c.worldRegistry = registry;
        c.autoStartScheduler = std::make_unique<SystemFocusIntervalScheduler>(&engine.loop);
        c.nagScheduler = std::make_unique<SystemFocusIntervalScheduler>(&engine.loop);
        c.youtube = std::make_unique<RecordingYouTube>(&audioCalls, engine.loop);
        c.spotify = makeSpotify ? makeSpotify() : std::make_unique<RecordingSpotify>(&audioCalls, engine.loop);
        auto tasks = std::make_unique<FakeTaskProvider>(engine.loop);
        tasks->holdsAnswers = true;
        taskSource = tasks.get();
        c.taskProvider = std::move(tasks);
        controller = std::make_unique<FocusAppController>(*store, std::move(c));
        sound = &controller->focusSound();
        return *controller;
    }

    // Quits (the store stays as last saved), lets `secondsClosed` pass, and starts again.
    // `beforeLaunch` runs once the store is open again, before the controller is built.
    FocusAppController& relaunch(double secondsClosed = 0, const std::function<void()>& beforeLaunch = nullptr) {
        controller.reset();
        store.reset();
        engine.loop.sleep(secondsClosed);
        openStore();
        if (beforeLaunch) beforeLaunch();
        return launch();
    }

    // A record straight into the store, as an earlier run of the program left it.
    void storeSession(const FocusSession& session) {
        store->upsertSession(session);
        store->save();
    }

    // The controller's world, history and statistics are exactly what reading the store afresh
    // gives: every entry, its order and the sums to the last bit.
    void expectListsAsStored() {
        auto sessions = store->loadSessions();
        auto objects = store->loadWorldObjects();
        auto stats = FocusStats::rebuild(sessions, objects, platform::Calendar::current());
        EXPECT_EQ(controller->sessionHistory().get(), sessions);
        EXPECT_EQ(controller->worldState().get().objects, objects);
        EXPECT_EQ(controller->worldState().get().totalFocusSeconds, stats.totalFocusSeconds);
        EXPECT_EQ(controller->stats().get(), stats);
    }

    // Runs the timer until the active session has completed.
    void finishActiveSession() {
        if (auto end = controller->timer().activeSession ? controller->timer().activeSession->expectedEndDate() : std::nullopt)
            engine.loop.advance(*end - engine.now() + 0.5);
    }

    std::vector<DiagnosticEvent> sessionEvents() const {
        std::vector<DiagnosticEvent> list;
        for (auto event : engine.events())
            if (categoryOf(event) == categoryOf(DiagnosticEvent::sessionStarted)) list.push_back(event);
        return list;
    }

    FocusAppController& c() { return *controller; }
    const FocusSession& active() { return *controller->activeSession().get(); }
};

} // namespace orvane::testing
