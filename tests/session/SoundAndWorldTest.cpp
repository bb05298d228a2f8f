/*
 * Checks the sound settings, the published progress and the worlds of the controller: levels by
 * output, the YouTube link and its position, when music may preview, tree counts, the choice of a
 * world, repeating a past focus and resetting progress. Calls to the sound sources are read from
 * audioCalls, which is cleared before a step so that only that step's calls are compared. Tests
 * with extra worlds point registry at their own WorldRegistry before launching, and trees that
 * should already stand are stored before the launch reads them.
 */
#include "ControllerFixture.h"

#include "world/layout/ForestLayoutCatalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane {
namespace {

using SoundSources = testing::ControllerFixture;
using Worlds = testing::ControllerFixture;
using Sync = testing::ControllerFixture;

TEST_F(SoundSources, LevelsAreClampedAndStoredOnlyForTheCurrentOutput) {
    auto& c = launch();
    // A level is accepted only for the output that is current, so one has to be set first.
    sound->output.set(FocusSoundOutput{"speakers", "Speakers"});
    struct Case { double given; double stored; };
    // NaN compares false with every number and can slip through a clamp made of comparisons, so it
    // has its own case and must end as 0. The 0.4 comes last on purpose: the YouTube step below
    // expects to find it unchanged.
    for (auto k : {Case{1.7, 1}, Case{-0.2, 0}, Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{0.4, 0.4}}) {
        ASSERT_TRUE(c.updateFocusSoundSettings("speakers", k.given));
        EXPECT_DOUBLE_EQ(c.wallpaperSettings().get().focusSound.levelsByOutput.at("speakers"), k.stored);
    }
    EXPECT_FALSE(c.updateFocusSoundSettings("headphones", 0.5));   // just unplugged
    EXPECT_FALSE(c.wallpaperSettings().get().focusSound.levelsByOutput.count("headphones"));

    WallpaperSettings youtube = c.wallpaperSettings().get();
    youtube.focusSound.source = FocusSoundSource::youtube;
    ASSERT_TRUE(c.saveWallpaperSettings(youtube));
    // With YouTube as the source the level goes to YouTube's own map. The 0.9 stored there leaves
    // the general 0.4 for the same output alone.
    ASSERT_TRUE(c.updateFocusSoundSettings("speakers", 0.9));
    EXPECT_DOUBLE_EQ(c.wallpaperSettings().get().focusSound.youtube.levelsByOutput.at("speakers"), 0.9);
    EXPECT_DOUBLE_EQ(c.wallpaperSettings().get().focusSound.levelsByOutput.at("speakers"), 0.4);
}

TEST_F(SoundSources, AYouTubeLinkIsStoredInItsCanonicalForm) {
    auto& c = launch();
    ASSERT_TRUE(c.setYouTubeLink("https://youtu.be/dQw4w9WgXcQ?t=42"));
    std::string canonical = c.wallpaperSettings().get().focusSound.youtube.link;
    EXPECT_EQ(canonical, "https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42");
    // The position is handed over together with the link it was played from, which has to match
    // the stored one to be accepted.
    c.saveYouTubeProgress(YouTubeProgress{"dQw4w9WgXcQ", 0, 80, false, false}, canonical);
    ASSERT_TRUE(c.wallpaperSettings().get().focusSound.youtube.progress);

    // The same video and start, pasted as a watch link: nothing changes, the position stays.
    ASSERT_TRUE(c.setYouTubeLink("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42s"));
    // "t=42s" and "t=42" mean the same start, so the canonical form is equal and the saved
    // position survives. A link that really differs could not keep it.
    EXPECT_EQ(c.wallpaperSettings().get().focusSound.youtube.link, canonical);
    EXPECT_TRUE(c.wallpaperSettings().get().focusSound.youtube.progress);

    // The video id is the same as before, but the host is not YouTube's. The link is refused and
    // the old one stays.
    EXPECT_FALSE(c.setYouTubeLink("https://example.com/watch?v=dQw4w9WgXcQ"));
    EXPECT_EQ(c.wallpaperSettings().get().focusSound.youtube.link, canonical);

    // Blank text counts as clearing, not as a bad link: the call succeeds and the position goes
    // with the link.
    ASSERT_TRUE(c.setYouTubeLink("   "));
    EXPECT_EQ(c.wallpaperSettings().get().focusSound.youtube.link, "");
    EXPECT_FALSE(c.wallpaperSettings().get().focusSound.youtube.progress);
}

TEST_F(SoundSources, PlaybackPositionsAreCleanedAndOnlyChangesAreSaved) {
    auto& c = launch();
    ASSERT_TRUE(c.setYouTubeLink("https://youtu.be/dQw4w9WgXcQ"));
    std::string link = c.wallpaperSettings().get().focusSound.youtube.link;
    // A position with bad parts is stored cleaned, not rejected: the unusable id becomes empty and
    // both negative numbers become 0.
    c.saveYouTubeProgress(YouTubeProgress{"bad id", -3, -12, false, false}, link);
    auto stored = *c.wallpaperSettings().get().focusSound.youtube.progress;
    EXPECT_EQ(stored, (YouTubeProgress{"", 0, 0, false, false}));

    // A report that arrives for a link no longer in use is dropped, so it cannot overwrite the
    // position of the current one.
    c.saveYouTubeProgress(YouTubeProgress{"dQw4w9WgXcQ", 0, 30, false, false}, "https://youtu.be/other");
    EXPECT_EQ(*c.wallpaperSettings().get().focusSound.youtube.progress, stored);   // another link's

    writesFail = true;
    c.saveYouTubeProgress(stored, link);   // identical: no save, so no failure either
    EXPECT_FALSE(c.persistenceErrorMessage().get());
    // This one differs from what is stored, so a write is tried, and the failure message proves
    // it.
    c.saveYouTubeProgress(YouTubeProgress{"dQw4w9WgXcQ", 0, 31, false, false}, link);
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save your playback position.");
}

TEST_F(SoundSources, PreviewsWaitForTheFocusAndStartMusicAuthorisesOnlyThatSession) {
    auto& c = launch();
    WallpaperSettings settings = c.wallpaperSettings().get();
    settings.focusSound.source = FocusSoundSource::spotify;
    settings.focusSound.spotify = SpotifySoundSettings{"https://open.spotify.com/playlist/37i9dQZF1DX8Uebhn9wzrS", true};
    c.saveWallpaperSettings(settings);
    c.startFocus();
    audioCalls.clear();
    // During a focus session applying the source would be a preview, so nothing may be called,
    // with Spotify and with YouTube alike.
    c.applyFocusSoundSource();
    EXPECT_TRUE(audioCalls.empty());
    settings.focusSound.source = FocusSoundSource::youtube;
    c.saveWallpaperSettings(settings);
    EXPECT_EQ(audioCalls, std::vector<std::string>{"spotify.stop"});   // leaving Spotify releases it
    audioCalls.clear();
    c.applyFocusSoundSource();
    EXPECT_TRUE(audioCalls.empty());

    // An id that belongs to no running session stands for an old permission. The command must
    // replace it with the id of the active session before it retries.
    c.sessionAudio().authorizedSessionID = UUID::random();
    c.syncSpotifyPlayback();
    EXPECT_EQ(c.sessionAudio().authorizedSessionID, active().id);
    EXPECT_EQ(audioCalls, std::vector<std::string>{"spotify.retry"});
    c.cancelSession();

    // Outside a focus session the same command previews.
    audioCalls.clear();
    c.syncSpotifyPlayback();
    EXPECT_EQ(audioCalls, std::vector<std::string>{"spotify.preview"});
    EXPECT_TRUE(c.sessionAudio().spotify().isPreviewing.get());
}

TEST_F(Sync, ProgressIsPublishedInSixtieths) {
    auto& c = launch();
    c.beginFocusSession(10000, true);
    std::vector<double> published;
    auto watch = c.timerProgress().observe([&](const double& p) { published.push_back(p); });
    // 4917 of 10000 seconds is 0.4917, or 29.502 sixtieths, which rounds to 30 and is published as
    // 0.5. Getting there passes at most 30 steps, however many ticks the loop has made.
    engine.loop.advance(4917);   // 0.4917 of the session
    EXPECT_DOUBLE_EQ(c.timerProgress().get(), 0.5);
    EXPECT_LE(published.size(), 30u);
    auto count = published.size();
    auto seconds = c.clock().remainingWholeSeconds.get();
    // At 4918 seconds the value is 29.508 sixtieths and still rounds to 30, so observers hear
    // nothing. The clock does not share this rounding and drops by one second.
    engine.loop.advance(1);   // far less than half a sixtieth
    EXPECT_EQ(published.size(), count);
    EXPECT_EQ(c.clock().remainingWholeSeconds.get(), seconds - 1);
}

TEST_F(Sync, TheSoundFollowsTheFirstWorldsTreesAndTheRenderStateItsOwn) {
    WorldRegistry worlds = WorldRegistry::shared();
    worlds.definitions.push_back(WorldDefinition{"isle", "Isle", "", "leaf", WorldAvailability::available, {}});
    registry = &worlds;
    openStore();
    for (int i = 0; i < 5; ++i) {
        WorldObject tree;
        tree.id = UUID::random();
        tree.createdFromSessionId = UUID::random();
        // Three trees go to the first world and two to the second, so each count below can only
        // come from one of them.
        tree.worldID = i < 3 ? "tannewyk" : "isle";
        tree.createdAt = engine.now() + i;
        store->upsertWorldObject(tree);
    }
    store->save();
    auto& c = launch();
    c.setFocusMinutes(1);
    c.startFocus();
    finishActiveSession();   // a fourth tree in the first world, with its effect
    ASSERT_TRUE(c.completionEffect().get());
    EXPECT_TRUE(c.wallpaperRenderState().completionEffect);

    c.setActiveWorld("isle");
    // This is a copy of the moment and does not follow later changes, so it has to be taken again
    // after the next start.
    auto state = c.wallpaperRenderState();
    EXPECT_EQ(state.forestTreeCount, 2);
    EXPECT_FALSE(state.completionEffect);   // its tree stands in another world
    EXPECT_FALSE(state.isRenderingThrottled);

    c.skipBreak();
    c.startFocus();
    // The sound counts the first world's trees, three stored and one just earned, although "isle"
    // is the active world. The render state counted the two of "isle".
    EXPECT_EQ(c.sessionAudio().latest()->trees, 4);
    state = c.wallpaperRenderState();
    EXPECT_TRUE(state.isFocusActive);
    EXPECT_TRUE(state.isRenderingThrottled);
    ASSERT_TRUE(state.preview);
    EXPECT_EQ(state.preview->treeSpeciesID, "oak");
    EXPECT_EQ(state.canvasLayout, WallpaperCanvasLayout::standard());
}

TEST_F(Worlds, ProgressOfTheFirstWorldCountsOnlyItsCurrentForest) {
    openStore();
    // The capacity is read from the catalog so that the test holds when the layout changes. Seven
    // trees more than the first forest can take fill it and leave 7 in the second, whose own
    // capacity is then reported.
    std::int64_t firstCapacity = static_cast<std::int64_t>(ForestLayoutCatalog::templates()[0].treeSlots.size());
    for (std::int64_t i = 0; i < firstCapacity + 7; ++i) {
        WorldObject tree;
        tree.id = UUID::random();
        tree.createdFromSessionId = UUID::random();
        // One second apart, so the trees have a definite order.
        tree.createdAt = engine.now() + static_cast<double>(i);
        store->upsertWorldObject(tree);
    }
    store->save();
    auto& c = launch();
    auto summary = c.activeWorldProgress();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->worldNumber, 2);
    EXPECT_EQ(summary->completedElements, 7);
    EXPECT_EQ(summary->capacity, static_cast<std::int64_t>(ForestLayoutCatalog::templates()[1].treeSlots.size()));
}

