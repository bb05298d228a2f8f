#include "audio/FocusSoundController.h"
#include "audio/FocusSoundEngine.h"
#include "audio/FocusSoundEngineError.h"
#include "audio/SessionAudioCoordinator.h"
#include "audio/YouTubePlaybackController.h"

#include "FakeAudio.h"
#include "FakeSpotify.h"
#include "YouTubeDoubles.h"
#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::focus_sound_controller_test {
namespace {

using testing::FakeAudioSystem;

constexpr char sessionSentence[] = "Focus Sound could not start. Check your audio output and try again.";
constexpr char previewStartSentence[] = "The sound preview could not start. Check your audio output and try again.";
constexpr char previewStoppedSentence[] = "The sound preview stopped. Check your audio output and try again.";

class RecordingPlayer final : public FocusSoundPlaying {
public:
    std::vector<std::string> calls;   // "play", "stop now", "stop", "duck"
    std::vector<FocusSoundPlayback> plays;
    bool fails = false;

    void play(const FocusSoundPlayback& playback) override {
        calls.push_back("play");
        plays.push_back(playback);
        if (fails) throw FocusSoundEngineError(FocusSoundEngineError::Reason::couldNotStart);
    }
    void stop(bool immediately) override { calls.push_back(immediately ? "stop now" : "stop"); }
    void duck() override { calls.push_back("duck"); }
};

using ManualScheduler = testing::ManualIntervalScheduler;

FocusSoundSettings enabled(const std::string& output = "speakers", double level = 0.6) {
    FocusSoundSettings s;
    s.isEnabled = true;
    s.hasAcknowledgedSetup = true;
    s.noiseKind = FocusSoundKind::pink;
    if (!output.empty()) s.levelsByOutput[output] = level;
    return s;
}

FocusSession focus(SessionStatus status = SessionStatus::running, std::optional<std::string> species = std::nullopt) {
    FocusSession s;
    s.id = UUID::random();
    s.kind = SessionKind::focus;
    s.status = status;
    s.rewardTreeSpeciesID = std::move(species);
    return s;
}

FocusSession pause() {
    FocusSession s = focus();
    s.kind = SessionKind::shortBreak;
    return s;
}

struct ControllerTest : ::testing::Test {
    platform::ManualRunLoop loop;
    std::optional<FocusSoundOutput> current = FocusSoundOutput{"speakers", "Speakers"};
    RecordingPlayer* player = nullptr;
    ManualScheduler* scheduler = nullptr;
    std::unique_ptr<FocusSoundController> sound;
    int changes = 0;

