// The YouTube player end to end: the real web-view process on a private X server, showing a page
// whose YouTube API is a scripted stand-in (stand-in/iframe_api), so nothing reaches the network.

#include "audio/YouTubeEmbeddedPlayer.h"
#include "audio/YouTubePlaybackController.h"

#include "YouTubeDoubles.h"
#include "platform/display/Xvfb.h"
#include "platform/display/X11Host.h"
#include "platform/foundation/Json.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/NativeView.h"
#include "platform/ui/ViewContent.h"
#include "platform/web/URLOpener.h"
#include "platform/web/WebViewProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
// After the test framework, whose names Xlib's macros would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>

#include <string>
#include <vector>

namespace orvane::you_tube_web_player_test {
namespace {

using namespace platform;

bool isStandInGreen(std::uint32_t pixel) {
    int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
    return std::abs(r - 0x2f) < 8 && std::abs(g - 0xa8) < 8 && std::abs(b - 0x6b) < 8;
}

// What the server shows of `window` at (x, y); the whole window is written to `png` as well, for
// a person to look at.
std::uint32_t pixelAt(Display* display, ::Window window, int x, int y, const std::filesystem::path& png) {
    XWindowAttributes a{};
    XGetWindowAttributes(display, window, &a);
    XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return 0;
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
    auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < a.height; ++row)
        for (int column = 0; column < a.width; ++column)
            reinterpret_cast<std::uint32_t*>(data + row * stride)[column] = static_cast<std::uint32_t>(XGetPixel(image, column, row));
    cairo_surface_mark_dirty(surface);
    std::filesystem::create_directories(png.parent_path());
    cairo_surface_write_to_png(surface, png.c_str());
    cairo_surface_destroy(surface);
    std::uint32_t pixel = static_cast<std::uint32_t>(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixel;
}

// Passes the web views through, noting the navigations they refused.
class ObservedWebViews final : public web::WebViewFactory {
public:
    struct Refusal {
        std::string url;
        bool userGesture = false;
    };
    explicit ObservedWebViews(web::WebViewProcess* process) : process_(process) {}
    std::vector<Refusal> refusals;
    std::vector<Json> messages;

    std::shared_ptr<web::WebViewHost> makeWebView() override {
        return std::make_shared<Observed>(process_->makeWebView(), *this);
    }

private:
    class Observed final : public web::WebViewHost {
    public:
        Observed(std::shared_ptr<web::WebViewHost> inner, ObservedWebViews& log) : inner_(std::move(inner)) {
            auto& refusals = log.refusals;
            inner_->onScriptMessage = [this, &log](const Json& body) {
                log.messages.push_back(body);
                if (onScriptMessage) onScriptMessage(body);
            };
            inner_->onNavigationRefused = [this, &refusals](const std::string& url, bool gesture) {
                refusals.push_back({url, gesture});
                if (onNavigationRefused) onNavigationRefused(url, gesture);
            };
            inner_->onProvisionalLoadFailed = [this] {
                if (onProvisionalLoadFailed) onProvisionalLoadFailed();
            };
            inner_->onWebProcessEnded = [this] {
                if (onWebProcessEnded) onWebProcessEnded();
            };
        }
        ~Observed() override { inner_->tearDown(); }
        void load(const std::string& html, const std::string& baseURL) override { inner_->load(html, baseURL); }
        void evaluate(const std::string& script, ScriptResult completion) override { inner_->evaluate(script, std::move(completion)); }
        void setVisible(bool visible) override { inner_->setVisible(visible); }
        void attach(std::shared_ptr<ui::NativeView> view) override { inner_->attach(std::move(view)); }
        void tearDown() override { inner_->tearDown(); }

    private:
        std::shared_ptr<web::WebViewHost> inner_;
    };
    web::WebViewProcess* process_;
};

struct WebPlayerTest : ::testing::Test {
    MainRunLoop loop;
    // Where the program's own time limits run (a page that has not started playing within 25 s
    // fails, a last position that has not come within a second is done without): a clock of the
    // test's that never moves. On a busy machine the web-view process takes longer than those
    // limits now and then, which is no fault of the page's; the controller's and the player's own
    // tests hold the limits.
    ManualRunLoop programTimeLimits;
    std::unique_ptr<web::WebViewProcess> process;
    ObservedWebViews* views = nullptr;
    web::RecordingURLOpener* browser = nullptr;
    YouTubeEmbeddedPlayer* player = nullptr;
    std::unique_ptr<YouTubePlaybackController> youtube;
    std::vector<YouTubeProgress> checkpoints;
    FocusSession session;

