/*
 * Drives the embedded player against fake web views, a recording browser and a clock moved by
 * hand. A load writes an HTML page that carries a token; the page talks back through JSON messages
 * that must repeat that token, and commands go out as script calls. An unload asks the page for a
 * last position and tears it down once the answer or a one-second limit arrives. The tests play
 * the page's part themselves, so the order in which they post, answer and advance the clock is
 * what they check.
 */
#include "audio/YouTubeEmbeddedPlayer.h"

#include "platform/foundation/Json.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/NativeView.h"
#include "platform/web/FakeWebView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::you_tube_embedded_player_test {
namespace {

using platform::web::FakeWebView;

constexpr char video[] = "dQw4w9WgXcQ";
const std::string stoppedSentence = "The YouTube player stopped unexpectedly. Try again.";
const std::string networkSentence = "YouTube could not be reached. Check your connection and try again.";

// views and browser borrow objects whose ownership passes to the player, so they are for use only
// while player lives. loop is declared before player and so is destroyed after it, which matters
// because the player is given its address.
struct YouTubePlayerTest : ::testing::Test {
    platform::ManualRunLoop loop;
    platform::web::FakeWebViewFactory* views = nullptr;
    platform::web::RecordingURLOpener* browser = nullptr;
    std::unique_ptr<YouTubeEmbeddedPlayer> player;
    std::vector<YouTubePlayerEvent> events;

    YouTubePlayerTest() {
        YouTubeEmbeddedPlayer::Collaborators c;
        c.loop = &loop;
        auto factory = std::make_unique<platform::web::FakeWebViewFactory>();
        views = factory.get();
        auto opener = std::make_unique<platform::web::RecordingURLOpener>();
        browser = opener.get();
        c.webViews = std::move(factory);
        c.browser = std::move(opener);
        player = std::make_unique<YouTubeEmbeddedPlayer>(std::move(c));
        player->onEvent = [this](const YouTubePlayerEvent& e) { events.push_back(e); };
    }

