// The program as main() composes it, its own services all real, over stand-ins for the system's
// edge only: a headless display for the X server, a private session bus with the desktop portal
// on it, a recorder for child programs (xdg-open), a manual main loop for the clocks and a home
// of its own. What the views of each window read, they read from what the program hands them.

#include "WindowProbe.h"
#include "app/AppDelegate.h"
#include "app/KestruneApp.h"
#include "app/windows/DashboardWindowController.h"
#include "app/windows/QuickFocusWindowController.h"
#include "diagnostics/AppDiagnostics.h"
#include "focusmode/SystemFocusController.h"
#include "platform/display/HeadlessHost.h"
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
#include <thread>

namespace orvane::composed_program_test {
namespace {

using namespace orvane::testing;
namespace display = platform::display;
namespace fs = std::filesystem;

// Generous: nothing waits this long when all is well.
constexpr auto patience = std::chrono::seconds(20);

// Child programs: recorded and answered at once, as xdg-open answers, never started. The
// program runs them off the main thread.
class RecordingRunner final : public platform::ProcessRunning {
public:
    platform::ProcessResult run(const platform::ProcessRequest& request) override {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        changed_.notify_all();
        platform::ProcessResult result;
        result.outcome = platform::ProcessResult::Outcome::exited;
        result.exitCode = 0;
        // The shortcuts tool lists the shortcuts the user has.
        if (request.arguments == std::vector<std::string>{"list"}) result.standardOutput = listing_;
        return result;
    }
    void setListing(std::string listing) {
        std::lock_guard lock(mutex_);
        listing_ = std::move(listing);
    }
    // The targets handed to xdg-open so far, once at least `count` of them came.
    std::vector<std::string> opened(std::size_t count = 0) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, patience, [&] { return openedLocked().size() >= count; });
        return openedLocked();
    }

private:
    std::vector<std::string> openedLocked() const {
        std::vector<std::string> targets;
        for (const auto& r : requests_) {
            auto at = std::find(r.arguments.begin(), r.arguments.end(), "xdg-open");
            if (at != r.arguments.end() && at + 1 != r.arguments.end()) targets.push_back(*(at + 1));
        }
        return targets;
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<platform::ProcessRequest> requests_;
    std::string listing_;
};

// A home with the XDG folders in it.
struct ProgramHome {
    TempDirectory root;
    fs::path data = root / "data", config = root / "config", runtime = root / "runtime", cache = root / "cache";
    ProgramHome() {
        for (const auto& folder : {data, config, runtime, cache}) fs::create_directories(folder);
        ::chmod(runtime.c_str(), 0700);
    }
    // The program's folders in this home. Test programs point them at a scratch place of their own
    // whatever the environment says; each composed program gets this home's.
    static void useFolders(const fs::path& data, const fs::path& config) {
        platform::paths::setApplicationSupportDirectory(data / "Kestrune");
        platform::paths::setConfigDirectory(config / "Kestrune");
    }
    std::map<std::string, std::string> variables(const std::string& bus) const {
        return {{"HOME", root.path()},        {"XDG_DATA_HOME", data},    {"XDG_CONFIG_HOME", config},
                {"XDG_RUNTIME_DIR", runtime}, {"XDG_CACHE_HOME", cache},  {"DBUS_SESSION_BUS_ADDRESS", bus},
                {"DBUS_SYSTEM_BUS_ADDRESS", bus}};
    }
};

// The main thread's watchdog reads a clock that stands still: no hang is ever seen.
MainThreadHangWatchdog::Probes stoppedClock() { return {.uptime = [] { return 0.0; }}; }

// The process-wide diagnostics recorder keeps the user defaults it was made over: made here over
// defaults that live as long as the process, never over one test's.
AppDiagnostics& processDiagnostics() {
    static AppDiagnostics& made = []() -> AppDiagnostics& {
        static platform::UserDefaults memory;
        platform::UserDefaults::setStandardForTesting(&memory);
        AppDiagnostics& shared = AppDiagnostics::shared();
        platform::UserDefaults::setStandardForTesting(nullptr);
        return shared;
    }();
    return made;
}

// The main loop. The program's process-wide services keep the loop they were first made on, as
// they keep the one main loop of a running program: one for all the programs composed here.
platform::ManualRunLoop& mainLoop() {
    static platform::ManualRunLoop loop{utc(2026, 3, 2, 9, 0, 0)};
    return loop;
}

struct ComposedProgram : ::testing::Test {
    // The program follows the desktop's colour scheme into the application's appearance.
    orvane::testing::ScopedAppearance appearance;
    FakeBus bus;
    ProgramHome home;
    orvane::testing::ScopedEnvironment environment;
    platform::ManualRunLoop& loop = mainLoop();
    // A panel along the bottom of the primary screen.
    std::vector<display::Screen> screens{
        {1, "DP-1", "AAAA", {0, 0, 1440, 900}, {0, 28, 1440, 872}, true, 1, std::nullopt},
    };
    display::HeadlessHost host{loop, screens};
    RecordingRunner runner;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<KestruneApp> app;
    fs::path previousData, previousConfig;
    platform::UserDefaults* previousDefaults = nullptr;

