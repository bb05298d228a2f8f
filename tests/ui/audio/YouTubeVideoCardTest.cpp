/*
 * Checks the YouTube card from view tree to player: a headless driver or window renders it over a
 * real playback controller, while a fake player records the commands it receives. Player events
 * are sent by hand, so a test first syncs a session, then reports ready and a state, then updates
 * the driver before reading texts, labels and symbols. Taps travel the other way, from the card
 * through the controller into the fake's command list. The later tests place the shared host view
 * in real windows and check the bare surface with and without such a view.
 */
#include "audio/YouTubePlaybackController.h"
#include "ui/audio/YouTubePlayerSurface.h"
#include "ui/audio/YouTubeVideoCard.h"

#include "SoundViewChecks.h"
#include "audio/YouTubeDoubles.h"
#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/NativeView.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewDriver.h"
#include "support/TempDirectory.h"
#include "ui/design/OrvaneDesign.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

using namespace platform::ui;
using testing::FakeYouTubePlayer;

const std::string link = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
constexpr char failure[] = "This video cannot be played here. Open it on YouTube instead.";

// The card over a playback controller whose player records its commands, playing for a running
// focus session the user authorised.
struct YouTubeCard : ::testing::Test {
    platform::ManualRunLoop loop;
    // Filled in by makeYouTubeController through its address. It has to stay declared before
    // youtube: members initialise in declaration order, so placed after it, the nullptr
    // initialiser would wipe the pointer just stored.
    FakeYouTubePlayer* player = nullptr;
    std::unique_ptr<YouTubePlaybackController> youtube = testing::makeYouTubeController(loop, &player);
    FocusSession session;
    int retries = 0;

    YouTubeCard() {
        session.id = UUID::random();
        session.kind = SessionKind::focus;
        session.status = SessionStatus::running;
    }
    // Hands the controller the fixture's session as it stands now, with settings that stay the
    // same from call to call, so a test changes session.status and calls this again to act out a
    // session update. The level is keyed by the same output name that is passed as the current
    // one.
    void sync() {
        YouTubeSoundSettings settings;
        settings.link = link;
        settings.hasConsented = true;
        settings.levelsByOutput["speakers"] = 0.5;
        youtube->sync(session, settings, true, std::string("speakers"), true);
    }
    void state(YouTubePlayerState s) { player->send(YouTubePlayerEvent::changed(s)); }
    // The sync comes first so that the controller has a session and a link before the player
    // reports anything.
    void play() {
        sync();
        player->send(YouTubePlayerEvent::ready());
        state(YouTubePlayerState::playing);
    }

    // The padding of 10 is part of the numbers used below: with the card's own 8 it puts the video
    // at 18, and 10 + 8 + 360 + 8 + 10 gives the width of 396.
    View card() {
        // On the companion panel's surface.
        return View(YouTubeVideoCard{*youtube, [this] { ++retries; }}).padding(10).background(OrvanePalette::surface());
    }
    std::unique_ptr<ViewDriver> drive() {
        return std::make_unique<ViewDriver>(card(), Size{396, 279}, Environment{}.withRunLoop(loop));
    }
    // Looks through all nodes, so a missing label is a plain false that a test can expect.
    static bool shows(ViewDriver& d, const std::string& label) {
        return !d.findAll([&](const Node& n) { return n.accessibility.label == label; }).empty();
    }
};

TEST_F(YouTubeCard, TheOverlayShowsAFailureOrTheLoadingPageAndGoesOnceItPlayed) {
    auto d = drive();
    // Nothing loaded: only the black video area and the controller's status.
    EXPECT_TRUE(d->text("Ready to play"));
    EXPECT_EQ(testing::symbolNames(*d), (std::vector<std::string>{"play.fill", "arrow.up.right.square", "stop.fill"}));

    sync();
    d->update();
    EXPECT_EQ(d->texts(youtube->status.get()).size(), 2u);   // over the video and in the row
    EXPECT_EQ(testing::symbolNames(*d).front(), "play.rectangle");
    EXPECT_EQ(d->text(youtube->status.get()).fill(), (RGBA{1, 1, 1, 0.85}));
    testing::snapshotsInBothAppearances(*d, "youtube-card-loading");

    player->send(YouTubePlayerEvent::ready());
    state(YouTubePlayerState::playing);
    d->update();
    EXPECT_EQ(testing::symbolNames(*d), (std::vector<std::string>{"pause.fill", "arrow.up.right.square", "stop.fill"}));
    // Down from two to one: the copy over the video went with the overlay, the one in the row
    // stays.
    EXPECT_EQ(d->texts(youtube->status.get()).size(), 1u);
    EXPECT_TRUE(d->label("Pause YouTube"));
    testing::snapshotsInBothAppearances(*d, "youtube-card-playing");

    // Paused after playing: still no overlay.
    state(YouTubePlayerState::paused);
    d->update();
    EXPECT_EQ(testing::symbolNames(*d).front(), "play.fill");
    EXPECT_TRUE(d->label("Resume YouTube"));

    // Having played keeps the loading overlay away, but a failure still brings the overlay back.
    player->send(YouTubePlayerEvent::failed(failure));
    d->update();
    EXPECT_TRUE(d->text(failure));
    EXPECT_TRUE(d->text("Playback needs attention"));
    // The warning symbol leads and no play.fill or pause.fill follows it: a failed video offers
    // only opening and stopping beside the retry.
    EXPECT_EQ(testing::symbolNames(*d), (std::vector<std::string>{"exclamationmark.triangle", "arrow.up.right.square", "stop.fill"}));
    EXPECT_FALSE(shows(*d, "Resume YouTube"));
    EXPECT_FALSE(shows(*d, "Pause YouTube"));
    EXPECT_EQ(d->label("Open on YouTube").node().help, "Open on YouTube");
    EXPECT_EQ(d->label("Stop YouTube").node().help, "Stop music; keep focusing");
    testing::snapshotsInBothAppearances(*d, "youtube-card-error");
    // The card only runs the callback it was given, which counts here; the controller's own retry
    // is called directly in the stop test.
    d->tap(d->text("Retry"));
    EXPECT_EQ(retries, 1);
}

