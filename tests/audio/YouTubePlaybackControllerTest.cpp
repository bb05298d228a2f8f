/*
 * Checks the controller that decides when YouTube plays along with a focus session. Session,
 * settings, output and authorisation go in through sync; the fake player records the commands that
 * come out and sends page events back, which move the status, the error message and the
 * checkpoints. Time is moved by hand: the loop's clock covers the start-up limit and the
 * checkpoint spacing, and a separate scheduler ends previews. Tests that begin with playing()
 * already have that start's load and commands on record, so some clear the commands before they
 * look for a reaction.
 */
#include "audio/YouTubePlaybackController.h"

#include "YouTubeDoubles.h"
#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::you_tube_playback_controller_test {
namespace {

using testing::FakeYouTubePlayer;
using testing::ManualIntervalScheduler;
using Kind = YouTubePlayerEvent::Kind;

constexpr char video[] = "dQw4w9WgXcQ";
constexpr char otherVideo[] = "9bZkp7q19f0";
const std::string single = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
const std::string playlist = "https://www.youtube.com/watch?v=dQw4w9WgXcQ&list=PLFgquLnL59alCl_2TQvOiD5Vgm1hCaGSI";
const std::string timedOut = "YouTube did not start. Check your connection or try another video.";

struct YouTubeControllerTest : ::testing::Test {
    // Order matters here: makeYouTubeController fills player and scheduler while youtube is
    // initialised, so both must be declared above it, or their own nullptr initialisers would run
    // later and wipe the pointers. loop comes first because the controller is given its address
    // and must not outlive it.
    platform::ManualRunLoop loop;
    FakeYouTubePlayer* player = nullptr;
    ManualIntervalScheduler* scheduler = nullptr;
    std::unique_ptr<YouTubePlaybackController> youtube = testing::makeYouTubeController(loop, &player, &scheduler);
    std::vector<std::pair<std::string, YouTubeProgress>> checkpoints;
    FocusSession session = focus();

    YouTubeControllerTest() {
        youtube->onCheckpoint = [this](const std::string& link, const YouTubeProgress& p) { checkpoints.emplace_back(link, p); };
    }

