/*
 * Checks when SpotifyPlaybackController starts, pauses, resumes and releases music for a focus
 * session, using a fake Spotify and a hand-driven loop. A test changes the wish through sync(), a
 * preview, dismiss() or retry(), or changes the fake's state as a user would. The controller then
 * works in passes on the loop: runUntilIdle() finishes those that are due, while advance() moves
 * time on for polls and preview deadlines. Assertions compare the fake's log with the controller's
 * status, ownership and error. Much of the behaviour hangs on the key of session id and playlist,
 * which decides whether music may be started again.
 */
#include "audio/SpotifyPlaybackController.h"

#include "FakeSpotify.h"
#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvane::spotify_playback_controller_test {
namespace {

using Strings = std::vector<std::string>;

constexpr char playlistID[] = "37i9dQZF1DX8Uebhn9wzrS";
constexpr char otherID[] = "0123456789abcdefABCDEF";
// The two playlists are given in different forms, a web link and a URI. Both are reduced to the
// bare id, which is what the expected play commands contain.
const std::string link = std::string("https://open.spotify.com/playlist/") + playlistID;
const std::string otherLink = std::string("spotify:playlist:") + otherID;
const std::string play = std::string("play ") + playlistID;
const std::string playOther = std::string("play ") + otherID;

constexpr char following[] = "Spotify follows your focus session";
constexpr char released[] = "Music stopped";
constexpr char needsAttention[] = "Playback needs attention";

// Each call draws a random id and so makes a new key for the controller. Reuse a returned value to
// stay within the same session.
FocusSession session(SessionStatus status = SessionStatus::running, SessionKind kind = SessionKind::focus) {
    FocusSession s;
    s.id = UUID::random();
    s.kind = kind;
    s.status = status;
    return s;
}

// Works on a copy and keeps the id, so the result is the same session in another status and not a
// new one.
FocusSession with(FocusSession s, SessionStatus status) {
    s.status = status;
    return s;
}

struct SpotifyControl : ::testing::Test {
    platform::ManualRunLoop loop;
    // Not owned here: the fake belongs to the controller, and make() replaces both. Do not keep a
    // copy of this pointer across make().
    testing::FakeSpotify* spotify = nullptr;
    std::unique_ptr<SpotifyPlaybackController> controller;
    FocusSession focus = session();
    int changes = 0;

    SpotifyControl() { make(true); }

    // Starts over with a fresh controller and a fresh fake, whose log and scripted failures are
    // empty. `changes` is not reset.
    void make(bool polls) {
        controller.reset();
        auto fake = std::make_unique<testing::FakeSpotify>(loop);
        spotify = fake.get();
        controller = std::make_unique<SpotifyPlaybackController>(std::move(fake), polls, &loop);
        controller->onChange = [this] { ++changes; };
    }

