#include "audio/FocusSoundController.h"
#include "audio/SessionAudioCoordinator.h"
#include "audio/YouTubePlaybackController.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

FocusSoundSettings settingsWithLevel(const std::string& output, double level) {
    FocusSoundSettings settings;
    settings.levelsByOutput[output] = level;
    return settings;
}

TEST(FocusSoundController, PreviewIsRefusedDuringFocusWhileSuspendedAndWithoutALevel) {
    FocusSoundController sound;
    sound.output.set(FocusSoundOutput{"speakers", "Speakers"});
    FocusSession focus;
    FocusSession pause;
    pause.kind = SessionKind::shortBreak;

    EXPECT_FALSE(sound.startPreview(focus, 3, "oak", settingsWithLevel("speakers", 0.5)));
    EXPECT_FALSE(sound.startPreview(std::nullopt, 3, "oak", settingsWithLevel("speakers", 0)));
    EXPECT_FALSE(sound.startPreview(std::nullopt, 3, "oak", settingsWithLevel("headphones", 0.5)));
    sound.suspended = true;
    EXPECT_FALSE(sound.startPreview(std::nullopt, 3, "oak", settingsWithLevel("speakers", 0.5)));
    sound.suspended = false;
    EXPECT_FALSE(sound.isPreviewing.get());

    EXPECT_TRUE(sound.startPreview(pause, 3, "oak", settingsWithLevel("speakers", 0.5)));
    EXPECT_TRUE(sound.isPreviewing.get());
    sound.stopPreview(true);
    EXPECT_FALSE(sound.isPreviewing.get());
    EXPECT_FALSE(sound.player().renderer());
}

TEST(FocusSoundController, DuckingRaisesTheRevisionOnlyWhileNoisePlays) {
    FocusSoundController sound;
    sound.duck();   // no renderer: nothing to dip
    sound.player().play(FocusSoundPlayback{});
    auto renderer = sound.player().renderer();
    ASSERT_TRUE(renderer);
    sound.duck();
    sound.duck();
    EXPECT_EQ(renderer->controls().duckRevision, 2u);
}

TEST(YouTubePlaybackController, PreviewIsRefusedWithASessionWithoutConsentOrLevel) {
    YouTubeSoundSettings settings;
    settings.link = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
    settings.hasConsented = true;
    settings.levelsByOutput["speakers"] = 0.4;

    YouTubePlaybackController player;
    EXPECT_FALSE(player.startPreview(settings, std::string("headphones")));
    auto noConsent = settings;
    noConsent.hasConsented = false;
    EXPECT_FALSE(player.startPreview(noConsent, std::string("speakers")));
    player.sessionID = UUID::random();
    EXPECT_FALSE(player.startPreview(settings, std::string("speakers")));
    player.sessionID.reset();
    EXPECT_TRUE(player.startPreview(settings, std::string("speakers")));
    EXPECT_TRUE(player.isPresented.get());
}

TEST(SessionAudioCoordinator, MakesItsOwnSpotifyPlayerAndKeepsWhatItWasToldToFollow) {
    FocusSoundController noise;
    SessionAudioCoordinator audio(noise, std::make_unique<YouTubePlaybackController>());
    audio.spotify().suspended = true;
    audio.apply(std::nullopt, 0, 3, FocusSoundSettings{});
    ASSERT_TRUE(audio.target());
    EXPECT_EQ(audio.target()->treeCount, 3);
}

} // namespace
} // namespace orvane
