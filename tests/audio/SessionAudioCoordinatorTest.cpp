/*
 * Drives the session audio coordinator with three sources that write to one journal, and checks
 * who gets permission to play and in what order they are called. Noise and YouTube are doubles,
 * while Spotify is the real controller over a fake app, so that leaving it involves a real
 * hand-off. Everything shares a manual run loop, and posted work advances when a test calls
 * runUntilIdle. Tests take the journal between steps, so each comparison covers only what happened
 * since the last take.
 */
#include "audio/SessionAudioCoordinator.h"

#include "FakeSpotify.h"
#include "YouTubeDoubles.h"
#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orvane::session_audio_coordinator_test {
namespace {

using Strings = std::vector<std::string>;

const std::string playlistLink = "https://open.spotify.com/playlist/37i9dQZF1DX8Uebhn9wzrS";

// One journal for the three sources, so the order of their calls across sources can be checked.
struct Journal {
    Strings entries;
    // Hands over the entries and leaves the journal empty for the next step.
    Strings take() { return std::exchange(entries, {}); }
};

// Each word brings its own leading space, so the result can follow a name directly: allowed alone
// gives " allowed", and neither gives an empty string.
std::string flags(bool allowed, bool authorized) {
    return std::string(allowed ? " allowed" : "") + (authorized ? " authorized" : "");
}

class JournalNoisePlayer final : public FocusSoundPlaying {
public:
    explicit JournalNoisePlayer(Journal& journal) : journal_(journal) {}
    void play(const FocusSoundPlayback& playback) override {
        // Fractions of a second are cut off, so a remaining time of 600 reads "noise play 600".
        journal_.entries.push_back("noise play " + std::to_string(int(playback.remainingSeconds)));
    }
    // Graceful stops come with every sync that does not play; only the immediate one matters here.
    void stop(bool immediately) override {
        if (immediately) journal_.entries.push_back("noise stop now");
    }
    void duck() override {}

private:
    Journal& journal_;
};

// Records only what the coordinator asks of YouTube.
class JournalYouTube final : public YouTubePlaybackController {
public:
    // The base gets working collaborators only to be constructible; sync and stop are overridden
    // here without calling it.
    JournalYouTube(Journal& journal, platform::ManualRunLoop& loop)
        : YouTubePlaybackController(nullptr, collaborators(loop)), journal_(journal) {}
    void sync(const std::optional<FocusSession>&, const YouTubeSoundSettings&, bool allowed, const std::optional<std::string>&,
              bool authorized) override {
        journal_.entries.push_back("youtube sync" + flags(allowed, authorized));
    }
    void stop() override { journal_.entries.push_back("youtube stop"); }

private:
    // Static because it runs while the base is being built, before this object's own members
    // exist.
    static Collaborators collaborators(platform::ManualRunLoop& loop) {
        Collaborators c;
        c.loop = &loop;
        c.player = std::make_unique<testing::FakeYouTubePlayer>();
        c.previewScheduler = std::make_unique<testing::ManualIntervalScheduler>();
        return c;
    }
    Journal& journal_;
};

// The real Spotify controller on a fake Spotify, so its worker and ownership behave as they do.
class JournalSpotify final : public SpotifyPlaybackController {
public:
    JournalSpotify(Journal& journal, std::unique_ptr<testing::FakeSpotify> fake, platform::ManualRunLoop& loop)
        : SpotifyPlaybackController(std::move(fake), false, &loop), journal_(journal) {}
    void sync(const std::optional<FocusSession>& session, const std::string& playlist, bool hasConsented,
              bool allowed, bool authorized) override {
        // Written before the real controller runs, so this entry precedes anything the call itself
        // sets off.
        journal_.entries.push_back("spotify sync" + flags(allowed, authorized));
        SpotifyPlaybackController::sync(session, playlist, hasConsented, allowed, authorized);
    }
    void stop() override {
        journal_.entries.push_back("spotify stop");
        SpotifyPlaybackController::stop();
    }

private:
    Journal& journal_;
};

// Each call makes a session with a new random id, which matters because authorisation is tied to
// the id.
FocusSession focus() {
    FocusSession s;
    s.id = UUID::random();
    s.kind = SessionKind::focus;
    s.status = SessionStatus::running;
    return s;
}

// Consent and playlist are filled in whatever the source, so cases differ only in the source
// chosen and whether sound is enabled.
FocusSoundSettings settings(FocusSoundSource source, bool enabled = true) {
    FocusSoundSettings s;
    s.isEnabled = enabled;
    s.hasAcknowledgedSetup = true;
    s.noiseKind = FocusSoundKind::pink;
    // The key matches the output that the fixture reports, so a level is found for it.
    s.levelsByOutput["speakers"] = 0.6;
    s.source = source;
    s.spotify = SpotifySoundSettings{playlistLink, true};
    return s;
}

// Wires the coordinator to its doubles. The loop, journal and noise controller are declared before
// audio, so they outlive the coordinator that was built on them.
struct Coordinator : ::testing::Test {
    platform::ManualRunLoop loop;
    Journal journal;
    std::unique_ptr<FocusSoundController> noise;
    // Borrowed: the fake itself is handed to the Spotify controller inside audio, so this pointer
    // must not be used once audio is reset.
    testing::FakeSpotify* spotifyApp = nullptr;
    std::unique_ptr<SessionAudioCoordinator> audio;
    FocusSession session = focus();
    // What the engine's callback hands over: the timer's state now.
    double remaining = 600;
    // The settings last applied. The nested callback reads them too, so they have to be set before
    // apply is called.
    FocusSoundSettings current = settings(FocusSoundSource::noise);
    int nestedApplies = 0;