    void SetUp() override {
        if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start a private bus";
        for (const auto& [name, value] : home.variables(bus.address())) environment.set(name, value);
        previousData = platform::paths::applicationSupportDirectory();
        previousConfig = platform::paths::configDirectory();
        ProgramHome::useFolders(home.data, home.config);
        platform::RunLoop::setMain(&loop);
        processDiagnostics().setEnabled(true);
        defaults = std::make_unique<platform::UserDefaults>(platform::paths::configDirectory() / "defaults.json");
        previousDefaults = platform::UserDefaults::setStandardForTesting(defaults.get());
    }
    void TearDown() override {
        app.reset();
        loop.runUntilIdle();
        processDiagnostics().setEnabled(false);
        platform::UserDefaults::setStandardForTesting(previousDefaults);
        platform::RunLoop::setMain(nullptr);
        platform::paths::setApplicationSupportDirectory(previousData);
        platform::paths::setConfigDirectory(previousConfig);
    }

    AppDelegate& launch() {
        app = std::make_unique<KestruneApp>(SystemEdge{.loop = loop,
                                                       .display = host,
                                                       .runner = runner,
                                                       .arguments = {},
                                                       .buses = {bus.address(), bus.address(), false},
                                                       .watchdogClocks = stoppedClock(),
                                                       .executable = {},
                                                       .runtimeDirectory = home.runtime});
        AppDelegate& delegate = app->delegate();
        delegate.finishLaunching();
        EXPECT_TRUE(until([&] { return app->monitor().isReady(); }));
        return delegate;
    }
    // Runs the main loop until `done` holds, the bus's news included; false when it never does.
    template <class F> bool until(F done) {
        auto limit = std::chrono::steady_clock::now() + patience;
        for (;;) {
            loop.runUntilIdle();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
    }
    void turn() { loop.runUntilIdle(); }

    WindowProbe dashboard() {
        auto* shown = app->delegate().dashboardWindowController()->window();
        for (const auto& w : host.windows())
            if (w.get() == shown) return WindowProbe{&host, w};
        ADD_FAILURE() << "no dashboard window";
        return WindowProbe{&host, nullptr};
    }
    static const platform::ui::Environment& environmentOf(display::Window& window) {
        auto* content = dynamic_cast<platform::ui::ViewContent*>(window.content().get());
        if (!content) throw std::logic_error("the window shows no views");
        return content->graph().environment();
    }
    int spaceChanges() const {
        int n = 0;
        for (const auto& entry : AppDiagnostics::shared().entries()) n += entry.event == DiagnosticEvent::spaceChanged;
        return n;
    }
    void finishFirstRunSetup() { app->delegate().controller()->completeOnboarding(); }
    // Launched and set up, the dashboard open at its settings, as the user opens them.
    WindowProbe settingsInTheDashboard() {
        launch();
        finishFirstRunSetup();
        app->delegate().perform(MenuAction::openDashboard);
        turn();
        auto window = dashboard();
        window.press("Settings");
        turn();
        return window;
    }
};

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

    // The desktop's text size followed live, into the windows already open.
    bus.emitTextScalingFactor(1.0);
    ASSERT_TRUE(until([&] { return app->events().textScalingFactor() == 1.0; }));
    for (const auto& window : host.windows())
        if (dynamic_cast<platform::ui::ViewContent*>(window->content().get()))
            EXPECT_EQ(platform::ui::dynamicTypeSize(environmentOf(*window)), platform::ui::DynamicTypeSize::large) << window->options().title;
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
                                                  if (*launched) *uptime = *uptime + seconds;
                                                  else std::this_thread::yield();
                                              }};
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
    auto limit = std::chrono::steady_clock::now() + patience;
    while (!fs::exists(said) && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    std::ifstream relaunched(said);
    std::string arguments((std::istreambuf_iterator<char>(relaunched)), {});
    EXPECT_EQ(arguments, std::string(MainThreadHangWatchdog::recoveredFromHangArgument) + "\n");
}

} // namespace
} // namespace orvane::composed_program_test
