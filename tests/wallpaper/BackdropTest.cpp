// The forest as the desktop's own backdrop where another program draws the desktop: xfdesktop's
// keys in a real xfconfd, over a headless display that reports xfdesktop's desktop window.

#include "WallpaperFixture.h"

#include "platform/dbus/Bus.h"
#include "platform/dbus/XfconfClient.h"
#include "support/DesktopStores.h"
#include "support/TempDirectory.h"
#include "wallpaper/WallpaperSceneDriver.h"

#include <cairo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

namespace backdrop_test {

using namespace orvane;
using namespace orvane::testing;
using platform::dbus::SettingValue;
namespace fs = std::filesystem;

namespace {

const char* channel = "xfce4-desktop";

struct BackdropFixture : WallpaperFixture {
    XfconfService xfconf;
    TempDirectory folders;
    GDBusConnection* bus = nullptr;
    std::unique_ptr<platform::dbus::XfconfClient> client;
    // Small monitors: the forest is drawn for real at each hand-over.
    display::Screen one = screenAt(1, {0, 0, 320, 200}, true);
    display::Screen two = screenAt(2, {320, 0, 240, 150});

    void SetUp() override {
        if (xfconf.address().empty()) GTEST_SKIP() << xfconf.whyUnavailable();
        bus = platform::dbus::connectBus(xfconf.address(), platform::dbus::BusType::session);
        ASSERT_TRUE(bus);
        client = std::make_unique<platform::dbus::XfconfClient>(bus);
        // As xfdesktop leaves them.
        for (const auto* s : {&one, &two}) ASSERT_TRUE(client->setProperty(channel, property(*s), *SettingValue::string("/usr/share/mine.png")));
    }
    ~BackdropFixture() override {
        windows.reset();
        client.reset();
        if (bus) g_object_unref(bus);
    }

    static std::string property(const display::Screen& s) { return "/backdrop/screen0/monitor" + s.name + "/workspace0/last-image"; }
    std::string shown(const display::Screen& s) {
        return client->property(channel, property(s)).value.value_or(*SettingValue::string("")).asString().value_or("");
    }
    fs::path images() const { return folders / "Backdrop"; }