TEST_F(Worlds, OnlyAnAvailableWorldBecomesActiveAndNotWhileACompletionWaits) {
    WorldRegistry worlds = WorldRegistry::shared();
    worlds.definitions.push_back(WorldDefinition{"isle", "Isle", "", "leaf", WorldAvailability::available, {}});
    worlds.definitions.push_back(WorldDefinition{"dunes", "Dunes", "", "sun", WorldAvailability::comingSoon, {}});
    registry = &worlds;
    auto& c = launch();
    // A world that is only announced is refused without a change, while an available one is
    // accepted and, as the relaunch shows, also stored.
    c.setActiveWorld("dunes");
    EXPECT_EQ(c.activeWorldID().get(), "tannewyk");
    c.setActiveWorld("isle");
    EXPECT_EQ(c.activeWorldID().get(), "isle");
    EXPECT_FALSE(c.activeWorldProgress());
    auto& again = relaunch();
    EXPECT_EQ(again.activeWorldID().get(), "isle");

    again.setActiveWorld("tannewyk");
    again.setFocusMinutes(1);
    again.startFocus();
    writesFail = true;
    finishActiveSession();
    // Writes work again before the switch is tried, so the refusal comes from the completion that
    // still waits to be saved and not from another failed save.
    writesFail = false;
    ASSERT_TRUE(again.pendingCompletionSession());
    again.setActiveWorld("isle");
    EXPECT_EQ(again.activeWorldID().get(), "tannewyk");
}

