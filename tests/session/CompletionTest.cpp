#include "ControllerFixture.h"

#include "support/OtherProcessWriteLock.h"
#include "support/SmallDisk.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {
namespace {

struct Completion : testing::ControllerFixture {
    // A one-minute focus with the automatic focus start on, completed, and its break started.
    FocusAppController& runIntoABreak() {
        auto& c = launch();
        PomodoroSettings settings = c.settings().get();
        settings.focusMinutes = 1;
        settings.autoStartFocus = true;
        c.saveTimerSettings(settings);
        c.startFocus();
        finishActiveSession();
        c.startBreak();
        return c;
    }
};

TEST_F(Completion, AFocusSessionPlantsATreeWithItsEffect) {
    auto& c = launch();
    c.startFocus();
    UUID sessionID = active().id;
    auto preview = c.wallpaperRenderState().preview;
    ASSERT_TRUE(preview);
    Date end = *active().expectedEndDate();
    finishActiveSession();

    ASSERT_EQ(c.worldState().get().objects.size(), 1u);
    const auto& tree = c.worldState().get().objects[0];
    EXPECT_EQ(tree.growthStage, 5);
    EXPECT_EQ(tree.treeSpeciesID, "oak");
    EXPECT_EQ(tree.createdAt, end);
    EXPECT_EQ(tree.createdFromSessionId, sessionID);
    // The preview named the slot in which the tree was then planted.
    EXPECT_EQ(tree.placementId, preview->placementId);
    EXPECT_DOUBLE_EQ(tree.positionX, preview->positionX);

    const auto& effect = c.completionEffect().get();
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->objectId, tree.id);
    EXPECT_DOUBLE_EQ(effect->duration, 1.2);
    EXPECT_DOUBLE_EQ(effect->positionY, tree.positionY);
    EXPECT_EQ(effect->startedAt, end);
    EXPECT_EQ(c.wallpaperRenderState().completionEffect, effect);

    EXPECT_EQ(c.pendingBreakKind().get(), SessionKind::shortBreak);
    EXPECT_EQ(c.statusText().get(), "Oak planted. Short Break is ready.");
    ASSERT_EQ(feedback->deliveries.size(), 1u);
    EXPECT_TRUE(feedback->deliveries[0].playsSound);
    EXPECT_EQ(c.stats().get().completedFocusSessions, 1);
    EXPECT_EQ(c.sessionHistory().get()[0].status, SessionStatus::completed);
    EXPECT_DOUBLE_EQ(c.sessionHistory().get()[0].actualDurationSeconds, 1500);
    // The first completed focus finishes onboarding.
    EXPECT_TRUE(c.hasCompletedOnboarding().get());

    // The next plain start clears the effect.
    c.startFocus();
    EXPECT_FALSE(c.completionEffect().get());
}

TEST_F(Completion, TheWallpapersForestAndPreviewFollowEachPlantedTree) {
    auto& c = launch();
    for (std::size_t planted = 0; planted < 3; ++planted) {
        c.startFocus();
        // Asked again and again through the focus, as the wallpaper does at each tick.
        auto state = c.wallpaperRenderState();
        ASSERT_EQ(c.wallpaperRenderState().preview, state.preview);
        ASSERT_EQ(state.objects.size(), planted);
        ASSERT_TRUE(state.preview);
        const auto& world = c.worldState().get();
        auto slice = ForestLayoutCatalog::currentSlice(world.objects, c.activeWorldID().get());
        EXPECT_EQ(state.objects, slice.objects);
        EXPECT_EQ(c.currentForestSlice(), slice);
        auto slot = ForestLayoutCatalog::nextPlacementSlot(world.objects, active().id, slice.layout.id, c.activeWorldID().get());
        EXPECT_EQ(state.preview->placementId, slot.placementId);
        EXPECT_DOUBLE_EQ(state.preview->positionX, slot.x);
        for (const auto& tree : world.objects) EXPECT_NE(tree.placementId, state.preview->placementId);
        finishActiveSession();
        ASSERT_EQ(c.worldState().get().objects.size(), planted + 1);
        EXPECT_EQ(c.wallpaperRenderState().objects.size(), planted + 1);
        EXPECT_FALSE(c.wallpaperRenderState().preview);
    }
}