    void startOnXfce(std::string busAddress = {}) {
        WallpaperWindowController::Options options;
        options.backdrop = {busAddress.empty() ? xfconf.address() : busAddress, images(), folders / "Backdrop.json", {}, nullptr};
        options.currentDesktop = "XFCE";
        start({one, two}, options);
        display->host.setOtherDesktopWindows({{"Xfdesktop", "xfdesktop", {0, 0, 560, 200}, false}});
    }
    // Lets the desktop's thread finish what it was asked and the loop hear its answers.
    void desktopAnswers() {
        ASSERT_TRUE(windows->backdrop().desktop().waitUntilDone(30));
        engine.loop.runUntilIdle();
    }
    // Lets `seconds` pass in steps, the desktop answering along the way.
    void pass(double seconds) {
        for (double done = 0; done < seconds; done += 0.5) {
            engine.loop.advance(0.5);
            desktopAnswers();
        }
    }
    static std::pair<int, int> sizeOf(const fs::path& file) {
        cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
        std::pair<int, int> size{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
        cairo_surface_destroy(s);
        return size;
    }
};

} // namespace

TEST_F(BackdropFixture, TheForestBecomesXfdesktopsBackdropAndFollowsTheForest) {
    startOnXfce();
    windows->apply(settings(WallpaperDisplayMode::allScreens));
    EXPECT_TRUE(windows->renderWindows().empty());
    EXPECT_TRUE(display->host.windows().empty());
    ASSERT_EQ(windows->backdropKind(), platform::system::DesktopBackdrop::Kind::xfdesktop);
    EXPECT_EQ(windows->backdrop().scenes().size(), 2u);

    // A second after the forest settles, each monitor shows its own, at its size.
    pass(1.5);
    EXPECT_EQ(windows->backdrop().handOvers(), 1);
    fs::path first = shown(one);
    EXPECT_EQ(first.parent_path(), images());
    EXPECT_EQ(sizeOf(first), std::make_pair(320, 200));
    EXPECT_EQ(sizeOf(shown(two)), std::make_pair(240, 150));
    // Applying again (a refresh) changes nothing.
    windows->refresh();
    pass(2.5);
    EXPECT_EQ(windows->backdrop().handOvers(), 1);

    // A session starts, then grows for a while: its progress alone waits for the calm rate.
    c().startFocus();
    pass(6);
    int started = windows->backdrop().handOvers();
    EXPECT_EQ(started, 2);
    pass(30);
    EXPECT_EQ(windows->backdrop().handOvers(), started);
    pass(31);
    EXPECT_EQ(windows->backdrop().handOvers(), started + 1);

    // The tree planted at the end reaches the desktop within seconds.
    int before = windows->backdrop().handOvers();
    fs::path beforePicture = shown(one);
    finishActiveSession();
    // The session's last second ticks over, and the tree is planted.
    pass(6);
    ASSERT_FALSE(c().worldState().get().objects.empty()) << c().statusText().get();
    EXPECT_GT(windows->backdrop().handOvers(), before);
    EXPECT_NE(shown(one), beforePicture);
    EXPECT_FALSE(fs::exists(beforePicture));

    // Turning the forest wallpaper off puts the user's backdrop back, and the pictures go.
    windows->apply(settings(WallpaperDisplayMode::allScreens, true));
    desktopAnswers();
    EXPECT_EQ(shown(one), "/usr/share/mine.png");
    EXPECT_EQ(shown(two), "/usr/share/mine.png");
    EXPECT_TRUE(fs::is_empty(images()));
    EXPECT_TRUE(windows->backdrop().scenes().empty());
}

TEST_F(BackdropFixture, ABackdropTheUserPicksTurnsTheForestWallpaperOff) {
    startOnXfce();
    c().saveWallpaperSettings(settings(WallpaperDisplayMode::allScreens));
    pass(1.5);
    ASSERT_EQ(windows->backdrop().handOvers(), 1);
    ASSERT_TRUE(client->setProperty(channel, property(two), *SettingValue::string("/home/me/picked.png")));
    pass(WallpaperBackdrop::choiceCheckInterval);
    EXPECT_TRUE(c().wallpaperSettings().get().isWallpaperHidden);
    EXPECT_FALSE(windows->backdrop().isShowing());
    EXPECT_EQ(shown(two), "/home/me/picked.png");
    EXPECT_EQ(shown(one), "/usr/share/mine.png");
    // Turned on again, it covers the new choice, and gives it back after.
    c().saveWallpaperSettings(settings(WallpaperDisplayMode::allScreens));
    pass(1.5);
    EXPECT_NE(shown(two), "/home/me/picked.png");
    windows->closeAllWindows();
    engine.loop.runUntilIdle();
    EXPECT_EQ(shown(two), "/home/me/picked.png");
}

// Where the desktop's window goes, or the desktop takes no pictures, the forest shows in windows
// of its own again.
TEST_F(BackdropFixture, WithoutADesktopWindowOrADesktopThatAnswersTheForestHasWindows) {
    startOnXfce();
    c().saveWallpaperSettings(settings(WallpaperDisplayMode::allScreens));
    pass(1.5);
    ASSERT_NE(shown(one), "/usr/share/mine.png");
    display->host.setOtherDesktopWindows({});
    desktopAnswers();
    EXPECT_EQ(windows->renderWindows().size(), 2u);
    EXPECT_EQ(shown(one), "/usr/share/mine.png");
    EXPECT_FALSE(windows->backdrop().isShowing());

    windows.reset();
    display.reset();
    startOnXfce("unix:path=/nonexistent");
    c().saveWallpaperSettings(settings(WallpaperDisplayMode::allScreens));
    EXPECT_TRUE(windows->renderWindows().empty());
    pass(1.5);
    EXPECT_EQ(windows->renderWindows().size(), 2u);
    EXPECT_FALSE(windows->backdropKind());
}

} // namespace backdrop_test