TEST_F(Worlds, RepeatingAPastFocusPreparesTheNextOne) {
    auto& c = launch();
    UUID study = c.projects().get()[1].id;
    struct Case { std::int64_t minutes; std::int64_t stored; };
    // Lengths are held between 1 and 180, even for the smallest 64-bit value. The 45 comes last
    // because the failed save further down expects to find it still in use.
    for (auto k : {Case{0, 1}, Case{-5, 1}, Case{400, 180}, Case{std::numeric_limits<std::int64_t>::min(), 1}, Case{45, 45}}) {
        EXPECT_EQ(c.applyRepeatSetup({UUID::random(), study, k.minutes, std::string("Again")}, true), RepeatSetupResult::applied);
        EXPECT_EQ(c.settings().get().focusMinutes, k.stored);
    }
    EXPECT_EQ(c.selectedProjectID().get(), study);
    EXPECT_EQ(c.focusIntentionDraft().get(), "Again");
    // Leaving the intention out clears the draft; it does not keep the text from the earlier call.
    c.applyRepeatSetup({UUID::random(), study, 45, std::string("Again")}, false);
    EXPECT_EQ(c.focusIntentionDraft().get(), "");

    EXPECT_EQ(c.applyRepeatSetup({UUID::random(), std::nullopt, 25, std::nullopt}, true), RepeatSetupResult::projectUnavailable);
    c.archiveProject(study);
    EXPECT_EQ(c.applyRepeatSetup({UUID::random(), study, 25, std::nullopt}, true), RepeatSetupResult::projectUnavailable);

    UUID work = c.projects().get()[0].id;
    writesFail = true;
    // The setup is taken over whole or not at all: after the failed save the minutes are still 45,
    // not 30.
    EXPECT_EQ(c.applyRepeatSetup({UUID::random(), work, 30, std::nullopt}, true), RepeatSetupResult::saveFailed);
    EXPECT_EQ(c.persistenceErrorMessage().get(), "ORVANE could not save the repeated focus setup.");
    EXPECT_EQ(c.settings().get().focusMinutes, 45);
    writesFail = false;

    c.setFocusMinutes(1);
    c.startFocus();
    // The two busy states have answers of their own: first the running session is named, then,
    // once it has finished, the break that waits after it.
    EXPECT_EQ(c.applyRepeatSetup({UUID::random(), work, 30, std::nullopt}, true), RepeatSetupResult::sessionActive);
    finishActiveSession();
    EXPECT_EQ(c.applyRepeatSetup({UUID::random(), work, 30, std::nullopt}, true), RepeatSetupResult::breakPending);
}