    Coordinator() {
        FocusSoundController::Collaborators c;
        c.loop = &loop;
        c.player = std::make_unique<JournalNoisePlayer>(journal);
        c.previewScheduler = std::make_unique<testing::ManualIntervalScheduler>();
        c.outputProvider = [] { return FocusSoundOutput{"speakers", "Speakers"}; };
        noise = std::make_unique<FocusSoundController>([this] { return loop.clock().now(); }, std::move(c));
        auto fake = std::make_unique<testing::FakeSpotify>(loop);
        spotifyApp = fake.get();
        audio = std::make_unique<SessionAudioCoordinator>(
            *noise, std::make_unique<JournalYouTube>(journal, loop),
            std::make_unique<JournalSpotify>(journal, std::move(fake), loop), &loop);
        // Tests begin with their session authorised; one that replaces the session has to set this
        // again.
        audio->authorizedSessionID = session.id;
    }

    // The engine's callback: a fresh update of the current state.
    void installEngineCallback() {
        // Re-enters apply from inside the noise controller, with whatever the fixture's members
        // hold at that moment.
        noise->onChange = [this] {
            ++nestedApplies;
            audio->apply(session, remaining, 3, current);
        };
    }
    void apply(FocusSoundSource source, bool enabled = true) {
        current = settings(source, enabled);
        audio->apply(session, remaining, 3, current);
        loop.runUntilIdle();
    }
    // Brings Spotify to the point where it owns playback, then discards the entries and commands
    // of the start, so later checks see only what follows.
    void playSpotify() {
        apply(FocusSoundSource::spotify);
        loop.runUntilIdle();
        ASSERT_TRUE(audio->spotify().isOwned.get());
        journal.take();
        spotifyApp->commands();
    }
};

TEST_F(Coordinator, EachSourceGetsItsPermissionAndYouTubeIsStoppedAfterItsSyncUnlessChosen) {
    struct Case {
        FocusSoundSource source;
        bool enabled;
        Strings expected;
    };
    // The cases run in order on one coordinator, so each expectation depends on the source before
    // it. Disabling YouTube while it stays chosen changes no source and brings no stops, whereas
    // moving on to a disabled Spotify first stops both music sources. A music sync says "allowed"
    // only if its source is chosen and enabled.
    const std::vector<Case> cases = {
        {FocusSoundSource::noise, true,
         {"noise play 600", "youtube sync authorized", "youtube stop", "spotify sync authorized"}},
        // The first change away from noise stops the other sources before syncing.
        {FocusSoundSource::youtube, true,
         {"youtube stop", "spotify stop", "youtube sync allowed authorized", "spotify sync authorized"}},
        {FocusSoundSource::youtube, false, {"youtube sync authorized", "spotify sync authorized"}},
        {FocusSoundSource::spotify, false,
         {"youtube stop", "spotify stop", "youtube sync authorized", "youtube stop", "spotify sync authorized"}},
        {FocusSoundSource::noise, false,
         {"youtube stop", "spotify stop", "youtube sync authorized", "youtube stop", "spotify sync authorized"}},
        // Repeated: YouTube is stopped on every call.
        {FocusSoundSource::noise, false, {"youtube sync authorized", "youtube stop", "spotify sync authorized"}},
    };
    for (const auto& c : cases) {
        apply(c.source, c.enabled);
        EXPECT_EQ(journal.take(), c.expected) << int(c.source) << " enabled " << c.enabled;
        EXPECT_EQ(audio->lastSource(), c.source);
    }
}

TEST_F(Coordinator, MusicIsAuthorisedOnlyForTheSessionTheUserAskedFor) {
    struct Case {
        bool hasSession;
        // Three states: true authorises this session, false authorises some other id, and absent
        // authorises none.
        std::optional<bool> authorisedIsSession;   // absent: nothing authorised
        bool authorized;
    };
    // The results match a comparison of two optional ids. No session and no authorised id count as
    // equal, so music is authorised; no session against a foreign id is not.
    const std::vector<Case> cases = {
        {true, true, true}, {true, false, false}, {true, std::nullopt, false},   // restored at launch
        {false, std::nullopt, true}, {false, false, false},
    };
    for (const auto& c : cases) {
        audio->authorizedSessionID.reset();
        if (c.authorisedIsSession) audio->authorizedSessionID = *c.authorisedIsSession ? session.id : UUID::random();
        std::optional<FocusSession> s;
        if (c.hasSession) s = session;
        audio->apply(s, 600, 3, settings(FocusSoundSource::youtube));
        loop.runUntilIdle();
        Strings entries = journal.take();
        std::string suffix = c.authorized ? " authorized" : "";
        // Counted from the end because the first case also has stops in front. With YouTube chosen
        // no stop follows its sync, so the two syncs come last.
        EXPECT_EQ(entries[entries.size() - 2], "youtube sync allowed" + suffix);
        EXPECT_EQ(entries.back(), "spotify sync" + suffix);
    }
    // A session without authorisation still gets its noise.
    audio->authorizedSessionID.reset();
    // The loop is not run afterwards, so the noise must start within the call itself. The 500 sets
    // this entry apart from the earlier ticks of 600.
    audio->apply(session, 500, 3, settings(FocusSoundSource::noise));
    Strings entries = journal.take();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "noise play 500"), entries.end());
}