TEST_F(YouTubeCard, PauseAsksTheControllerAndResumeWithdrawsTheUsersPause) {
    auto d = drive();
    play();
    d->update();
    // Forgets the commands from loading and starting, so the exact lists below hold only what the
    // taps caused.
    player->commands.clear();
    d->tap(d->label("Pause YouTube"));
    EXPECT_TRUE(youtube->userPaused);
    EXPECT_EQ(player->commands, std::vector<std::string>{"pause"});

    // The fake records "pause" without changing state, so the paused report must be sent by hand
    // before the card offers Resume.
    state(YouTubePlayerState::paused);
    d->update();
    d->tap(d->label("Resume YouTube"));
    EXPECT_FALSE(youtube->userPaused);
    EXPECT_EQ(player->commands, (std::vector<std::string>{"pause", "play"}));

    d->tap(d->label("Open on YouTube"));
    EXPECT_EQ(player->commands.back(), "open");
}

TEST_F(YouTubeCard, StopKeepsTheMusicOffForTheRestOfTheSessionUntilRetry) {
    auto d = drive();
    play();
    d->update();
    d->tap(d->label("Stop YouTube"));
    EXPECT_EQ(youtube->dismissedSessionID, session.id);
    EXPECT_FALSE(youtube->isPresented.get());
    EXPECT_EQ(player->commands.back(), "unload");

    // The session goes on: every later update leaves the music off.
    const auto loads = player->loads.size();
    sync();
    // Neither a repeated sync nor a pause and resume changes the session's id, and the dismissal
    // is held against that id.
    session.status = SessionStatus::paused;
    sync();
    session.status = SessionStatus::running;
    sync();
    EXPECT_EQ(player->loads.size(), loads);

    // Retrying lifts the dismissal and loads exactly once, without waiting for another sync.
    youtube->retry();
    EXPECT_EQ(player->loads.size(), loads + 1);
    EXPECT_FALSE(youtube->dismissedSessionID);

    // A stop outside any session dismisses nothing.
    youtube->sessionID.reset();
    YouTubeVideoCard::stopForSession(*youtube);
    EXPECT_FALSE(youtube->dismissedSessionID);
}

TEST_F(YouTubeCard, TheCardShownInASecondPlaceTakesThePlayerAndTheFirstShowsBlack) {
    platform::display::HeadlessHost host{loop};
    testing::TempDirectory temp;
    auto hostView = player->hostView();
    hostView->setVisible(true);
    auto open = [&](const char* title) {
        // Each call builds a new card over the same controller, so both windows compete for the
        // player's single host view.
        auto window = host.createWindow(platform::display::WindowOptions::normal(title, {396, 279}));
        window->setContent(std::make_shared<ViewContent>(card(), Environment{}.withRunLoop(loop)));
        window->show();
        loop.runUntilIdle();
        return window;
    };
    // Reads the middle of the video area from the written image: 18 + 360 / 2 = 198 across and 18
    // + 203 / 2, about 120, down. Pending drawing is flushed first so that the image is current.
    auto videoPixel = [&](platform::display::Window& window) {
        auto png = temp.path() / "window.png";
        window.displayIfNeeded();
        window.writePNG(png);
        return pixelOf(png, 198, 120);
    };

    auto first = open("Panel");
    EXPECT_EQ(hostView->window(), first);
    // The video area of the card: 10 + 8 in, 360 × 203.
    EXPECT_EQ(hostView->frame(), (Rect{18, 18, 360, 203}));

    auto second = open("Elsewhere");
    EXPECT_EQ(hostView->window(), second);
    // A redraw of the first card must not pull the player back, which the window check after the
    // pixel confirms.
    first->setNeedsDisplay();
    EXPECT_EQ(videoPixel(*first), 0xff000000u);   // the card's own black fill
    EXPECT_EQ(hostView->window(), second);

    // Closing the second window leaves the host view in no window, although the first is still
    // open.
    second->close();
    EXPECT_FALSE(hostView->window());
    first->close();
}

TEST(YouTubePlayerSurface, WithoutAHostViewItHoldsNothing) {
    ViewDriver none(View(YouTubePlayerSurface{nullptr}).frame(100, 60), Size{100, 60});
    EXPECT_TRUE(none.findAll([](const Node& n) { return std::string(n.kindName()) == "NativeView"; }).empty());
    ViewDriver some(View(YouTubePlayerSurface{std::make_shared<NativeView>()}).frame(100, 60), Size{100, 60});
    auto found = some.findAll([](const Node& n) { return std::string(n.kindName()) == "NativeView"; });
    // Stops the test here when nothing was found, since found[0] would then be out of range.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].frame(), (Rect{0, 0, 100, 60}));
}

} // namespace
} // namespace orvane