    ControllerTest() {
        FocusSoundController::Collaborators c;
        auto recording = std::make_unique<RecordingPlayer>();
        player = recording.get();
        c.player = std::move(recording);
        auto manual = std::make_unique<ManualScheduler>();
        scheduler = manual.get();
        c.previewScheduler = std::move(manual);
        c.outputProvider = [this] { return current; };
        sound = std::make_unique<FocusSoundController>([this] { return loop.clock().now(); }, std::move(c));
        sound->onChange = [this] { ++changes; };
    }
};

TEST_F(ControllerTest, AFocusSessionPlaysItsTextureAtTheOutputsLevel) {
    auto session = focus(SessionStatus::running, "maple");
    sound->sync(session, 130, enabled(), 1200);
    ASSERT_EQ(player->plays.size(), 1u);
    const auto p = player->plays.back();
    EXPECT_EQ(p.sessionID, session.id);
    EXPECT_EQ(p.remainingSeconds, 1200);
    EXPECT_FALSE(p.isPaused);
    EXPECT_EQ(p.level, 0.6);
    EXPECT_EQ(p.noiseKind, FocusSoundKind::pink);
    EXPECT_FALSE(p.isPreview);

    auto paused = session;
    paused.status = SessionStatus::paused;
    sound->sync(paused, 131, enabled(), 900);
    EXPECT_TRUE(player->plays.back().isPaused);
    EXPECT_EQ(player->plays.back().texture, p.texture) << "planting meanwhile keeps the session's texture";

    // Completing or cancelling ends it with the glide; a suspension at once.
    auto completed = session;
    completed.status = SessionStatus::completed;
    sound->sync(completed, 131, enabled(), 0);
    EXPECT_EQ(player->calls.back(), "stop");
    sound->suspended = true;
    sound->sync(session, 131, enabled(), 800);
    EXPECT_EQ(player->calls.back(), "stop now");
    EXPECT_EQ(player->plays.size(), 2u);
}

TEST_F(ControllerTest, TheTextureComesFromTheForestThatReceivesTheNextObject) {
    // The built-in catalog fills forests of 500 trees. The seeds are the 64-bit FNV-1a hashes of
    // "tannewyk:<forest>:<species>" and the cutoffs 600 + seed mod 451, worked out apart from the
    // program; a fourth voice joins per 125 trees of the forest.
    constexpr std::uint64_t oak0 = 0x4ed0705e9eb37bdfull, oak1 = 0xb7a01070312ff98cull, pine0 = 0xc23f5e2702514428ull,
                            pine1 = 0x3f30fad2f87e19edull, birch2 = 0x7bf7f2876b57720aull;
    struct Case {
        std::int64_t trees;
        std::optional<std::string> species;
        FocusSoundTexture texture;
    };
    const Case cases[] = {
        {-5, std::nullopt, {oak0, 732, 1}},   // no trees yet: the first forest, unplanted
        {0, std::nullopt, {oak0, 732, 1}},
        {124, std::nullopt, {oak0, 732, 1}},
        {125, std::nullopt, {oak0, 732, 2}},
        {499, std::nullopt, {oak0, 732, 4}},   // the last tree of the first forest
        {500, std::nullopt, {oak1, 753, 1}},   // the next forest starts with one voice
        {760, std::nullopt, {oak1, 753, 3}},
        {7, "pine", {pine0, 1007, 1}},
        {640, "pine", {pine1, 885, 2}},
        {1000, "birch", {birch2, 1050, 1}},
    };
    for (const auto& [trees, species, texture] : cases) {
        sound->sync(focus(SessionStatus::running, species), trees, enabled(), 600);
        EXPECT_EQ(player->plays.back().texture, texture) << trees << " " << species.value_or("(no species)");
    }
}

TEST_F(ControllerTest, ABreakForgetsTheTexture) {
    auto first = focus();
    sound->sync(first, 3, enabled(), 600);
    ASSERT_TRUE(sound->snapshot());
    sound->sync(pause(), 4, enabled(), 300);
    EXPECT_FALSE(sound->snapshot());
    EXPECT_EQ(player->calls.back(), "stop");
    sound->sync(first, 600, enabled(), 500);   // derived anew, from the trees of this moment
    EXPECT_EQ(sound->snapshot()->second.voiceCount, player->plays.back().texture.voiceCount);
    EXPECT_NE(player->plays.back().texture, player->plays.front().texture);
}

TEST_F(ControllerTest, NothingPlaysUntilSwitchedOnSetUpAndGivenALevel) {
    auto session = focus();
    auto off = enabled();
    off.isEnabled = false;
    auto notSetUp = enabled();
    notSetUp.hasAcknowledgedSetup = false;
    for (const auto& settings : {off, notSetUp, enabled("headphones"), enabled("speakers", 0)})
        sound->sync(session, 0, settings, 600);
    EXPECT_TRUE(player->plays.empty());

    // A new output without a level: silence, and a preview is refused without a message.
    current = FocusSoundOutput{"usb", "USB Headset"};
    sound->outputDidChange();
    sound->sync(session, 0, enabled(), 600);
    EXPECT_TRUE(player->plays.empty());
    EXPECT_EQ(player->calls.back(), "stop now");
    EXPECT_FALSE(sound->startPreview(std::nullopt, 0, "oak", enabled()));
    EXPECT_FALSE(sound->errorMessage.get());

    current.reset();
    sound->outputDidChange();
    EXPECT_FALSE(sound->output.get());
    EXPECT_FALSE(sound->startPreview(std::nullopt, 0, "oak", enabled()));
}

TEST_F(ControllerTest, AFailureSticksUntilTheOutputChanges) {
    player->fails = true;
    auto session = focus();
    sound->sync(session, 0, enabled(), 600);
    EXPECT_TRUE(sound->failed);
    EXPECT_EQ(sound->errorMessage.get(), sessionSentence);
    sound->sync(session, 0, enabled(), 599);
    sound->sync(session, 0, enabled(), 598);
    EXPECT_EQ(player->plays.size(), 1u) << "no further attempt";
    EXPECT_EQ(player->calls.back(), "stop now");
    EXPECT_EQ(sound->errorMessage.get(), sessionSentence);

    player->fails = false;
    sound->outputDidChange();
    EXPECT_FALSE(sound->failed);
    EXPECT_FALSE(sound->errorMessage.get());
    EXPECT_EQ(changes, 1);
    sound->sync(session, 0, enabled(), 597);
    EXPECT_EQ(player->plays.size(), 2u);
}

TEST_F(ControllerTest, APreviewPlaysTenSecondsOutsideFocusSessions) {
    EXPECT_FALSE(sound->startPreview(focus(), 0, "oak", enabled())) << "refused during a focus session";
    EXPECT_FALSE(sound->errorMessage.get());
    sound->suspended = true;
    EXPECT_FALSE(sound->startPreview(std::nullopt, 0, "oak", enabled()));
    sound->suspended = false;

    auto settings = enabled();
    settings.isEnabled = false;   // a preview needs neither the switch nor the setup
    ASSERT_TRUE(sound->startPreview(pause(), 12, "birch", settings));
    EXPECT_TRUE(sound->isPreviewing.get());
    const auto first = player->plays.back();
    EXPECT_TRUE(first.isPreview);
    EXPECT_EQ(first.remainingSeconds, 10);
    EXPECT_EQ(first.texture, FocusSoundTexture::make(0, "birch", 12));
    EXPECT_EQ(scheduler->interval, 10);

    // The sync keeps it going with the time left and the current level.
    loop.advance(4);
    settings.levelsByOutput["speakers"] = 0.3;
    sound->sync(std::nullopt, 12, settings, 0);
    EXPECT_EQ(player->plays.back().sessionID, first.sessionID);
    EXPECT_DOUBLE_EQ(player->plays.back().remainingSeconds, 6);
    EXPECT_EQ(player->plays.back().level, 0.3);

    // Another preview starts afresh.
    ASSERT_TRUE(sound->startPreview(std::nullopt, 12, "birch", settings));
    EXPECT_NE(player->plays.back().sessionID, first.sessionID);
    EXPECT_EQ(player->plays.back().remainingSeconds, 10);

    scheduler->fire();
    EXPECT_FALSE(sound->isPreviewing.get());
    EXPECT_EQ(player->calls.back(), "stop");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(scheduler->handler) << "it fires once";
}

TEST_F(ControllerTest, AFocusSessionEndsAPreviewAtOnceAndPlaysItsOwnSound) {
    ASSERT_TRUE(sound->startPreview(std::nullopt, 0, "oak", enabled()));
    auto session = focus();
    player->calls.clear();
    sound->sync(session, 0, enabled(), 1500);
    EXPECT_FALSE(sound->isPreviewing.get());
    EXPECT_EQ(player->calls, (std::vector<std::string>{"stop now", "play"}));
    EXPECT_EQ(player->plays.back().sessionID, session.id);

    // Without a level left for the output the preview ends too.
    sound->sync(std::nullopt, 0, enabled(), 0);
    ASSERT_TRUE(sound->startPreview(std::nullopt, 0, "oak", enabled()));
    sound->sync(std::nullopt, 0, enabled("speakers", 0), 0);
    EXPECT_FALSE(sound->isPreviewing.get());
}

TEST_F(ControllerTest, PreviewFailuresHaveTheirOwnSentences) {
    player->fails = true;
    EXPECT_FALSE(sound->startPreview(std::nullopt, 0, "oak", enabled()));
    EXPECT_EQ(sound->errorMessage.get(), previewStartSentence);
    EXPECT_EQ(player->calls.back(), "stop now");
    EXPECT_FALSE(sound->isPreviewing.get());

    player->fails = false;
    ASSERT_TRUE(sound->startPreview(std::nullopt, 0, "oak", enabled()));
    EXPECT_FALSE(sound->errorMessage.get()) << "a new preview clears the last failure";
    player->fails = true;
    sound->sync(std::nullopt, 0, enabled(), 0);
    EXPECT_EQ(sound->errorMessage.get(), previewStoppedSentence);
    EXPECT_FALSE(sound->isPreviewing.get());
}

TEST_F(ControllerTest, DuckingGoesToThePlayer) {
    sound->duck();
    EXPECT_EQ(player->calls.back(), "duck");
}

// With the engine on a sound system of its own.
struct ControllerOnEngineTest : ::testing::Test {
    platform::ManualRunLoop loop;
    FakeAudioSystem audio;
    std::unique_ptr<FocusSoundController> sound;