TEST_F(Coordinator, LeavingSpotifyWaitsForItsWorkerAndThenAppliesTheLastTick) {
    playSpotify();
    // Keeps the fake's work from finishing, so the hand-off stays open until release.
    spotifyApp->holding = true;
    apply(FocusSoundSource::noise);
    // Neither YouTube nor the noise is touched while Spotify may still be playing.
    EXPECT_EQ(journal.take(), Strings{"spotify stop"});
    ASSERT_TRUE(audio->handoff());
    // The last source changes only when the waiting update is applied, not when the user chooses.
    EXPECT_EQ(audio->lastSource(), FocusSoundSource::spotify);

    // Ticks during the hand-off only record the update.
    for (remaining = 599; remaining > 596; --remaining) apply(FocusSoundSource::noise);
    loop.runUntilIdle();
    EXPECT_TRUE(journal.take().empty());
    ASSERT_TRUE(audio->latest());
    EXPECT_EQ(audio->latest()->remaining, 597);

    // A second worker started meanwhile is awaited too.
    audio->spotify().scheduleReconcile();
    spotifyApp->release();
    loop.runUntilIdle();
    EXPECT_EQ(spotifyApp->commands(), Strings{"pause"});
    EXPECT_FALSE(audio->handoff());
    EXPECT_FALSE(audio->handoffBlocked());
    Strings entries = journal.take();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0], "youtube stop");
    // The noise starts from the last recorded tick, 597, and not from the 600 at which the
    // hand-off began.
    EXPECT_NE(std::find(entries.begin(), entries.end(), "noise play 597"), entries.end());
    EXPECT_EQ(audio->lastSource(), FocusSoundSource::noise);
}

TEST_F(Coordinator, SpotifyStillOwningBlocksEverySourceUntilItLetsGoOrIsChosenAgain) {
    playSpotify();
    // With pause failing, the worker ends while Spotify still owns playback. That turns the
    // hand-off into a block instead of completing it.
    spotifyApp->failures.insert_or_assign("pause", SpotifyControlError::failed);
    apply(FocusSoundSource::youtube);
    loop.runUntilIdle();
    EXPECT_FALSE(audio->handoff());
    EXPECT_TRUE(audio->handoffBlocked());
    apply(FocusSoundSource::noise);
    // The only entry is the stop from the first change; choosing noise during the block reaches no
    // source.
    EXPECT_EQ(journal.take(), Strings{"spotify stop"});

    // Spotify lets go: the last update is applied.
    spotifyApp->failures.clear();
    // The retry can pause now, so ownership ends and the noise update held back during the block
    // goes through.
    audio->spotify().scheduleReconcile();
    loop.runUntilIdle();
    EXPECT_FALSE(audio->handoffBlocked());
    EXPECT_FALSE(audio->spotify().isOwned.get());
    Strings entries = journal.take();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "noise play 600"), entries.end());

    // Blocked again (a new session: a failed start is not repeated for the old one), then the user
    // picks Spotify: free at once.
    session = focus();
    // Authorisation follows the id, so the new session would otherwise get no music.
    audio->authorizedSessionID = session.id;
    playSpotify();
    spotifyApp->failures.insert_or_assign("pause", SpotifyControlError::failed);
    apply(FocusSoundSource::noise);
    loop.runUntilIdle();
    ASSERT_TRUE(audio->handoffBlocked());
    journal.take();
    apply(FocusSoundSource::spotify);
    EXPECT_FALSE(audio->handoffBlocked());
    // No stops come before the syncs, because Spotify remained the last source throughout the
    // block and choosing it again is no change.
    EXPECT_EQ(journal.take(), (Strings{"youtube sync authorized", "youtube stop", "spotify sync allowed authorized"}));
}

