#include "AppFixture.h"
#include "WindowProbe.h"

#include "app/notices/WhatsNewView.h"
#include "app/notices/WhatsNewWindowController.h"
#include "platform/foundation/ProcessRunner.h"
#include "updates/ReleaseNotice.h"

#include <gtest/gtest.h>

#include <future>

namespace orvane::whats_new_test {
namespace {

namespace display = platform::display;
namespace keys = platform::display::keys;

struct WhatsNew : testing::AppFixture {
    display::HeadlessHost host{loop};
    platform::FakeProcessRunner runner;
    std::unique_ptr<ReleaseNotice> notice;
    std::unique_ptr<WhatsNewWindowController> windows;

    WhatsNew() { platform::ui::FontLibrary::shared().registerBundledFonts(); }
    ~WhatsNew() override {
        windows.reset();
        notice.reset();
    }

    testing::WindowProbe present(const std::string& version) {
        if (!notice || notice->version() != version) {
            windows.reset();
            notice = std::make_unique<ReleaseNotice>(version, 57, defaults, runner, loop);
            windows = std::make_unique<WhatsNewWindowController>(c(), *notice, host);
        }
        windows->present();
        loop.runUntilIdle();
        return testing::WindowProbe{&host, windows->window()};
    }
    void setDecorations(bool on) {
        WallpaperSettings settings = c().wallpaperSettings().get();
        settings.halloweenDecorationsEnabled = on;
        ASSERT_TRUE(c().saveWallpaperSettings(settings));
    }
};

TEST_F(WhatsNew, TheHalloweenReleaseOffersItsCallToActionWhileTheDecorationsAreOff) {
    auto window = present("1.2.0");
    EXPECT_EQ(window.window->options().title, "What's New");
    EXPECT_EQ(window.texts(), (std::vector<std::string>{
                                  "New in ORVANE 1.2",
                                  "Version 1.2.0",
                                  "Halloween atmosphere",
                                  "Autumn twilight, a glowing moon, lanterns, a scarecrow and seasonal trees. Pibbet wears a ghost costume. "
                                  "Nothing changes until you turn it on.",
                                  "Hide your world",
                                  "Take your world off the desktop without quitting ORVANE, from Settings, the tray timer or Pibbet. "
                                  "Focus sessions keep planting.",
                                  "Full changelog",
                                  "Turn on Halloween",
                                  "Continue",
                              }));
    // Fitted to its content, 440 points wide, and not resizable.
    EXPECT_DOUBLE_EQ(window.window->frame().width, 440);
    EXPECT_GT(window.window->frame().height, 200);
    EXPECT_TRUE(window.window->isVisible());

    window.press("Continue");
    setDecorations(true);
    window = present("1.2.0");
    EXPECT_FALSE(window.shows("Turn on Halloween"));
    EXPECT_TRUE(window.shows("Continue"));
}

TEST_F(WhatsNew, OtherVersionsShowTheirOwnNotesOrTheFallbackSentence) {
    auto window = present("1.2.2");
    EXPECT_EQ(window.texts(), (std::vector<std::string>{
                                  "New in ORVANE 1.2.2",
                                  "Version 1.2.2",
                                  "Breaks keep clock time",
                                  "If your computer sleeps or locks during a break, the break still ends at the time it showed.",
                                  "Full changelog",
                                  "Continue",
                              }));
    // The lookup does not normalise: "1.2" has no notes of its own.
    window = present("1.2");
    EXPECT_EQ(window.texts(), (std::vector<std::string>{
                                  "New in ORVANE 1.2",
                                  "Version 1.2",
                                  "ORVANE has been updated. The release notes list what changed in this version.",
                                  "Full changelog",
                                  "Continue",
                              }));
}

TEST_F(WhatsNew, ReturnContinuesAndTheWindowIsKeptForTheNextPresentation) {
    auto window = present("1.2.2");
    auto* shown = window.window.get();
    ASSERT_EQ(host.focusedWindow(), shown);
    display::KeyEvent enter;
    enter.keysym = keys::returnKey;
    host.sendKey(enter);
    loop.runUntilIdle();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(shown->isClosed());

    // The close button only hides it too.
    window = present("1.2.2");
    EXPECT_FALSE(window.window->performClose());
    EXPECT_FALSE(window.window->isVisible());
    EXPECT_EQ(present("1.2.2").window.get(), shown);
}

TEST_F(WhatsNew, TurningOnHalloweenClosesTheWindowOnlyWhenTheSettingsWereSaved) {
    auto window = present("1.2.0");
    writesFail = true;
    window.press("Turn on Halloween");
    loop.runUntilIdle();
    EXPECT_TRUE(window.window->isVisible());
    EXPECT_FALSE(c().wallpaperSettings().get().halloweenDecorationsEnabled);
    EXPECT_EQ(c().persistenceErrorMessage().get(), "ORVANE could not save wallpaper settings.");

    writesFail = false;
    window.press("Turn on Halloween");
    loop.runUntilIdle();
    EXPECT_FALSE(window.window->isVisible());
    EXPECT_TRUE(c().wallpaperSettings().get().halloweenDecorationsEnabled);
}

TEST_F(WhatsNew, TheFullChangelogOpensThisBuildsNotesAndLeavesTheWindowOpen) {
    std::promise<platform::ProcessRequest> asked;
    runner.handler = [&](const platform::ProcessRequest& request) {
        asked.set_value(request);
        return platform::ProcessResult{};
    };
    auto window = present("1.2.2");
    window.press("Full changelog");
    auto request = asked.get_future().get();
    EXPECT_EQ(request.executable, "setsid");
    EXPECT_EQ(request.arguments, (std::vector<std::string>{"--wait", "xdg-open", ReleaseNotice::releaseNotesURL(57)}));
    loop.runUntilIdle();
    EXPECT_TRUE(window.window->isVisible());
}

TEST_F(WhatsNew, ASecondPresentationKeepsTheWindowWhereTheUserPutIt) {
    auto first = present("1.2.0");
    auto centred = first.window->frame();
    auto screen = host.primaryScreen()->visibleFrame;
    EXPECT_NEAR(centred.midX(), screen.midX(), 1);
    EXPECT_NEAR(centred.midY(), screen.midY(), 1);
    first.press("Continue");
    display::Rect moved{40, 60, centred.width, centred.height};
    first.window->setFrame(moved);
    host.focus(nullptr);

    auto second = present("1.2.0");
    EXPECT_EQ(second.window, first.window);
    EXPECT_EQ(host.windows().size(), 1u);
    EXPECT_DOUBLE_EQ(second.window->frame().x, moved.x);
    EXPECT_DOUBLE_EQ(second.window->frame().maxY(), moved.maxY());
    EXPECT_TRUE(second.window->isVisible());
    EXPECT_EQ(host.focusedWindow(), second.window.get());
}

TEST_F(WhatsNew, TheChangelogLinkIsLeftOutWithoutATitle) {
    int continued = 0;
    WhatsNewView view{.version = "1.2.2", .moreInfoTitle = std::nullopt, .onContinue = [&] { ++continued; }};
    platform::ui::ViewDriver driver(view, {440, 300});
    EXPECT_FALSE(driver.label("Full changelog"));
    driver.key(keys::returnKey);
    EXPECT_EQ(continued, 1);
}

} // namespace
} // namespace orvane::whats_new_test
