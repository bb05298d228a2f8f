// The program as main() composes it, its own services all real, over stand-ins for the system's
// edge only: a headless display for the X server, a private session bus with the desktop portal
// on it, a recorder for child programs (xdg-open), a manual main loop for the clocks and a home
// of its own. What the views of each window read, they read from what the program hands them.

#include "ComposedProgramFixture.h"
#include "app/AppDelegate.h"
#include "app/KestruneApp.h"
#include "app/windows/DashboardWindowController.h"
#include "app/windows/QuickFocusWindowController.h"
#include "diagnostics/AppDiagnostics.h"
#include "focusmode/SystemFocusController.h"
#include "platform/display/HeadlessHost.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/system/FakeBus.h"
#include "platform/ui/ApplicationActivation.h"
#include "platform/ui/ApplicationAppearance.h"
#include "platform/ui/DynamicTypeSize.h"
#include "platform/ui/ViewContent.h"
#include "session/FocusAppController.h"
#include "support/ChildProcess.h"
#include "support/ProcessSettings.h"
#include "support/ScopedAppearance.h"
#include "support/TempDirectory.h"
#include "support/UtcDate.h"
#include "ui/companion/FennoluxPetWindowController.h"
#include "ui/settings/ProductPages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <regex>
#include <thread>

namespace orvane::composed_program_test {
namespace {

using namespace orvane::testing;
using namespace orvane::composed_program;
namespace display = platform::display;
namespace fs = std::filesystem;

TEST_F(ComposedProgram, EveryWindowCarriesWhatItsViewsReadFromTheProgram) {
    bus.textScalingFactor = 1.5;
    auto& d = launch();
    ASSERT_TRUE(until([&] { return app->events().textScalingFactor() == 1.5; }));
    d.perform(MenuAction::openDashboard);
    d.perform(MenuAction::showQuickFocus);
    d.perform(MenuAction::toggleFennolux);
    d.showPopover();
    turn();

    int checked = 0;
    for (const auto& window : host.windows()) {
        if (!dynamic_cast<platform::ui::ViewContent*>(window->content().get())) continue;
        SCOPED_TRACE(window->options().title);
        const auto& environment = environmentOf(*window);
        EXPECT_TRUE(environment.openURL);
        EXPECT_EQ(environment.get<platform::ui::ApplicationActivationKey>(), &host.activeChanged);
        EXPECT_EQ(platform::ui::dynamicTypeSize(environment), platform::ui::DynamicTypeSize::accessibility1);
        EXPECT_EQ(environment.colorScheme, platform::ui::ApplicationAppearance::shared().colorScheme());
        ++checked;
    }
    // The first-run setup, the popover, the dashboard, Quick Focus and the companion at least.
    EXPECT_GE(checked, 5);

    // The desktop's text size followed live, into the windows already open. A change so soon after
    // the last one read is applied a tenth of a second after it: the loop's clock must move.
    double emitted = loop.clock().monotonic();
    bus.emitTextScalingFactor(1.0);
    ASSERT_TRUE(until([&] {
        if (loop.clock().monotonic() - emitted < 1) loop.advance(0.01);
        return app->events().textScalingFactor() == 1.0;
    }));
    for (const auto& window : host.windows()) {
        if (dynamic_cast<platform::ui::ViewContent*>(window->content().get())) {
            EXPECT_EQ(platform::ui::dynamicTypeSize(environmentOf(*window)), platform::ui::DynamicTypeSize::large) << window->options().title;
        }
    }
}

TEST_F(ComposedProgram, EachWindowTakesTheKeyboardWithItsDefaultButtonElseItsFirstControlFocused) {
    auto focused = [&] {
        turn();
        for (const auto& w : host.windows())
            if (w.get() == host.focusedWindow()) return WindowProbe{&host, w}.focusedLabel();
        return std::string("no window has the keyboard");
    };
    auto& d = launch();
    // The first-run setup: its primary button, which Return presses.
    EXPECT_EQ(focused(), "Continue");
    finishFirstRunSetup();
    d.perform(MenuAction::openDashboard);
    EXPECT_EQ(focused(), "Today");
    // Quick Focus: on what starts a focus (its duration), not on the header's buttons.
    d.perform(MenuAction::showQuickFocus);
    EXPECT_EQ(focused(), "Focus duration");
}

// The popover's question asked from the keyboard: once answered the keyboard goes back to the
// popover, on the control that asked while it is still there, else where the popover's new page
// opens it.
TEST_F(ComposedProgram, ThePopoversQuestionLeavesTheKeyboardWhereThePersonExpects) {
    auto& d = launch();
    finishFirstRunSetup();
    auto probe = [&](display::Window* window) {
        turn();
        for (const auto& w : host.windows())
            if (w.get() == window) return WindowProbe{&host, w};
        return WindowProbe{&host, nullptr};
    };
    auto focused = [&] {
        auto p = probe(host.focusedWindow());
        return p.window ? p.focusedLabel() : std::string("no window has the keyboard");
    };
    d.showPopover();
    const std::string opensOn = focused();
    EXPECT_EQ(opensOn, "Focus duration");
    for (auto [answer, ends] : {std::pair{"Keep Focusing", false}, {"End Focus", true}}) {
        SCOPED_TRACE(answer);
        d.controller()->startFocus();
        auto popover = probe(d.popoverWindow());
        for (int tabs = 0; tabs < 30 && focused() != "Cancel Session"; ++tabs) popover.key(display::keys::tab);
        ASSERT_EQ(focused(), "Cancel Session");
        popover.key(display::keys::returnKey);
        auto question = probe(host.focusedWindow());
        ASSERT_TRUE(question.window && question.shows("End this focus early?"));
        question.press(answer);
        turn();
        EXPECT_FALSE(question.window->isVisible());
        EXPECT_EQ(!d.controller()->activeSession().get(), ends);
        EXPECT_EQ(host.focusedWindow(), d.popoverWindow());
        EXPECT_EQ(focused(), ends ? opensOn : "Cancel Session");
        d.controller()->cancelSession();
    }
}

TEST_F(ComposedProgram, TheDesktopsTextSizeChoosesTheLargeLayouts) {
    struct Case {
        double factor;
        double welcomeWidth;  // the popover's first-run page
    };
    for (auto c : {Case{1.0, 320}, Case{1.5, 380}}) {
        SCOPED_TRACE(c.factor);
        bus.textScalingFactor = c.factor;
        auto& d = launch();
        ASSERT_TRUE(until([&] { return app->events().textScalingFactor() == c.factor; }));
        d.showPopover();
        ASSERT_TRUE(until([&] { return d.popoverWindow() && d.popoverContentSize().width == c.welcomeWidth; }))
            << d.popoverContentSize().width;
        app.reset();
        turn();
    }
}

TEST_F(ComposedProgram, EachLinkInTheDashboardOpensItsAddressOnce) {
    auto window = settingsInTheDashboard();

    struct Case {
        const char* page;
        std::string link;
        std::string address;  // its start
    };
    const Case cases[] = {
        {"Legal & support", "Privacy notice", "https://"},
        {"Legal & support", "Legal notice", "https://"},
        {"Legal & support", "Contact " + contactEmailAddress(), "mailto:"},
        {"Privacy & data", "YouTube playback privacy", "https://"},
        {"Updates", "What's New", "https://"},
    };
    std::size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        window.press(c.page);
        turn();
        window.press(c.link);
        turn();
        auto opened = runner.opened(++count);
        ASSERT_EQ(opened.size(), count);
        EXPECT_TRUE(opened.back().starts_with(c.address)) << opened.back();
    }

}

TEST_F(ComposedProgram, TheDoNotDisturbBlockOpensTheShortcutsFolderAndLooksAgainOnReturn) {
    auto window = settingsInTheDashboard();
    window.press("Integrations");
    turn();
    ASSERT_TRUE(window.shows("Turn on Do Not Disturb during sessions"));
    ASSERT_TRUE(until([&] { return bool(window.labelled("Add Shortcut")); }));

    // The user adds the program's shortcut in the file manager and comes back: the block looks
    // again and finds it.
    host.focus(nullptr);
    turn();
    runner.setListing(std::string(SystemFocusController::focusShortcutName) + "\n");
    host.focus(window.window.get());
    ASSERT_TRUE(until([&] { return bool(window.labelled("Edit in Shortcuts")); }));

    const std::string folder = SystemFocusController::shortcutsFolder().string();
    window.press("Edit in Shortcuts");
    turn();
    auto opened = runner.opened(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back(), folder);

    // The user's own pair of shortcuts: the folder opens from there too.
    window.pressControl("Use my own Shortcuts");
    turn();
    window.press("Open Shortcuts");
    turn();
    opened = runner.opened(2);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened.back(), folder);
}