TEST_F(Coordinator, LeavingSpotifyThatIsNotEngagedAppliesAtOnce) {
    // Spotify is chosen but disabled, so it never starts and there is no worker or ownership to
    // wait for.
    apply(FocusSoundSource::spotify, false);
    ASSERT_FALSE(audio->spotify().isEngaged());
    journal.take();
    apply(FocusSoundSource::youtube);
    EXPECT_FALSE(audio->handoff());
    EXPECT_EQ(journal.take(),
              (Strings{"youtube stop", "spotify stop", "youtube sync allowed authorized", "spotify sync authorized"}));
}

TEST_F(Coordinator, ANestedApplyThroughTheNoiseCallbackEndsAsASingleCallWould) {
    installEngineCallback();
    apply(FocusSoundSource::noise);
    // A preview gives the noise controller something to end, and so a change to report, when the
    // session's audio takes over.
    ASSERT_TRUE(noise->startPreview(std::nullopt, 3, "oak", current));
    audio->apply(std::nullopt, 0, 3, current);
    journal.take();
    apply(FocusSoundSource::youtube);
    // The counter is not reset, so the callback ran exactly once over the whole test, preview
    // included.
    EXPECT_EQ(nestedApplies, 1);
    EXPECT_FALSE(noise->isPreviewing.get());
    EXPECT_EQ(audio->lastSource(), FocusSoundSource::youtube);
    // The nested and the outer call pass the same members, so whichever is recorded last leaves
    // the same update.
    EXPECT_EQ(audio->latest(), (SessionAudioCoordinator::Update{session, remaining, 3, current}));
    // Afterwards a single call changes no source.
    journal.take();
    // Had the nested call left the wrong source behind, this repeat would show a change and its
    // two stops.
    apply(FocusSoundSource::youtube);
    EXPECT_EQ(journal.take(), (Strings{"youtube sync allowed authorized", "spotify sync authorized"}));
}

TEST_F(Coordinator, SuspendAllSilencesEverySourceForGood) {
    installEngineCallback();
    apply(FocusSoundSource::noise);
    journal.take();
    audio->suspendAll();
    Strings entries = journal.take();
    // The nested apply may add entries in the middle, so only the first and the last two are
    // fixed: noise goes silent at once, and the music sources stop at the end.
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0], "noise stop now");
    EXPECT_EQ((Strings{entries.end() - 2, entries.end()}), (Strings{"youtube stop", "spotify stop"}));
    EXPECT_TRUE(audio->latest());   // recorded by the nested apply
    // Later ticks still ask for enabled noise, yet none may start it. The search from position 0
    // finds only entries that begin with "noise play".
    for (int tick = 0; tick < 3; ++tick) apply(FocusSoundSource::noise);
    for (const auto& e : journal.take()) EXPECT_EQ(e.rfind("noise play", 0), std::string::npos) << e;
}

TEST_F(Coordinator, SuspendAllWithoutACallbackLeavesNothingForAHandoffToApply) {
    playSpotify();
    spotifyApp->holding = true;
    apply(FocusSoundSource::noise);
    audio->suspendAll();
    // No callback records a new update here, so the finished hand-off finds nothing to apply.
    EXPECT_FALSE(audio->latest());
    spotifyApp->release();
    loop.runUntilIdle();
    EXPECT_FALSE(audio->handoff());
    // The first stop comes from choosing noise and the other three from suspendAll; releasing the
    // worker adds nothing.
    EXPECT_EQ(journal.take(), (Strings{"spotify stop", "noise stop now", "youtube stop", "spotify stop"}));
}

TEST_F(Coordinator, AGoneCoordinatorNeitherHandsOffNorHearsSpotify) {
    playSpotify();
    // Leaves the worker unfinished, so the coordinator is destroyed in the middle of a hand-off
    // with work still pending.
    spotifyApp->holding = true;
    apply(FocusSoundSource::noise);
    audio.reset();
    loop.runUntilIdle();   // nothing left to call: no crash under the sanitizers
    SUCCEED();
}

} // namespace
} // namespace orvane::session_audio_coordinator_test