TEST_F(Completion, EveryFourthFocusIsFollowedByALongBreak) {
    auto& c = launch();
    c.setFocusMinutes(1);
    std::vector<SessionKind> breaks;
    for (int i = 0; i < 5; ++i) {
        c.startFocus();
        finishActiveSession();
        breaks.push_back(*c.pendingBreakKind().get());
    }
    using K = SessionKind;
    EXPECT_EQ(breaks, (std::vector{K::shortBreak, K::shortBreak, K::shortBreak, K::longBreak, K::shortBreak}));
}

TEST_F(Completion, AnUnsavedCompletionIsRetriedBeforeTheNextStart) {
    auto& c = launch();
    c.setFocusMinutes(1);
    PomodoroSettings settings = c.settings().get();
    settings.autoStartBreak = true;
    settings.nagAlarmEnabled = true;
    c.saveTimerSettings(settings);
    c.startFocus();
    writesFail = true;
    finishActiveSession();

    EXPECT_TRUE(c.worldState().get().objects.empty());
    EXPECT_EQ(c.statusText().get(), "Could not save session");
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save the completed session.");
    EXPECT_TRUE(c.pendingCompletionSession());
    EXPECT_FALSE(c.pendingBreakKind().get());
    EXPECT_FALSE(c.autoStartCountdown().get());
    EXPECT_TRUE(feedback->deliveries.empty());

    c.startFocus();   // the retry fails again: nothing starts
    EXPECT_FALSE(c.activeSession().get());
    EXPECT_TRUE(c.pendingCompletionSession());

    writesFail = false;
    c.startFocus();
    EXPECT_EQ(c.worldState().get().objects.size(), 1u);
    EXPECT_FALSE(c.pendingCompletionSession());
    ASSERT_TRUE(c.activeSession().get());
    EXPECT_EQ(active().kind, SessionKind::focus);
    // The retry's own countdown and alarm do not run on into the session that just started.
    EXPECT_FALSE(c.autoStartCountdown().get());
    EXPECT_FALSE(c.isNagAlarmActive().get());
    engine.loop.advance(40);
    EXPECT_EQ(active().kind, SessionKind::focus);
    EXPECT_EQ(feedback->nagCount, 0);
}

// A focus completed while the disk that holds the store is full, on a small file system of the
// test's own: the person reads the cause and that no tree was planted, once; while the disk stays
// full nothing more is tried against the store; once room is given back the session is saved and
// its tree planted within the retry's longest wait, without a start or a relaunch.
TEST_F(Completion, ACompletionOnAFullDiskIsSavedAndPlantedOnceThereIsRoom) {
    const std::string report = testing::onASmallDisk(folder.path(), 8 << 20, [&] {
        auto& c = launch();
        c.setFocusMinutes(1);
        c.startFocus();
        if (!c.activeSession().get()) return std::string("not started");
        testing::fillUp(folder.path());
        finishActiveSession();
        std::string said = c.persistenceErrorMessage().get().value_or("nothing");
        std::ostringstream out;
        out << said << " | pending " << bool(c.pendingCompletionSession()) << ", trees " << c.worldState().get().objects.size();
        const int refusedBefore = engine.count(DiagnosticEvent::storeWriteFailed);
        std::vector<std::optional<std::string>> messages;
        auto heard = c.persistenceErrorMessage().observe([&](const std::optional<std::string>& m) { messages.push_back(m); });
        engine.loop.advance(120);
        out << " | full two minutes: pending " << bool(c.pendingCompletionSession()) << ", refused saves "
            << engine.count(DiagnosticEvent::storeWriteFailed) - refusedBefore << ", messages " << messages.size();

        std::filesystem::remove(folder.path() / "filler");
        engine.loop.advance(platform::WriteRetry::longestDelay);
        out << " | room: pending " << bool(c.pendingCompletionSession()) << ", trees " << c.worldState().get().objects.size()
            << ", stored trees " << store->loadWorldObjects().size() << ", planted " << bool(c.completionEffect().get())
            << ", told " << feedback->deliveries.size() << ", break " << bool(c.pendingBreakKind().get()) << ", message "
            << c.persistenceErrorMessage().get().value_or("none");
        return out.str();
    });
    if (report.starts_with("skip: ")) GTEST_SKIP() << report;
    EXPECT_EQ(report, std::string("ORVANE could not save the completed session. The disk that holds your local data is full. ") +
                          FocusAppController::treeNotPlanted +
                          " | pending 1, trees 0 | full two minutes: pending 1, refused saves 0, messages 0"
                          " | room: pending 0, trees 1, stored trees 1, planted 1, told 1, break 1, message none");
}