    void make() {
        FocusSoundController::Collaborators c;
        c.loop = &loop;
        c.audioSystem = &audio;
        c.previewScheduler = std::make_unique<ManualScheduler>();
        sound = std::make_unique<FocusSoundController>([this] { return loop.clock().now(); }, std::move(c));
    }
    FocusSoundEngine& engine() { return static_cast<FocusSoundEngine&>(sound->player()); }
};

TEST_F(ControllerOnEngineTest, AnOutputChangeRestartsTheSessionOnTheNewOutput) {
    audio.setDevice("speakers", "Speakers");
    make();
    auto settings = enabled("speakers", 0.6);
    settings.levelsByOutput["headphones"] = 0.25;
    auto session = focus();
    sound->onChange = [&] { sound->sync(session, 9, settings, 1000); };
    sound->sync(session, 9, settings, 1200);
    audio.outputs.back()->pull(48000 * 25);
    const auto texture = sound->snapshot()->second;
    EXPECT_NEAR(engine().renderer()->gain(), 0.6, 1e-3);

    audio.setDevice("headphones", "Headphones");
    EXPECT_EQ(sound->output.get(), (FocusSoundOutput{"headphones", "Headphones"}));
    ASSERT_EQ(audio.outputs.size(), 2u);
    EXPECT_EQ(audio.outputs[0]->stopCount, 1) << "stopped at once, no glide";
    EXPECT_EQ(engine().renderer()->gain(), 0) << "a new fade-in";
    EXPECT_EQ(engine().renderer()->controls().level, 0.25);
    EXPECT_EQ(sound->snapshot()->second, texture);

    // The stream moved by the server: the same.
    audio.outputs.back()->reconfigure(false);
    EXPECT_EQ(audio.outputs.size(), 3u);
}

TEST_F(ControllerOnEngineTest, AnOutputThatNeverStartsFailsOnceWithoutARestartLoop) {
    audio.setDevice("speakers", "Speakers");
    audio.canStart = false;
    make();
    int changes = 0;
    auto session = focus();
    sound->onChange = [&] {
        ++changes;
        sound->sync(session, 0, enabled(), 1000);
    };
    for (int tick = 0; tick < 5; ++tick) {
        sound->sync(session, 0, enabled(), 1200 - tick);
        loop.advance(1);
    }
    EXPECT_EQ(audio.outputs.size(), 1u);
    EXPECT_TRUE(sound->failed);
    EXPECT_EQ(sound->errorMessage.get(), sessionSentence);
    EXPECT_EQ(changes, 0);
}

TEST(FocusSoundControllerDefaults, WithoutASoundSystemItIsSilentAndHasNoOutput) {
    platform::ManualRunLoop loop;
    FocusSoundController::Collaborators c;
    c.loop = &loop;
    c.previewScheduler = std::make_unique<ManualScheduler>();
    FocusSoundController sound([&] { return loop.clock().now(); }, std::move(c));
    EXPECT_FALSE(sound.output.get());
    sound.output.set(FocusSoundOutput{"speakers", "Speakers"});
    sound.sync(focus(), 0, enabled(), 600);
    EXPECT_TRUE(sound.failed);
    EXPECT_EQ(sound.errorMessage.get(), sessionSentence);
    EXPECT_THROW(FocusSoundController([&] { return loop.clock().now(); }, FocusSoundController::Collaborators{}),
                 std::invalid_argument);
}

TEST(SessionAudioCoordinator, TheNoisePlaysOnlyForTheNoiseSource) {
    platform::ManualRunLoop loop;
    FocusSoundController::Collaborators c;
    auto recording = std::make_unique<RecordingPlayer>();
    auto* player = recording.get();
    c.player = std::move(recording);
    c.previewScheduler = std::make_unique<ManualScheduler>();
    c.outputProvider = [] { return FocusSoundOutput{"speakers", "Speakers"}; };
    FocusSoundController noise([&] { return loop.clock().now(); }, std::move(c));
    SessionAudioCoordinator audio(noise, testing::makeYouTubeController(loop),
                                  std::make_unique<SpotifyPlaybackController>(std::make_unique<testing::FakeSpotify>(loop), true, &loop),
                                  &loop);
    audio.spotify().suspended = true;

    auto settings = enabled();
    settings.source = FocusSoundSource::spotify;
    audio.apply(focus(), 600, 3, settings);
    EXPECT_TRUE(player->plays.empty());
    ASSERT_TRUE(audio.latest());
    EXPECT_EQ(audio.latest()->trees, 3);
    settings.source = FocusSoundSource::noise;
    loop.runUntilIdle();   // Spotify's release finishes first
    audio.apply(focus(), 600, 3, settings);
    EXPECT_EQ(player->plays.size(), 1u);
}

TEST(SessionAudioCoordinator, SpotifyIsAskedOnlyForTheAuthorisedSessionWithItsSourceChosen) {
    platform::ManualRunLoop loop;
    FocusSoundController::Collaborators c;
    c.player = std::make_unique<RecordingPlayer>();
    c.previewScheduler = std::make_unique<ManualScheduler>();
    c.outputProvider = [] { return FocusSoundOutput{"speakers", "Speakers"}; };
    FocusSoundController noise([&] { return loop.clock().now(); }, std::move(c));
    SessionAudioCoordinator audio(noise, testing::makeYouTubeController(loop),
                                  std::make_unique<SpotifyPlaybackController>(std::make_unique<testing::FakeSpotify>(loop), true, &loop),
                                  &loop);

    auto settings = enabled();
    settings.source = FocusSoundSource::spotify;
    settings.spotify = SpotifySoundSettings{"https://open.spotify.com/playlist/37i9dQZF1DX8Uebhn9wzrS", true};
    FocusSession session = focus();
    audio.apply(session, 600, 3, settings);
    EXPECT_FALSE(audio.spotify().request());   // nobody authorised it
    audio.authorizedSessionID = session.id;
    audio.apply(session, 600, 3, settings);
    ASSERT_TRUE(audio.spotify().request());
    EXPECT_EQ(audio.spotify().request()->key.sessionID, session.id);
    settings.source = FocusSoundSource::noise;
    loop.runUntilIdle();
    audio.apply(session, 600, 3, settings);
    EXPECT_FALSE(audio.spotify().request());
}

} // namespace
} // namespace orvane::focus_sound_controller_test