    // The timer's session as the coordinator hands it over: Spotify chosen, consent given and
    // music authorised for it.
    void follow(const std::optional<FocusSession>& s, const std::string& playlist = link) {
        // The three flags are consent, Spotify allowed as the source, and music authorised for
        // this session, in that order.
        controller->sync(s, playlist, true, true, true);
        // Completes the passes that are due without moving the clock, so polls wait for an
        // explicit advance().
        loop.runUntilIdle();
    }
    void reconcile() {
        controller->scheduleReconcile();
        loop.runUntilIdle();
    }
    SpotifyPlaybackController& c() { return *controller; }
};

TEST_F(SpotifyControl, PlaysForTheSessionPausesAndResumesWithItAndLetsGoAtItsEnd) {
    follow(focus);
    // commands() leaves out state reads and empties the log, so a later check sees just what came
    // after this one. Read `calls` instead when state reads matter.
    EXPECT_EQ(spotify->commands(), Strings{play});
    EXPECT_EQ(c().status.get(), following);
    EXPECT_TRUE(c().isOwned.get());
    EXPECT_TRUE(c().isPlaying.get());
    EXPECT_TRUE(c().isMonitoring());

    follow(with(focus, SessionStatus::paused));
    EXPECT_EQ(spotify->commands(), Strings{"pause"});
    EXPECT_EQ(c().status.get(), "Spotify paused");
    EXPECT_TRUE(c().pausedByUs);
    EXPECT_FALSE(c().isPlaying.get());

    // The same session running again: because the controller made the pause itself, it resumes and
    // does not send the playlist anew.
    follow(focus);
    EXPECT_EQ(spotify->commands(), Strings{"resume"});
    EXPECT_EQ(c().status.get(), following);
    EXPECT_FALSE(c().pausedByUs);

    follow(std::nullopt);   // completed
    EXPECT_EQ(spotify->commands(), Strings{"pause"});
    EXPECT_EQ(c().status.get(), released);
    EXPECT_FALSE(c().isOwned.get());
    EXPECT_FALSE(c().isMonitoring());
    EXPECT_FALSE(c().isEngaged());
    // One notice for each follow() above: start, pause, resume and release.
    EXPECT_EQ(changes, 4);
}

TEST_F(SpotifyControl, ATickWithTheSameRequestCostsNothingAndAPauseKeepsTheFailureAndTheUsersPause) {
    follow(focus);
    // Added after the start, so that playback is already owned when the first poll fails.
    spotify->failures.emplace("state", SpotifyControlError::timedOut);
    loop.advance(2);   // the poll finds Spotify silent
    EXPECT_EQ(c().errorMessage.get(), "Spotify did not respond. Open Spotify and try again.");
    EXPECT_EQ(c().status.get(), needsAttention);
    EXPECT_FALSE(c().isMonitoring());
    spotify->calls.clear();

    const auto revision = c().revision();
    for (int tick = 0; tick < 5; ++tick) {
        // No loop run follows, so a worker started by this call would still be there to see. An
        // unchanged request must neither raise the revision nor clear the error.
        c().sync(focus, link, true, true, true);
        EXPECT_EQ(c().revision(), revision);
        EXPECT_FALSE(c().worker());
    }
    // Monitoring ended with the failure, so ten seconds, enough for five polls, bring no read.
    loop.advance(10);
    EXPECT_TRUE(spotify->calls.empty());

    c().userPaused = true;
    // Pausing alters the request but not its key, so the error and the user's pause both survive.
    c().sync(with(focus, SessionStatus::paused), link, true, true, true);
    EXPECT_FALSE(c().request()->running);
    EXPECT_TRUE(c().errorMessage.get());
    EXPECT_TRUE(c().userPaused);

    // The next session starts with a clean slate.
    c().sync(session(), link, true, true, true);
    EXPECT_FALSE(c().errorMessage.get());
    EXPECT_FALSE(c().userPaused);
}

TEST_F(SpotifyControl, NoMusicWithoutAnAuthorisedFocusWithConsentAndAPlaylist) {
    // The defaults describe a request that would play, so a row names just the condition it
    // breaks.
    struct Case {
        const char* what;
        std::optional<FocusSession> session;
        std::string playlist = link;
        bool consent = true, allowed = true, authorized = true;
    };
    const Case cases[] = {
        {"short break", session(SessionStatus::running, SessionKind::shortBreak)},
        {"long break", session(SessionStatus::running, SessionKind::longBreak)},
        {"completed", session(SessionStatus::completed)},
        {"cancelled", session(SessionStatus::cancelled)},
        {"no session", std::nullopt},
        {"not authorised", session(), link, true, true, false},
        {"no consent", session(), link, false, true, true},
        {"another source or switched off", session(), link, true, false, true},
        {"an album link", session(), "https://open.spotify.com/album/37i9dQZF1DX8Uebhn9wzrS"},
    };
    for (const auto& k : cases) {
        // Letting go sends a pause only if Spotify is still playing. If the user has already
        // paused it, the status becomes released without any command.
        for (bool stillPlaying : {true, false}) {
            make(true);
            follow(focus);
            if (!stillPlaying) spotify->current = SpotifyPlayerState::paused;   // the user paused it
            spotify->calls.clear();
            c().sync(k.session, k.playlist, k.consent, k.allowed, k.authorized);
            loop.runUntilIdle();
            EXPECT_FALSE(c().request()) << k.what;
            EXPECT_EQ(c().status.get(), released) << k.what;
            EXPECT_EQ(spotify->commands(), stillPlaying ? Strings{"pause"} : Strings{}) << k.what;
        }
    }
}

TEST_F(SpotifyControl, MusicAlreadyPlayingIsLeftAloneForTheSessionUntilRetry) {
    // Set before the first sync, so the state read that precedes a start finds music the
    // controller does not own.
    spotify->current = SpotifyPlayerState::playing;
    follow(focus);
    EXPECT_EQ(spotify->commands(), Strings{});
    EXPECT_EQ(c().status.get(), "Existing Spotify playback is left unchanged");
    EXPECT_FALSE(c().isOwned.get());
    // The key is marked as attempted although no play was sent. That mark is what blocks later
    // starts.
    EXPECT_EQ(c().attempted(), (SpotifyPlaybackController::Key{focus.id, {playlistID}}));

    // Even once that music stops, nothing is tried again for this session and playlist.
    spotify->current = SpotifyPlayerState::paused;
    spotify->calls.clear();
    reconcile();
    // Pausing and resuming keeps the session id and therefore the attempted key, so Spotify is not
    // even read.
    follow(with(focus, SessionStatus::paused));
    follow(focus);
    loop.advance(10);
    EXPECT_TRUE(spotify->calls.empty());

    // Retry lifts the block on this key. Spotify is no longer playing by now, so the start goes
    // ahead.
    c().retry();
    loop.runUntilIdle();
    EXPECT_EQ(spotify->commands(), Strings{play});
    EXPECT_EQ(c().status.get(), following);
}

TEST_F(SpotifyControl, APauseMadeInSpotifyIsSeenByThePollAndNeverUndone) {
    follow(focus);
    spotify->current = SpotifyPlayerState::paused;
    spotify->calls.clear();
    // Two seconds is one poll interval, hence the single state read expected next.
    loop.advance(2);
    EXPECT_EQ(spotify->calls, Strings{"state"});
    EXPECT_EQ(c().status.get(), "Paused in Spotify \u2014 resume when ready");
    EXPECT_TRUE(c().userPaused);
    EXPECT_FALSE(c().isPlaying.get());
    // A user's pause does not end ownership: the controller still watches this playback and reacts
    // if it starts again.
    EXPECT_TRUE(c().isOwned.get());

    // Pausing and resuming the session does not bring it back either.
    follow(with(focus, SessionStatus::paused));
    follow(focus);
    loop.advance(6);
    EXPECT_EQ(spotify->commands(), Strings{});

    // A resume made in Spotify is paused again while the user's pause stands; a second one means
    // the user has taken over.
    spotify->current = SpotifyPlayerState::playing;
    // The first poll that finds music playing against the user's pause sends a pause of the
    // controller's own. The next one finds it playing despite that and gives up ownership.
    loop.advance(2);
    EXPECT_EQ(spotify->commands(), Strings{"pause"});
    EXPECT_EQ(c().status.get(), "Spotify paused");
    spotify->current = SpotifyPlayerState::playing;
    loop.advance(2);
    EXPECT_EQ(spotify->commands(), Strings{});
    EXPECT_EQ(c().status.get(), "Spotify is now controlled outside ORVANE");

    // The next session is a new key: the user's pause is forgotten and its music starts.
    spotify->current = SpotifyPlayerState::paused;
    follow(session());
    EXPECT_FALSE(c().userPaused);
    EXPECT_EQ(spotify->commands(), Strings{play});
}

TEST_F(SpotifyControl, ResumedInSpotifyWhilePausedByTheSessionStepsBackWithoutACommand) {
    follow(focus);
    follow(with(focus, SessionStatus::paused));
    // Reading the commands here also clears the log, so the check after the poll sees that poll's
    // read alone.
    EXPECT_EQ(spotify->commands(), (Strings{play, "pause"}));
    spotify->current = SpotifyPlayerState::playing;   // the user resumes in Spotify
    loop.advance(2);
    EXPECT_EQ(spotify->calls, Strings{"state"});
    EXPECT_EQ(c().status.get(), "Spotify is now controlled outside ORVANE");
    EXPECT_FALSE(c().isOwned.get());
    // With ownership gone there is nothing left to watch, so polling stops as well.
    EXPECT_FALSE(c().isMonitoring());

    // The rest of the session leaves Spotify alone.
    spotify->calls.clear();
    follow(focus);
    loop.advance(10);
    EXPECT_TRUE(spotify->calls.empty());
}

TEST_F(SpotifyControl, SleepAndDarkDisplaysPauseOnlyTheProgramsOwnMusic) {
    follow(focus);
    spotify->calls.clear();
    // Takes each flag away from its resting value and back: `suspended` rests at false,
    // `available` at true. They are plain fields, so a change has no effect until a pass is
    // requested.
    for (bool* flag : {&c().suspended, &c().available}) {
        *flag = !*flag;
        reconcile();
        EXPECT_EQ(spotify->commands(), Strings{"pause"});
        *flag = !*flag;
        reconcile();
        EXPECT_EQ(spotify->commands(), Strings{"resume"});
    }

    // Paused by the user in Spotify before the night: nothing is resumed in the morning.
    spotify->current = SpotifyPlayerState::paused;
    // Lets a poll record the user's pause before the suspension, so that waking up is not mistaken
    // for the end of a pause made by the controller.
    loop.advance(2);
    c().suspended = true;
    reconcile();
    c().suspended = false;
    reconcile();
    EXPECT_EQ(spotify->commands(), Strings{});
    EXPECT_FALSE(c().isPlaying.get());
}

TEST_F(SpotifyControl, RequestsDuringAPassMakeExactlyOneMorePassThatOthersCanAwait) {
    // The fake now withholds its answers until release(), which keeps a pass open while more
    // requests come in.
    spotify->holding = true;
    c().sync(focus, link, true, true, true);
    loop.runUntilIdle();
    ASSERT_EQ(spotify->calls, Strings{"state"});   // in flight
    auto worker = c().worker();
    ASSERT_TRUE(worker);
    for (int i = 0; i < 5; ++i) c().scheduleReconcile();
    // Requests made during a pass join the running worker and do not create a second one.
    EXPECT_EQ(c().worker(), worker);
    spotify->release();
    loop.runUntilIdle();
    // The start, then one more pass (one more state read), not five.
    EXPECT_EQ(spotify->calls, (Strings{"state", play, "state"}));
    EXPECT_FALSE(c().worker());
    // Two passes but one notice: both belonged to the same worker.
    EXPECT_EQ(changes, 1);

    // The music is let go while a read is in flight: the worker keeps the controller engaged,
    // without a request, until its last pass has released the music.
    spotify->calls.clear();
    spotify->holding = true;
    c().scheduleReconcile();
    loop.runUntilIdle();
    c().stop();
    // A copy is kept because the controller drops its own reference when the work ends.
    worker = c().worker();
    EXPECT_FALSE(c().request());
    EXPECT_TRUE(c().isEngaged());
    bool sawEnd = false;
    worker->whenFinished([&] {
        sawEnd = true;
        // The callback runs after the controller has cleared its worker, so code waiting on it
        // sees the final state.
        EXPECT_FALSE(c().worker());
        EXPECT_FALSE(c().isEngaged());
    });
    spotify->release();
    loop.runUntilIdle();
    // The first read was in flight when stop() came. The extra pass reads again, finds music
    // playing and pauses it.
    EXPECT_EQ(spotify->calls, (Strings{"state", "state", "pause"}));
    EXPECT_EQ(c().status.get(), released);
    EXPECT_TRUE(sawEnd);
    EXPECT_EQ(changes, 2);
}

TEST_F(SpotifyControl, ATestPlaysTenSecondsThenStopsAndASecondOneReplacesIt) {
    // Both calls are refused before anything reaches Spotify: the first for its false flag, the
    // second because a track link names no playlist.
    c().startPreview(link, false);
    c().startPreview("https://open.spotify.com/track/37i9dQZF1DX8Uebhn9wzrS", true);
    loop.runUntilIdle();
    EXPECT_FALSE(c().isPreviewing.get());
    EXPECT_TRUE(spotify->calls.empty());

    c().startPreview(link, true);
    loop.runUntilIdle();
    EXPECT_TRUE(c().isPreviewing.get());
    EXPECT_EQ(spotify->commands(), Strings{play});
    // The settings still name the playlist under test: the test goes on.
    c().sync(std::nullopt, link, true, true, false);
    EXPECT_TRUE(c().request());

    loop.advance(5);
    c().startPreview(otherLink, true);
    loop.runUntilIdle();
    // The first playlist is paused before the second starts, so it is not taken for someone else's
    // playback.
    EXPECT_EQ(spotify->commands(), (Strings{"pause", playOther}));
    loop.advance(5);   // the first test's ten seconds: nothing happens
    EXPECT_TRUE(c().isPreviewing.get());
    EXPECT_EQ(spotify->commands(), Strings{});
    // The second test began at 5 seconds, so its own deadline falls at 15. The first one's, at 10,
    // has passed without effect.
    loop.advance(5);
    EXPECT_EQ(spotify->commands(), Strings{"pause"});
    EXPECT_EQ(c().status.get(), released);
    EXPECT_FALSE(c().isPreviewing.get());
    EXPECT_FALSE(c().isEngaged());
}

TEST_F(SpotifyControl, ASyncThatNoLongerMatchesTheTestWithdrawsItAndASessionEndsIt) {
    c().startPreview(link, true);
    loop.runUntilIdle();
    c().sync(std::nullopt, otherLink, true, true, false);   // another playlist saved meanwhile
    loop.runUntilIdle();
    EXPECT_EQ(spotify->commands(), (Strings{play, "pause"}));
    // Withdrawing the request stops the music but leaves this flag set. It is cleared below, when
    // a session takes over.
    EXPECT_TRUE(c().isPreviewing.get());
    loop.advance(10);   // the deadline finds no request of its own
    EXPECT_TRUE(c().isPreviewing.get());
    EXPECT_EQ(spotify->commands(), Strings{});

    follow(focus);
    EXPECT_FALSE(c().isPreviewing.get());
    // The request now carries the session's id, so it no longer belongs to the test.
    EXPECT_EQ(c().request()->key.sessionID, focus.id);
}

TEST_F(SpotifyControl, DismissKeepsTheMusicOffForThatSessionUntilRetry) {
    follow(focus);
    c().dismiss();
    loop.runUntilIdle();
    EXPECT_EQ(spotify->commands(), (Strings{play, "pause"}));
    EXPECT_EQ(c().status.get(), released);
    // Keeping the request is what lets retry() start again without another sync.
    EXPECT_TRUE(c().request());   // the wish stays; only this key is off

    follow(with(focus, SessionStatus::paused));
    follow(focus);
    EXPECT_EQ(spotify->commands(), Strings{});

    c().retry();
    loop.runUntilIdle();
    EXPECT_EQ(spotify->commands(), Strings{play});
    EXPECT_TRUE(c().isOwned.get());
}

TEST_F(SpotifyControl, WithoutPollingSpotifyIsReadOnlyWhenSomethingAsks) {
    // Replaces the polling controller that the fixture's constructor made.
    make(false);
    follow(focus);
    EXPECT_FALSE(c().isMonitoring());
    spotify->current = SpotifyPlayerState::paused;
    spotify->calls.clear();
    loop.advance(60);
    EXPECT_TRUE(spotify->calls.empty());
    // An explicit pass still reads the state, and so notices the pause that a minute without polls
    // had missed.
    reconcile();
    EXPECT_EQ(c().status.get(), "Paused in Spotify \u2014 resume when ready");
}

TEST_F(SpotifyControl, AFailedStartKeepsOwnershipAndIsNotMadeAgainForThatKey) {
    // Both settings are needed: this one keeps the fake from playing, the next makes the command
    // report an error.
    spotify->playStarts = false;
    spotify->failures.emplace("play", SpotifyControlError::didNotStart);
    follow(focus);
    EXPECT_EQ(spotify->commands(), Strings{play});
    EXPECT_EQ(c().errorMessage.get(), "Spotify did not start playback. Check the playlist and your Spotify account.");
    EXPECT_EQ(c().status.get(), needsAttention);
    // Ownership is kept after a failed start, so what was sent to Spotify can still be released
    // later.
    EXPECT_TRUE(c().isOwned.get());
    EXPECT_FALSE(c().isPlaying.get());
    EXPECT_FALSE(c().isMonitoring());

    // Retry alone only checks the playback it still owns; it never starts the playlist again.
    c().retry();
    loop.runUntilIdle();
    follow(with(focus, SessionStatus::paused));
    follow(focus);
    EXPECT_EQ(spotify->commands(), Strings{});
    EXPECT_TRUE(c().isOwned.get());
    EXPECT_FALSE(c().errorMessage.get());

    // Dismiss, then retry: released, then a fresh start.
    spotify->failures.clear();
    spotify->playStarts = true;
    // Gives up ownership, which is what stood between retry() and a new start.
    c().dismiss();
    loop.runUntilIdle();
    EXPECT_EQ(c().status.get(), released);
    c().retry();
    loop.runUntilIdle();
    EXPECT_EQ(spotify->commands(), Strings{play});
    EXPECT_EQ(c().status.get(), following);
}

TEST_F(SpotifyControl, ANewSessionAfterAFailedStartReleasesTheOldOneAndStartsAfresh) {
    spotify->playStarts = false;
    spotify->failures.emplace("play", SpotifyControlError::didNotStart);
    follow(focus);
    spotify->failures.clear();
    spotify->playStarts = true;
    spotify->calls.clear();
    // The new session clears the old error, and its pass first releases the old key and then
    // starts under the new one.
    follow(session());
    EXPECT_EQ(spotify->commands(), Strings{play});   // Spotify was not playing: released without a pause
    EXPECT_TRUE(c().isPlaying.get());
    EXPECT_FALSE(c().errorMessage.get());
}

TEST_F(SpotifyControl, WhileAFailureStandsNothingStartsButOwnedPlaybackIsStillReleased) {
    follow(focus);
    // The next session arrives while Spotify refuses: the old music cannot be let go.
    spotify->failures.emplace("state", SpotifyControlError::denied);
    FocusSession next = session();
    // Syncing the new session clears errors, but the pass must release the old music first. Its
    // state read is refused, so ownership stays with the old session.
    follow(next);
    EXPECT_EQ(c().errorMessage.get(), "ORVANE could not control Spotify: the session bus refused access.");
    EXPECT_TRUE(c().isOwned.get());
    spotify->failures.clear();
    spotify->calls.clear();

    // The next pass anything asks for releases it, and starts nothing while the failure stands.
    reconcile();
    // The error is still set, although the fake no longer fails. It holds back the new start but
    // not the release.
    EXPECT_EQ(spotify->commands(), Strings{"pause"});
    EXPECT_FALSE(c().isOwned.get());
    EXPECT_EQ(c().status.get(), released);
    c().retry();
    loop.runUntilIdle();
    EXPECT_EQ(spotify->commands(), Strings{play});
    // After retry() ownership belongs to the waiting session, not to the one whose music was just
    // released.
    EXPECT_EQ(c().owned()->sessionID, next.id);
}

} // namespace
} // namespace orvane::spotify_playback_controller_test