// The Today page as the program builds it turns the day at midnight, with nothing else changing.
TEST_F(ComposedProgram, TheDashboardsTodayTurnsTheDayAtMidnight) {
    using platform::Date;
    launch();
    finishFirstRunSetup();
    app->delegate().perform(MenuAction::openDashboard);
    turn();
    auto window = dashboard();
    auto shownDate = [&] {
        static const std::regex date("[A-Z][a-z]+day, [0-9]{1,2} [A-Z][a-z]+");
        for (const auto& text : window.texts())
            if (std::regex_match(text, date)) return text;
        return std::string();
    };
    const platform::Calendar calendar = platform::Calendar::current();
    const Date midnight = calendar.addingDays(calendar.startOfDay(loop.clock().now()), 1);
    loop.advance(midnight - 120 - loop.clock().now());
    turn();
    const std::string before = shownDate();
    ASSERT_FALSE(before.empty()) << "no date on the Today page";

    loop.advance(4 * 60);
    turn();
    const std::string after = shownDate();
    EXPECT_FALSE(after.empty());
    EXPECT_NE(after, before);
}

TEST_F(ComposedProgram, OneDesktopSwitchIsHandledOnce) {
    launch();
    turn();
    const int before = spaceChanges();
    host.setCurrentDesktop(1);
    turn();
    EXPECT_EQ(spaceChanges(), before + 1);
}