    FakeWebView& load(std::optional<YouTubeProgress> progress = std::nullopt) {
        player->load(YouTubeLink{video, std::nullopt, 0}, progress, 0.5);
        return views->last();
    }
    // The token the page was written with.
    static std::string tokenOf(const FakeWebView& view) {
        // The marker "const config = " is 15 characters long, so start lands on the first
        // character of the JSON, which runs up to the semicolon before "const post". Both markers
        // have to match the script text the player writes; a change there breaks the tests that
        // post messages.
        const std::string& html = view.loads.at(0).html;
        auto start = html.find("const config = ") + 15;
        auto end = html.find(";\nconst post", start);
        return platform::json::parse(html.substr(start, end - start))["token"].get<std::string>();
    }
    // body is a copy, so the token is added without touching the caller's object. A message with
    // another page's token is dropped, which would leave events empty for the wrong reason.
    static Json message(const FakeWebView& view, Json body) {
        body["token"] = tokenOf(view);
        return body;
    }
    // Leaves out index, live and ended; the tests expect them to read as 0, false and false.
    static Json progressAt(double seconds) { return {{"event", "progress"}, {"video", video}, {"seconds", seconds}}; }
};

TEST_F(YouTubePlayerTest, APageIsWrittenHiddenAndShownWhenItsPlayerIsReady) {
    EXPECT_TRUE(views->made.empty());   // nothing before the first load
    auto& page = load();
    ASSERT_EQ(page.loads.size(), 1u);
    EXPECT_EQ(page.loads[0].baseURL, "https://orvane.invalid/");
    EXPECT_EQ(page.attached, player->hostView());
    EXPECT_FALSE(page.visible);
    EXPECT_EQ(tokenOf(page).size(), 36u);

    page.postMessage(message(page, {{"event", "ready"}}));
    EXPECT_TRUE(page.visible);
    page.postMessage(message(page, {{"event", "state"}, {"state", 1}}));
    page.postMessage(message(page, progressAt(8)));
    EXPECT_EQ(events, (std::vector<YouTubePlayerEvent>{YouTubePlayerEvent::ready(),
                                                       YouTubePlayerEvent::changed(YouTubePlayerState::playing),
                                                       YouTubePlayerEvent::reported({video, 0, 8, false, false})}));
    EXPECT_EQ(player->lastProgress(), (YouTubeProgress{video, 0, 8, false, false}));
}

TEST_F(YouTubePlayerTest, CommandsReachOnlyTheLivePage) {
    player->play();
    player->setVolume(1);
    EXPECT_TRUE(views->made.empty());
    auto& page = load();
    player->play();
    player->pause();
    // 0.125 is 12.5 percent and is rounded up to 13, as the script call carries a whole percent.
    player->setVolume(0.125);
    EXPECT_EQ(page.scripts(), (std::vector<std::string>{"player && player.playVideo()", "player && player.pauseVideo()",
                                                        "player && player.setVolume(13)"}));
    player->unload(nullptr);
    // The page is still there to give its answer, but commands no longer reach it, so the position
    // question stays the last script.
    player->play();
    EXPECT_EQ(page.scripts().back(), "orvaneProgress()");
}

TEST_F(YouTubePlayerTest, MessagesOfAnEarlierPageAndAfterAnUnloadHasBegunAreDropped) {
    auto& first = load();
    // Built from the first page, so it carries that page's token; posting it through the second
    // view shows that the token decides, not the view it arrives by.
    Json earlier = message(first, {{"event", "ready"}});
    auto& second = load();
    EXPECT_TRUE(first.tornDown);   // a new page replaces the old one at once
    second.postMessage(earlier);
    EXPECT_TRUE(events.empty());

    second.postMessage(message(second, progressAt(3)));
    ASSERT_EQ(events.size(), 1u);
    player->unload(nullptr);
    EXPECT_FALSE(second.tornDown);   // it plays on until its last position is in
    // This message has the right token and is dropped all the same, because the unload has begun.
    second.postMessage(message(second, {{"event", "state"}, {"state", 2}}));
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(YouTubePlayerTest, AnUnloadCompletesOnceWithThePagesAnswer) {
    auto& page = load();
    page.postMessage(message(page, progressAt(30)));
    std::vector<std::optional<YouTubeProgress>> finals;
    player->unload([&](std::optional<YouTubeProgress> last) { finals.push_back(last); });
    ASSERT_EQ(page.scripts().back(), "orvaneProgress()");
    page.answer(page.evaluations.size() - 1, Json{{"video", video}, {"seconds", 31.5}, {"index", 0}, {"live", false}, {"ended", false}});
    // Two seconds go past the one-second limit, so a limit still pending after the answer would
    // show up here as a second entry in finals.
    loop.advance(2);
    EXPECT_EQ(finals, (std::vector<std::optional<YouTubeProgress>>{YouTubeProgress{video, 0, 31.5, false, false}}));
    EXPECT_TRUE(page.tornDown);
    EXPECT_FALSE(player->hasLivePage());
}

TEST_F(YouTubePlayerTest, AnUnloadThePageNeverAnswersEndsASecondLaterWithTheLastReport) {
    auto& page = load();
    page.postMessage(message(page, progressAt(30)));
    std::vector<std::optional<YouTubeProgress>> finals;
    player->unload([&](std::optional<YouTubeProgress> last) { finals.push_back(last); });
    // 0.9 is short of the one-second limit; the next 0.2 brings the total to 1.1 and past it.
    loop.advance(0.9);
    EXPECT_TRUE(finals.empty());
    loop.advance(0.2);
    EXPECT_EQ(finals, (std::vector<std::optional<YouTubeProgress>>{YouTubeProgress{video, 0, 30, false, false}}));
    EXPECT_TRUE(page.tornDown);

    // An answer that is no position also falls back to the last report.
    auto& next = load();
    next.postMessage(message(next, progressAt(12)));
    player->unload([&](std::optional<YouTubeProgress> last) { finals.push_back(last); });
    next.answer(next.evaluations.size() - 1, Json(nullptr));
    ASSERT_EQ(finals.size(), 2u);
    EXPECT_EQ(finals[1]->seconds, 12);

    // Without a live page it completes at once, with none.
    player->unload([&](std::optional<YouTubeProgress> last) { finals.push_back(last); });
    ASSERT_EQ(finals.size(), 3u);
    EXPECT_FALSE(finals[2]);
}

TEST_F(YouTubePlayerTest, TearingDownAStalePageLeavesTheCurrentOne) {
    auto& old = load();
    int completions = 0;
    player->unload([&](std::optional<YouTubeProgress>) { ++completions; });
    // Loading while the old page still owes its answer leaves two endings to keep apart: the old
    // one must complete its own callback once and must not touch the new page.
    auto& current = load();
    loop.advance(1.5);   // the old page's limit passes after the new page came
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(old.tornDown);
    EXPECT_FALSE(current.tornDown);
    EXPECT_TRUE(player->hasLivePage());
    player->play();
    EXPECT_EQ(current.scripts().back(), "player && player.playVideo()");
}

TEST_F(YouTubePlayerTest, FailuresOfTheLivePageReachTheOwner) {
    auto& page = load();
    // The player reports each of the three failures in order and keeps the page, so the later ones
    // still arrive after the first.
    page.postMessage(message(page, {{"event", "error"}, {"code", 150}}));
    page.failProvisionalLoad();
    page.endWebProcess();
    EXPECT_EQ(events, (std::vector<YouTubePlayerEvent>{
                          YouTubePlayerEvent::failed("This video can only be played on YouTube, or it is unavailable. "
                                                     "Choose another video or open it on YouTube."),
                          YouTubePlayerEvent::failed(networkSentence), YouTubePlayerEvent::failed(stoppedSentence)}));
    EXPECT_FALSE(page.tornDown);   // the owner decides what happens next

    events.clear();
    player->unload(nullptr);
    page.endWebProcess();
    EXPECT_TRUE(events.empty());
}

TEST_F(YouTubePlayerTest, ALinkWithIdsYouTubeCouldNotHaveGivenIsNotLoaded) {
    // The list id holds a quote and angle brackets. It is refused before a view is made, and the
    // caller learns of it through a failed event, since load returns nothing.
    player->load(YouTubeLink{std::nullopt, "PL\"><script>", 0}, std::nullopt, 1);
    EXPECT_TRUE(views->made.empty());
    EXPECT_EQ(events, (std::vector<YouTubePlayerEvent>{YouTubePlayerEvent::failed("YouTube did not accept this link. Check it and try again.")}));
    EXPECT_FALSE(player->hasLivePage());
}

TEST_F(YouTubePlayerTest, OnlyTheUsersHttpsLinkLeavesThePageAndThenForTheBrowser) {
    auto& page = load();
    // The second argument tells a navigation the user asked for from one that came by itself. The
    // first address fails on that, the next two on their scheme, and a refused one does not pause
    // the video either.
    page.refuseNavigation("https://example.com/ad", false);
    page.refuseNavigation("http://example.com/plain", true);
    page.refuseNavigation("javascript:alert(1)", true);
    EXPECT_TRUE(browser->opened.empty());
    EXPECT_TRUE(page.evaluations.empty());
    page.refuseNavigation("https://www.youtube.com/watch?v=dQw4w9WgXcQ", true);
    EXPECT_EQ(browser->opened, std::vector<std::string>{"https://www.youtube.com/watch?v=dQw4w9WgXcQ"});
    EXPECT_EQ(page.scripts(), std::vector<std::string>{"player && player.pauseVideo()"});
}

TEST_F(YouTubePlayerTest, OpeningOnYouTubePausesThePageAtItsLastPosition) {
    player->openOnYouTube();
    EXPECT_TRUE(browser->opened.empty());
    auto& page = load();
    // 75.2 seconds becomes t=75: the link carries whole seconds, with the fraction dropped.
    page.postMessage(message(page, progressAt(75.2)));
    player->openOnYouTube();
    EXPECT_EQ(browser->opened, std::vector<std::string>{"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=75"});
    EXPECT_EQ(page.scripts(), std::vector<std::string>{"player && player.pauseVideo()"});
}

TEST_F(YouTubePlayerTest, APageNeverKeepsItsPlayerAlive) {
    load();
    auto page = views->made.back();   // the view outlives its player here
    auto handler = page->onScriptMessage;
    // The message is built and the handler copied before the reset, because both are needed once
    // the player is gone. The handler must therefore neither keep the player alive nor rely on it
    // still being there.
    Json ready = message(*page, {{"event", "ready"}});
    player.reset();
    EXPECT_TRUE(page->tornDown);
    handler(ready);   // the page's last message finds no player, and harms nothing
    EXPECT_TRUE(events.empty());
}

} // namespace
} // namespace orvane::you_tube_embedded_player_test