TEST_F(Worlds, ResettingProgressKeepsProjectsPresetsAndSettings) {
    auto& c = launch();
    PomodoroSettings settings = c.settings().get();
    settings.focusMinutes = 1;
    settings.nagAlarmEnabled = true;
    c.saveTimerSettings(settings);
    // Nothing has been earned yet, so there is nothing to reset.
    EXPECT_FALSE(c.canResetProgress());
    c.startFocus();
    finishActiveSession();
    ASSERT_TRUE(c.isNagAlarmActive().get());
    c.startBreak();
    // Started once more so that the alarm is on while the break runs, which the refused reset
    // below needs to show that it stops it.
    c.startNagAlarm();
    c.resetProgress();   // refused while the break runs, but the alarm stops first
    EXPECT_EQ(c.resetErrorMessage().get(), "Finish or cancel the current session before resetting progress.");
    EXPECT_FALSE(c.isNagAlarmActive().get());
    c.cancelSession();

    // Plain auto makes copies, so the comparison after the reset is with the lists as they were
    // before it.
    auto projects = c.projects().get();
    auto presets = c.timerPresets().get();
    ASSERT_TRUE(c.canResetProgress());
    writesFail = true;
    // A failed reset must leave the tree in place and say so twice, in the reset message and in
    // the status. The successful one that follows clears the message and leaves nothing more to
    // reset.
    c.resetProgress();
    EXPECT_EQ(c.resetErrorMessage().get(), "Could not reset progress.");
    EXPECT_EQ(c.statusText().get(), "Could not reset progress");
    EXPECT_EQ(c.worldState().get().objects.size(), 1u);

    writesFail = false;
    c.resetProgress();
    EXPECT_TRUE(c.worldState().get().objects.empty());
    EXPECT_TRUE(c.sessionHistory().get().empty());
    EXPECT_EQ(c.stats().get().completedFocusSessions, 0);
    EXPECT_FALSE(c.completionEffect().get());
    EXPECT_EQ(c.statusText().get(), "Progress reset");
    EXPECT_FALSE(c.resetErrorMessage().get());
    EXPECT_EQ(c.projects().get(), projects);
    EXPECT_EQ(c.timerPresets().get(), presets);
    EXPECT_EQ(c.settings().get().focusMinutes, 1);
    EXPECT_FALSE(c.canResetProgress());
}

} // namespace
} // namespace orvane