TEST_F(ComposedProgram, ThePopoverOpenedBeforeAnyTrayClickOpensBesideThePanel) {
    host.setTrayAvailable(false);
    auto& d = launch();
    d.showPopover();
    turn();
    ASSERT_TRUE(d.popoverWindow());
    const auto frame = d.popoverWindow()->frame();
    // The panel runs along the bottom: the popover stands on it, at the right.
    EXPECT_NEAR(frame.maxX(), 1440, 1);
    EXPECT_LT(frame.minY(), 28 + 40);
    EXPECT_GE(frame.minY(), 28);
}

// The body of the hang test, run in a process of its own (it ends that process) over the home
// and the bus of the test that starts it.
TEST(ComposedProgramHang, Child) {
    const char* stub = std::getenv("ORVANE_HANG_STUB");
    if (!stub) GTEST_SKIP() << "run by ComposedProgram.HangRelaunchesTheProgram";
    ProgramHome::useFolders(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_CONFIG_HOME"));
    // The standard defaults may already have been made over the test program's scratch folder (the
    // check around each test reads them): the program's are those of this home, as in main().
    platform::UserDefaults defaults(platform::paths::configDirectory() / "defaults.json");
    platform::UserDefaults::setStandardForTesting(&defaults);
    platform::ManualRunLoop& loop = mainLoop();
    platform::RunLoop::setMain(&loop);
    display::HeadlessHost host(loop);
    RecordingRunner runner;
    // The watch thread's clock moves on by each pause; the main thread does nothing.
    // Its time starts once the program has launched.
    auto uptime = std::make_shared<std::atomic<double>>(1000);
    auto launched = std::make_shared<std::atomic<bool>>(false);
    MainThreadHangWatchdog::Probes clocks{.uptime = [uptime] { return uptime->load(); },
                                          .mainThreadCPUTime = [] { return std::optional<double>(1.0); },
                                          .isTraced = [] { return false; },
                                          .sleep =
                                              [uptime, launched](double seconds) {
                                                  // Until then it waits, off the core the launch needs.
                                                  if (*launched) *uptime = *uptime + seconds;
                                                  else launched->wait(false);
                                              }};
    // The new copy runs on after this process has ended, as it does outside the tests: this test
    // program's reaper would end it with this process, on a busy machine before it said a word.
    handWhatStartsToTheTestAbove();
    const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    KestruneApp app(SystemEdge{.loop = loop,
                               .display = host,
                               .runner = runner,
                               .arguments = {},
                               .buses = {bus, bus, false},
                               .watchdogClocks = clocks,
                               .executable = stub,
                               .runtimeDirectory = platform::paths::runtimeDirectory()});
    app.delegate().finishLaunching();
    *launched = true;
    launched->notify_all();
    // The main thread stops answering: the watchdog ends the process.
    std::promise<void> never;
    never.get_future().wait();
}

TEST_F(ComposedProgram, HangRelaunchesTheProgram) {
    TempDirectory folder;
    // The relaunched program, standing in: it writes down its arguments.
    fs::path said = folder / "relaunched-with";
    fs::path stub = folder.write("orvane", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + said.string() + ".part' && mv '" + said.string() +
                                               ".part' '" + said.string() + "'\n");
    fs::permissions(stub, fs::perms::owner_all);
    auto environment = home.variables(bus.address());
    environment["ORVANE_HANG_STUB"] = stub;
    std::vector<std::string> variables;
    for (auto& v : environmentWith(environment))
        if (!v.starts_with("GTEST_TOTAL_SHARDS=") && !v.starts_with("GTEST_SHARD_INDEX=")) variables.push_back(v);
    pid_t child = spawnWithExactly({platform::paths::executablePath().string(), "--gtest_filter=ComposedProgramHang.Child"}, variables,
                                   folder / "child.log");
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);

    // The budget counts the relaunch in the program's defaults file.
    std::ifstream stored(home.config / "Kestrune" / "defaults.json");
    std::string text((std::istreambuf_iterator<char>(stored)), {});
    EXPECT_NE(text.find(MainThreadHangWatchdog::relaunchTimesKey), std::string::npos) << text;
    // The new copy started, told it follows a hang. It runs detached: wait for what it wrote.
    awaitLine(said, [](const std::string&) { return true; }, patience);
    std::ifstream relaunched(said);
    std::string arguments((std::istreambuf_iterator<char>(relaunched)), {});
    EXPECT_EQ(arguments, std::string(MainThreadHangWatchdog::recoveredFromHangArgument) + "\n");
}

} // namespace
} // namespace orvane::composed_program_test