    void SetUp() override {
        const std::string& display = testing::Xvfb::displayName();
        if (display.empty()) GTEST_SKIP() << "no X server for the web-view process: " << testing::Xvfb::whyUnavailable();
        web::WebViewProcess::Options options;
        options.executable = test::resourceDirectory().parent_path().parent_path() / "bin" / "orvane-web-player";
        options.arguments = {"--stand-in-folder", (test::sourceDirectory() / "stand-in").string(), "--stand-in-for",
                             std::string(YouTubeEmbeddedPlayer::apiScriptURL)};
        options.environment = {"DISPLAY=" + display};
        process = std::make_unique<web::WebViewProcess>(&loop, options);

        YouTubeEmbeddedPlayer::Collaborators page;
        page.loop = &programTimeLimits;
        auto observed = std::make_unique<ObservedWebViews>(process.get());
        views = observed.get();
        page.webViews = std::move(observed);
        auto opener = std::make_unique<web::RecordingURLOpener>();
        browser = opener.get();
        page.browser = std::move(opener);
        auto embedded = std::make_unique<YouTubeEmbeddedPlayer>(std::move(page));
        player = embedded.get();

        YouTubePlaybackController::Collaborators c;
        c.loop = &programTimeLimits;
        c.player = std::move(embedded);
        c.previewScheduler = std::make_unique<testing::ManualIntervalScheduler>();
        youtube = std::make_unique<YouTubePlaybackController>([this] { return loop.clock().now(); }, std::move(c));
        youtube->onCheckpoint = [this](const std::string&, const YouTubeProgress& p) { checkpoints.push_back(p); };
        session.id = UUID::random();
    }
    void TearDown() override {
        youtube.reset();
        process.reset();
    }

    void play(const std::string& video) {
        YouTubeSoundSettings settings;
        settings.link = "https://www.youtube.com/watch?v=" + video;
        settings.hasConsented = true;
        settings.levelsByOutput["speakers"] = 0.5;
        youtube->sync(session, settings, true, std::string("speakers"), true);
    }