    // Each call draws a random id, so calling it again is how a test begins a new session, while a
    // copy with another status remains the same session.
    static FocusSession focus(SessionStatus status = SessionStatus::running, SessionKind kind = SessionKind::focus) {
        FocusSession s;
        s.id = UUID::random();
        s.kind = kind;
        s.status = status;
        return s;
    }
    // Only "speakers" has a level, which is what makes a preview on headphones fail.
    static YouTubeSoundSettings settings(const std::string& link = single, double level = 0.6) {
        YouTubeSoundSettings s;
        s.link = link;
        s.hasConsented = true;
        s.levelsByOutput["speakers"] = level;
        return s;
    }
    void sync(std::optional<FocusSession> s, const YouTubeSoundSettings& with = settings(), bool authorized = true) {
        youtube->sync(s, with, true, std::string("speakers"), authorized);
    }
    void send(YouTubePlayerEvent e) { player->send(e); }
    void state(YouTubePlayerState s) { send(YouTubePlayerEvent::changed(s)); }
    void report(double seconds, const std::string& id = video, bool ended = false, std::int64_t index = 0) {
        send(YouTubePlayerEvent::reported({id, index, seconds, false, ended}));
    }
    // A session page that loaded and plays.
    void playing(const YouTubeSoundSettings& with = settings()) {
        // The load only prepares the page; ready draws the play command and the playing state
        // confirms it, so the three steps stay in this order.
        sync(session, with);
        send(YouTubePlayerEvent::ready());
        state(YouTubePlayerState::playing);
    }
    int loads() const { return int(player->loads.size()); }
    std::string lastCommand() const { return player->commands.empty() ? "" : player->commands.back(); }
};

TEST_F(YouTubeControllerTest, StartsOnlyForItsAuthorisedFocusSessionAndPreviewsGoOnWithout) {
    auto noConsent = settings();
    noConsent.hasConsented = false;
    // Each of the six calls up to the check falls short in one respect: a break, no session, no
    // authorisation, no consent, level zero, and the third argument false.
    sync(focus(SessionStatus::running, SessionKind::shortBreak));
    sync(std::nullopt);
    sync(session, settings(), false);
    sync(session, noConsent);
    sync(session, settings(single, 0));
    youtube->sync(session, settings(), false, std::string("speakers"), true);
    EXPECT_EQ(loads(), 0);
    EXPECT_FALSE(youtube->isPresented.get());

    sync(std::nullopt);
    ASSERT_TRUE(youtube->startPreview(settings(), std::string("speakers")));
    // A sync without a session leaves the preview running and still passes on a new level, 0.3 as
    // volume 30; level zero ends even a preview.
    sync(std::nullopt);
    sync(std::nullopt, settings(single, 0.3));
    EXPECT_TRUE(youtube->isPreviewing.get());
    EXPECT_EQ(lastCommand(), "volume 30");
    sync(std::nullopt, settings(single, 0));
    EXPECT_FALSE(youtube->isPreviewing.get());
    EXPECT_EQ(lastCommand(), "unload");
}

TEST_F(YouTubeControllerTest, ASessionPageLoadsOnceAndPlaysWhenReady) {
    auto stored = settings();
    stored.progress = YouTubeProgress{video, 0, 80, false, false};
    sync(session, stored);
    EXPECT_EQ(youtube->status.get(), "Connecting to YouTube…");
    ASSERT_EQ(player->loads.size(), 1u);
    EXPECT_EQ(player->loads[0].progress, stored.progress);
    EXPECT_DOUBLE_EQ(player->loads[0].volume, 0.6);
    send(YouTubePlayerEvent::ready());
    EXPECT_EQ(lastCommand(), "play");
    state(YouTubePlayerState::playing);
    EXPECT_EQ(youtube->status.get(), "Playing with your focus session");
    EXPECT_TRUE(youtube->isPlaying.get());

    // Pausing and resuming the session only commands the same page.
    auto paused = session;
    paused.status = SessionStatus::paused;
    sync(paused);
    // The pause command and the new status come from the sync itself, before the page has
    // confirmed anything.
    EXPECT_EQ(lastCommand(), "pause");
    EXPECT_EQ(youtube->status.get(), "Playback paused");
    state(YouTubePlayerState::paused);
    sync(session);
    EXPECT_EQ(lastCommand(), "play");
    EXPECT_EQ(loads(), 1);
}

TEST_F(YouTubeControllerTest, APausedSessionPausesAPageThatStartsPlayingByItself) {
    playing();
    auto paused = session;
    paused.status = SessionStatus::paused;
    sync(paused);
    state(YouTubePlayerState::paused);
    // Cleared so that the pause found below can only be the answer to the page's own start; the
    // session's state outranks the page.
    player->commands.clear();
    state(YouTubePlayerState::playing);   // the player's own play button
    EXPECT_EQ(player->commands, std::vector<std::string>{"pause"});
    EXPECT_EQ(youtube->status.get(), "Playback paused");
}

TEST_F(YouTubeControllerTest, APauseInsideThePlayerHoldsUntilTheUserPlaysAgain) {
    playing();
    // No pause was commanded, so the controller takes this state as the user's own wish. It
    // outlives a repeated sync and a sleep and wake, neither of which may send play.
    state(YouTubePlayerState::paused);
    EXPECT_TRUE(youtube->userPaused);
    EXPECT_EQ(youtube->status.get(), "Music paused");
    player->commands.clear();
    sync(session);
    youtube->systemSleeping = true;
    youtube->reconcilePlayback();
    youtube->systemSleeping = false;
    youtube->reconcilePlayback();
    EXPECT_TRUE(player->commands.empty());

    // The card's play control.
    youtube->userPaused = youtube->isPlaying.get();
    // isPlaying was false, so the line above clears userPaused; reconcilePlayback then turns the
    // cleared flag into the play command.
    youtube->reconcilePlayback();
    EXPECT_EQ(player->commands, std::vector<std::string>{"play"});

    // A playing state clears it as well.
    state(YouTubePlayerState::paused);
    EXPECT_TRUE(youtube->userPaused);
    state(YouTubePlayerState::playing);
    EXPECT_FALSE(youtube->userPaused);

    // And so does a new session.
    state(YouTubePlayerState::paused);
    session = focus();
    sync(session);
    EXPECT_FALSE(youtube->userPaused);
    EXPECT_EQ(player->loads.size(), 2u);
}

TEST_F(YouTubeControllerTest, TheLastVideosEndFinishesPlaybackAndAMiddleVideosEndChangesNothing) {
    playing(settings(playlist));
    // The ended flag of the latest report tells the two cases apart: an ended state after a report
    // without it is just the step between two videos of the list.
    report(200, otherVideo, false, 1);
    state(YouTubePlayerState::ended);
    EXPECT_EQ(youtube->status.get(), "Playing with your focus session");
    EXPECT_FALSE(youtube->userPaused);

    report(300, otherVideo, true, 2);
    state(YouTubePlayerState::ended);
    EXPECT_EQ(youtube->status.get(), "Playback finished. Your timer is still running.");
    // Finishing sets the same flag as a pause by the user, which keeps the next sync from starting
    // the playlist over.
    EXPECT_TRUE(youtube->userPaused);
    EXPECT_TRUE(checkpoints.back().second.ended);
    player->commands.clear();
    sync(session, settings(playlist));
    EXPECT_TRUE(player->commands.empty());
}

TEST_F(YouTubeControllerTest, AFailureStaysOnShowUntilARetry) {
    playing();
    // The page is unloaded, yet the controller stays presented so the message can be read. A sync
    // or stop for the same session neither clears the message nor loads a page; retry does both.
    send(YouTubePlayerEvent::failed("This video is unavailable or private. Choose another link."));
    EXPECT_EQ(youtube->errorMessage.get(), "This video is unavailable or private. Choose another link.");
    EXPECT_EQ(youtube->status.get(), "Playback unavailable");
    EXPECT_TRUE(youtube->isPresented.get());
    EXPECT_EQ(lastCommand(), "unload");

    sync(session);
    youtube->stop();
    EXPECT_TRUE(youtube->errorMessage.get());   // the stop keeps the message
    sync(session);
    EXPECT_EQ(loads(), 1);

    youtube->retry();
    EXPECT_EQ(loads(), 2);
    EXPECT_FALSE(youtube->errorMessage.get());
}

TEST_F(YouTubeControllerTest, AfterTheCardsStopTheSameSessionNeverRestartsByItself) {
    playing();
    // The noted id is what later syncs are held against: pausing and resuming keep it and load
    // nothing, while focus() draws a new one and loads a second page.
    youtube->dismissedSessionID = youtube->sessionID;
    youtube->stop();
    EXPECT_EQ(youtube->status.get(), "Ready to play");
    auto paused = session;
    paused.status = SessionStatus::paused;
    sync(paused);
    sync(session);
    EXPECT_EQ(loads(), 1);
    session = focus();
    sync(session);
    EXPECT_EQ(loads(), 2);
}

TEST_F(YouTubeControllerTest, CheckpointsWhilePlayingAtPausesAndWhileHeldPaused) {
    playing();
    // Clock and position move together, one second a step. Checkpoints fall on the reports of 0,
    // 15 and 30; 31 comes only one second after the last and is not kept.
    for (int second = 0; second <= 31; ++second) {
        loop.advance(1);
        report(second);
    }
    // At the first report, then every 15 seconds.
    ASSERT_EQ(checkpoints.size(), 3u);
    EXPECT_EQ(checkpoints[1].second.seconds, 15);
    EXPECT_EQ(checkpoints[2].first, single);

    auto paused = session;
    paused.status = SessionStatus::paused;
    // The pause adds one checkpoint when it is commanded and one when the page confirms it. While
    // paused each report is kept, even the same position twice, which makes 7.
    sync(paused);
    EXPECT_EQ(checkpoints.size(), 4u);
    state(YouTubePlayerState::paused);
    EXPECT_EQ(checkpoints.size(), 5u);
    report(32);
    report(32);
    EXPECT_EQ(checkpoints.size(), 7u);
}

TEST_F(YouTubeControllerTest, APlaylistKeepsPositionsOfAnyVideoASingleVideoOnlyItsOwn) {
    playing();
    // The link names one video, so a position in another must not be stored against it, neither on
    // the report nor at the pause.
    report(10, otherVideo);
    state(YouTubePlayerState::paused);
    EXPECT_TRUE(checkpoints.empty());
    EXPECT_TRUE(YouTubePlaybackController::progressMatchesLink(otherVideo, playlist));
    EXPECT_FALSE(YouTubePlaybackController::progressMatchesLink(otherVideo, single));
    EXPECT_FALSE(YouTubePlaybackController::progressMatchesLink(video, "https://www.youtube.com/playlist"));
    EXPECT_FALSE(YouTubePlaybackController::progressMatchesLink(video, "not a link"));

    session = focus();
    playing(settings(playlist));
    report(10, otherVideo);
    ASSERT_EQ(checkpoints.size(), 1u);
    EXPECT_EQ(checkpoints[0], std::make_pair(playlist, YouTubeProgress{otherVideo, 0, 10, false, false}));
}

TEST_F(YouTubeControllerTest, TheFinalPositionAfterAStopArrivesUnlessAnotherPageStarted) {
    playing();
    report(40);
    youtube->stop();
    // The fake holds back the unload's completion, so the stop has returned while the last
    // position is still owed. finishUnload delivers it and adds exactly one checkpoint.
    std::size_t before = checkpoints.size();
    player->finishUnload(player->unloads.size() - 1, YouTubeProgress{video, 0, 41.5, false, false});
    ASSERT_EQ(checkpoints.size(), before + 1);
    EXPECT_EQ(checkpoints.back().second.seconds, 41.5);
    EXPECT_EQ(youtube->resumeCache()->progress.seconds, 41.5);

    // The next page of the same link resumes there.
    session = focus();
    sync(session);
    // settings() carries no progress, so 41.5 can only come from what the controller remembered
    // itself.
    EXPECT_EQ(player->loads.back().progress->seconds, 41.5);

    state(YouTubePlayerState::playing);
    report(50);
    youtube->stop();
    // Taken before the next sync, which could add an unload of its own and shift what the last
    // index means.
    std::size_t stale = player->unloads.size() - 1;
    session = focus();
    sync(session);   // another page starts before the last position came
    before = checkpoints.size();
    player->finishUnload(stale, YouTubeProgress{video, 0, 51, false, false});
    EXPECT_EQ(checkpoints.size(), before);
}

TEST_F(YouTubeControllerTest, ALevelChangeIsAVolumeCommandAndLevelZeroStops) {
    playing();
    sync(session, settings(single, 0.25));
    EXPECT_EQ(lastCommand(), "volume 25");
    EXPECT_EQ(loads(), 1);
    sync(session, settings(single, 0));
    EXPECT_EQ(lastCommand(), "unload");
    EXPECT_FALSE(youtube->isPresented.get());
}

TEST_F(YouTubeControllerTest, TheStartUpTimeOutFailsOnlyWhilePlaybackIsWanted) {
    sync(session);
    // The limit lies between the two steps: 24.9 seconds is short of it, 25.1 is past.
    loop.advance(24.9);
    EXPECT_FALSE(youtube->errorMessage.get());
    loop.advance(0.2);
    EXPECT_EQ(youtube->errorMessage.get(), timedOut);

    // Not while the session is paused, nor once it plays, nor for a page that was replaced.
    auto paused = focus(SessionStatus::paused);
    // Syncing this new session clears the earlier message; 30 seconds then go by without another,
    // since a paused session is not waiting for playback.
    sync(paused);
    loop.advance(30);
    EXPECT_FALSE(youtube->errorMessage.get());
    session = focus();
    sync(session);
    send(YouTubePlayerEvent::ready());
    state(YouTubePlayerState::playing);
    loop.advance(30);
    EXPECT_FALSE(youtube->errorMessage.get());
    youtube->stop();
    session = focus();
    sync(session);
    loop.sleep(26);   // the machine slept through the wait: it counts
    // The small step lets the loop run what fell due during the 26 seconds asleep.
    loop.advance(0.01);
    EXPECT_EQ(youtube->errorMessage.get(), timedOut);
}

TEST_F(YouTubeControllerTest, APreviewPlaysTenSecondsAndGivesWayToASession) {
    auto noConsent = settings();
    noConsent.hasConsented = false;
    // Refused in turn: no consent, a host that is not YouTube's, an output without a level, and a
    // session already present. None of them may load a page.
    EXPECT_FALSE(youtube->startPreview(noConsent, std::string("speakers")));
    EXPECT_FALSE(youtube->startPreview(settings("https://example.com/watch?v=dQw4w9WgXcQ"), std::string("speakers")));
    EXPECT_FALSE(youtube->startPreview(settings(), std::string("headphones")));
    youtube->sessionID = UUID::random();
    EXPECT_FALSE(youtube->startPreview(settings(), std::string("speakers")));
    youtube->sessionID.reset();
    EXPECT_EQ(loads(), 0);

    ASSERT_TRUE(youtube->startPreview(settings(), std::string("speakers")));
    send(YouTubePlayerEvent::ready());
    EXPECT_FALSE(scheduler->handler);   // ten seconds of playing, not of loading
    state(YouTubePlayerState::playing);
    EXPECT_EQ(youtube->status.get(), "Preview ends after 10 seconds");
    EXPECT_DOUBLE_EQ(scheduler->interval, 10);
    report(5);
    state(YouTubePlayerState::paused);
    EXPECT_TRUE(checkpoints.empty());   // previews keep no position
    scheduler->fire();
    EXPECT_FALSE(youtube->isPreviewing.get());
    EXPECT_FALSE(youtube->isPresented.get());

    ASSERT_TRUE(youtube->startPreview(settings(), std::string("speakers")));
    sync(session);
    EXPECT_FALSE(youtube->isPreviewing.get());
    EXPECT_TRUE(youtube->isPresented.get());
    // Two previews and the session's own page: the session does not take over the page of the
    // preview.
    EXPECT_EQ(loads(), 3);
}

TEST_F(YouTubeControllerTest, EventsOfAStoppedPlayerAreIgnored) {
    playing();
    youtube->stop();
    player->commands.clear();
    // The fake delivers events even after a stop, as a page with messages still under way might.
    // With the commands cleared, a reaction of the controller would show.
    send(YouTubePlayerEvent::ready());
    state(YouTubePlayerState::playing);
    send(YouTubePlayerEvent::failed("late"));
    EXPECT_FALSE(youtube->errorMessage.get());
    EXPECT_FALSE(youtube->isPlaying.get());
    EXPECT_TRUE(player->commands.empty());
}

} // namespace
} // namespace orvane::you_tube_playback_controller_test
