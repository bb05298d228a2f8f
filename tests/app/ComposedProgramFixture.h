#pragma once

// The program as main() composes it, its own services all real, over stand-ins for the system's
// edge only: a headless display for the X server, a private session bus with the desktop portal
// on it, a recorder for child programs (xdg-open), a manual main loop for the clocks and a home
// of its own.

#include "WindowProbe.h"
#include "app/AppDelegate.h"
#include "app/KestruneApp.h"
#include "app/windows/DashboardWindowController.h"
#include "diagnostics/AppDiagnostics.h"
#include "platform/display/HeadlessHost.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/system/FakeBus.h"
#include "platform/ui/ViewContent.h"
#include "session/FocusAppController.h"
#include "support/ProcessSettings.h"
#include "support/ProgramHome.h"
#include "support/ScopedAppearance.h"
#include "support/TempDirectory.h"
#include "support/UtcDate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvane::composed_program {

using namespace orvane::testing;
namespace display = platform::display;
namespace fs = std::filesystem;

// Generous: nothing waits this long when all is well.
inline constexpr auto patience = std::chrono::seconds(20);
// A test waiting for the program sleeps until the loop has work; what comes from a thread or a
// process that does not wake the loop (a screen reader's log, a stand-in service's thread) is
// looked at again after this many seconds at most.
inline constexpr double lookAgainAfter = 0.01;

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

// The main thread's watchdog reads a clock that stands still: no hang is ever seen.
inline MainThreadHangWatchdog::Probes stoppedClock() {
    MainThreadHangWatchdog::Probes probes;
    probes.uptime = [] { return 0.0; };
    return probes;
}

// The process-wide diagnostics recorder keeps the user defaults it was made over: made here over
// defaults that live as long as the process, never over one test's.
inline AppDiagnostics& processDiagnostics() {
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
inline platform::ManualRunLoop& mainLoop() {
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
        // Each program starts at the same hour of the same day, whatever a program before it
        // lived through on the shared loop (a night turned, a long focus): the dates the tests
        // lay out and read are counted from it.
        loop.setNow(utc(2026, 3, 2, 9, 0, 0));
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

    // On the stand-in bus, or with the desktop's services of `sessionBus` (the machine's news
    // still come from the stand-ins).
    AppDelegate& launch(const std::string& sessionBus = {}) {
        app = std::make_unique<KestruneApp>(SystemEdge{.loop = loop,
                                                       .display = host,
                                                       .runner = runner,
                                                       .arguments = {},
                                                       .buses = {bus.address(), sessionBus.empty() ? bus.address() : sessionBus, false},
                                                       .watchdogClocks = stoppedClock(),
                                                       .executable = {},
                                                       .runtimeDirectory = home.runtime});
        AppDelegate& delegate = app->delegate();
        delegate.finishLaunching();
        EXPECT_TRUE(until([&] { return app->monitor().isReady(); }));
        return delegate;
    }
    // Runs the main loop until `done` holds, the bus's news included; false when it never does.
    // Another program's first window (a portal's chooser starting its toolkit) takes longer on
    // a loaded machine than anything of ours: those waits give more.
    template <class F> bool until(F done, std::chrono::steady_clock::duration within = patience) {
        auto limit = std::chrono::steady_clock::now() + within;
        for (;;) {
            loop.runUntilIdle();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            loop.waitForWork(lookAgainAfter);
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

} // namespace orvane::composed_program