    // Runs the loop until `done` holds or `seconds` pass; whether `done` was seen to hold. What is
    // waited for is the web-view process's doing: nothing waits this long when all is well.
    bool waitFor(const std::function<bool()>& done, double seconds = 30) {
        bool timedOut = false;
        auto limit = loop.oneShot(seconds, [&] { timedOut = true; });
        bool met = false;
        loop.runUntil([&] { return (met = done()) || timedOut; });
        return met;
    }
};

TEST_F(WebPlayerTest, PlaysReportsAndHandsOverItsLastPositionInsideTheProgramsWindow) {
    auto host = display::X11Host::open(loop, testing::Xvfb::displayName());
    ASSERT_TRUE(host);
    auto window = host->createWindow(display::WindowOptions::normal("YouTube", {400, 260}));
    window->setContent(std::make_shared<ui::ViewContent>(ui::NativeViewContainer(player->hostView()).frame(360, 203)));
    window->show();
    ASSERT_TRUE(waitFor([&] { return player->hostView()->embedID.get() != 0; }));

    play("playsNormal");
    ASSERT_TRUE(waitFor([&] { return youtube->isPlaying.get(); })) << youtube->status.get();
    EXPECT_EQ(youtube->status.get(), "Playing with your focus session");
    EXPECT_TRUE(player->hostView()->isVisible());
    ASSERT_TRUE(waitFor([&] { return youtube->progress() && youtube->progress()->seconds >= 1.5; }));
    EXPECT_EQ(youtube->progress()->videoID, "playsNormal");

    // The page's view is embedded in the program's window: the surface is a child window of it,
    // shown, with the web-view process's window inside.
    Display* peer = XOpenDisplay(testing::Xvfb::displayName().c_str());
    ASSERT_TRUE(peer);
    auto childrenOf = [peer](::Window w) {
        ::Window root, parent, *children = nullptr;
        unsigned count = 0;
        std::vector<::Window> out;
        if (XQueryTree(peer, w, &root, &parent, &children, &count) && children) out.assign(children, children + count);
        if (children) XFree(children);
        return out;
    };
    auto surface = static_cast<::Window>(player->hostView()->embedID.get());
    auto inWindow = childrenOf(static_cast<::Window>(window->nativeID()));
    EXPECT_NE(std::find(inWindow.begin(), inWindow.end(), surface), inWindow.end());
    XWindowAttributes a{};
    XGetWindowAttributes(peer, surface, &a);
    EXPECT_EQ(a.map_state, IsViewable);
    EXPECT_EQ(a.width, 360);
    auto embedded = childrenOf(surface);
    ASSERT_EQ(embedded.size(), 1u);
    XGetWindowAttributes(peer, embedded[0], &a);
    EXPECT_EQ(a.width, 360);
    EXPECT_EQ(a.height, 203);
    // And it shows the page: the stand-in player's green, where the program's window has it.
    auto screenshot = test::pictureFolder("youtube-screenshots") / "embedded-player.png";
    EXPECT_TRUE(waitFor([&] { return isStandInGreen(pixelAt(peer, static_cast<::Window>(window->nativeID()), 200, 120, screenshot)); }))
        << "see " << screenshot;
    XCloseDisplay(peer);

    // The stop asks the page for its very last position, which is saved.
    youtube->stop();
    checkpoints.clear();   // the one the stop itself saved
    ASSERT_TRUE(waitFor([&] { return !checkpoints.empty(); }));
    EXPECT_EQ(checkpoints.back().videoID, "playsNormal");
    EXPECT_GE(checkpoints.back().seconds, 1.5);
    EXPECT_FALSE(player->hostView()->isVisible());
}

TEST_F(WebPlayerTest, AnErrorOfThePageReachesTheControllerAsItsSentence) {
    play("error150aaa");
    ASSERT_TRUE(waitFor([&] { return youtube->errorMessage.get().has_value(); }));
    EXPECT_EQ(*youtube->errorMessage.get(),
              "This video can only be played on YouTube, or it is unavailable. Choose another video or open it on YouTube.");
}

TEST_F(WebPlayerTest, AWindowThePageOpensByItselfIsRefusedAndNothingOpens) {
    play("opensOnLoad");
    auto tried = [&] {
        for (const auto& m : views->messages)
            if (m.is_object() && m.value("standIn", "") == "opened") return true;
        return false;
    };
    ASSERT_TRUE(waitFor(tried));
    ASSERT_TRUE(waitFor([&] { return youtube->isPlaying.get(); }));   // and the page plays on
    for (const auto& m : views->messages) {
        if (m.is_object() && m.contains("standIn")) {
            EXPECT_EQ(m["window"], false);
        }
    }
    for (const auto& refusal : views->refusals) EXPECT_FALSE(refusal.userGesture) << refusal.url;
    EXPECT_TRUE(browser->opened.empty());
}

TEST_F(WebPlayerTest, AWindowOpenedRightAfterPlayCountsAsTheUsersAndGoesToTheBrowser) {
    play("opensWindow");
    ASSERT_TRUE(waitFor([&] { return !browser->opened.empty(); }));
    EXPECT_EQ(browser->opened, std::vector<std::string>{"https://example.com/after-play"});
    ASSERT_FALSE(views->refusals.empty());
    EXPECT_TRUE(views->refusals[0].userGesture);
    // The page was paused for the browser.
    ASSERT_TRUE(waitFor([&] { return youtube->status.get() == "Music paused"; }));
}

TEST_F(WebPlayerTest, AProcessThatDiesFailsThePlayback) {
    play("playsNormal");
    ASSERT_TRUE(waitFor([&] { return youtube->isPlaying.get(); }));
    ASSERT_TRUE(process->processID());
    ::kill(*process->processID(), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return youtube->errorMessage.get().has_value(); }));
    EXPECT_EQ(*youtube->errorMessage.get(), "The YouTube player stopped unexpectedly. Try again.");

    // The retry starts a new process.
    youtube->retry();
    ASSERT_TRUE(waitFor([&] { return youtube->isPlaying.get(); }));
    EXPECT_FALSE(youtube->errorMessage.get());
}

} // namespace
} // namespace orvane::you_tube_web_player_test