TEST_F(Completion, ACompletionWhileAnotherProgramWritesTheStoreIsRetriedOnceItIsDone) {
    auto& c = launch();
    c.setFocusMinutes(1);
    c.startFocus();
    {
        testing::OtherProcessWriteLock lock(store->directoryURL() / WorldStore::storeFileName);
        finishActiveSession();
        EXPECT_EQ(c.statusText().get(), "Could not save session");
        EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save the completed session.");
        EXPECT_FALSE(store->readErrorMessage());
    }
    // Tried again on its own once the other program is done.
    engine.loop.advance(platform::WriteRetry::firstDelay);
    EXPECT_EQ(c.worldState().get().objects.size(), 1u);
    EXPECT_FALSE(c.pendingCompletionSession());
    EXPECT_FALSE(c.persistenceErrorMessage().get());
    c.startFocus();
    ASSERT_TRUE(c.activeSession().get());
}

TEST_F(Completion, TheRetryInsideAStartStopsTheRepeatedAlarmItRaised) {
    auto& c = launch();
    c.setFocusMinutes(1);
    PomodoroSettings settings = c.settings().get();
    settings.nagAlarmEnabled = true;   // and no automatic break: the alarm alone follows a completion
    c.saveTimerSettings(settings);
    c.startFocus();
    writesFail = true;
    finishActiveSession();
    writesFail = false;

    c.startFocus();
    ASSERT_TRUE(c.activeSession().get());
    EXPECT_FALSE(c.isNagAlarmActive().get());
    engine.loop.advance(45);
    EXPECT_EQ(feedback->nagCount, 0);
}

TEST_F(Completion, ABreakIsSavedAndOffersTheNextFocus) {
    auto& c = runIntoABreak();
    EXPECT_EQ(c.statusText().get(), "Short Break running");
    finishActiveSession();

    EXPECT_FALSE(c.pendingBreakKind().get());
    ASSERT_TRUE(c.autoStartCountdown().get());
    EXPECT_EQ(c.autoStartCountdown().get()->intent, FocusAutoStartIntent::focus());
    EXPECT_EQ(c.sessionHistory().get()[0].kind, SessionKind::shortBreak);
    EXPECT_EQ(c.sessionHistory().get()[0].status, SessionStatus::completed);
    EXPECT_EQ(c.worldState().get().objects.size(), 1u);
}

TEST_F(Completion, ABreakWhosePreferencesCannotBeSavedStartsNoFocusByItself) {
    auto& c = runIntoABreak();
    writesBeforeFailure = 1;   // the break itself is saved, the preferences after it are not
    finishActiveSession();
    EXPECT_EQ(c.statusText().get(), "Break complete, but app preferences were not saved");
    EXPECT_FALSE(c.autoStartCountdown().get());
}

// A completion reads back only what it wrote; the lists must still be what a fresh read of the
// store gives, with older entries that sort on both sides of the new ones and tie with them.
TEST_F(Completion, AfterACompletionTheListsAreWhatTheStoreHolds) {
    openStore();
    Date start = engine.now();
    Date end = start + 1500;   // where the first focus ends
    struct Earlier {
        double endOffset;
        double seconds;
        SessionKind kind;
    };
    // Lengths whose sum depends on its order; ends before, at and after the new one's.
    for (auto [endOffset, seconds, kind] : {Earlier{-3 * 86400.0, 0.1, SessionKind::focus}, Earlier{0, 0.3, SessionKind::focus},
                                            Earlier{0, 86400.7, SessionKind::focus}, Earlier{600, 1.7, SessionKind::focus},
                                            Earlier{-700, 300, SessionKind::shortBreak}}) {
        FocusSession s = testing::runningSession(end + endOffset - seconds, seconds, seconds, kind);
        s.status = SessionStatus::completed;
        s.actualDurationSeconds = seconds;
        s.endedAt = end + endOffset;
        storeSession(s);
        if (kind != SessionKind::focus) continue;
        WorldObject tree;
        tree.id = UUID::random();
        tree.createdAt = end + endOffset;
        tree.createdFromSessionId = s.id;
        tree.growthStage = 5;
        store->upsertWorldObject(tree);
        store->save();
    }

    auto& c = launch();
    c.startFocus();
    ASSERT_EQ(*active().expectedEndDate(), end);
    finishActiveSession();
    ASSERT_EQ(c.worldState().get().objects.size(), 5u);
    expectListsAsStored();

    // Again over lists that were brought up to date rather than read.
    c.startFocus();
    finishActiveSession();
    expectListsAsStored();
    EXPECT_EQ(c.stats().get().completedFocusSessions, 6);
}

} // namespace
} // namespace orvane
