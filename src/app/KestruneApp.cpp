#include "app/KestruneApp.h"

#include "BuildInfo.h"
#include "app/AppDelegate.h"
#include "app/HostServices.h"
#include "diagnostics/AppDiagnostics.h"
#include "diagnostics/BundleVersionInfo.h"
#include "persistence/WorldStore.h"
#include "platform/display/X11Host.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/system/FileChooser.h"
#include "platform/system/SingleInstanceLock.h"
#include "platform/system/SystemEvents.h"
#include "platform/system/SystemMonitor.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneFont.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace orvane {

namespace {

constexpr const char* instanceLockName = "Kestrune.lock";
constexpr double recoveredLockPatience = 5;

// SIGTERM, SIGINT and SIGHUP ask the program to quit; they are read on the run loop. Blocked
// before any thread starts, so every later thread inherits the mask and none takes them.
sigset_t quitSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

int KestruneApp::main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    for (const auto& a : arguments) {
        if (a == "--version") {
            std::printf("ORVANE %s (Build %s)\n", buildinfo::version, buildinfo::build);
            return 0;
        }
    }

    sigset_t signals = quitSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    int signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);

    platform::MainRunLoop loop;
    platform::RunLoop::setMain(&loop);
    auto display = platform::display::X11Host::open(loop);
    if (!display) {
        std::fprintf(stderr, "ORVANE needs an X11 display (XWayland included), and none could be opened.\n");
        if (signalFd >= 0) ::close(signalFd);
        return 1;
    }

    platform::system::SystemEvents events;
    platform::system::SystemMonitor monitor(loop, events, display.get());
    DialogAlertPresenter alerts(*display, loop);
    platform::system::FileChooser chooser(loop, *display);
    FileChooserSavePanel savePanel(chooser);
    platform::SystemProcessRunner runner;

    bool recovered = std::find(arguments.begin(), arguments.end(), MainThreadHangWatchdog::recoveredFromHangArgument) != arguments.end();
    AppEnvironment environment{
        .loop = loop,
        .display = *display,
        .events = events,
        .defaults = platform::UserDefaults::standard(),
        .diagnostics = AppDiagnostics::shared(),
        .alerts = alerts,
        .savePanel = savePanel,
        .runner = runner,
        .arguments = arguments,
        .openStore = [] { return std::make_unique<WorldStore>(); },
        .makeController = [](WorldStore& store) { return FocusAppController::makeDefault(store); },
        .acquireInstanceLock =
            [recovered] {
                // A copy started in place of a hung one waits for that one to finish exiting.
                return recovered ? platform::system::SingleInstanceLock::acquire(instanceLockName, platform::paths::runtimeDirectory(),
                                                                                 recoveredLockPatience)
                                 : platform::system::SingleInstanceLock::acquire(instanceLockName);
            },
        .makeWatchdog = [&loop](const MainThreadHangWatchdog::Configuration& c) { return std::make_unique<MainThreadHangWatchdog>(loop, c); },
        .registerFonts = [] { OrvaneFont::registerFonts(); },
        .makeUpdater = {},
        .updateInfo = UpdateConfiguration::buildInformation(),
        .version = ReleaseNotice::bundleVersion(BundleVersionInfo::main()),
        .statusIconFile = platform::paths::resource("OrvaneMenuBarIcon.png"),
        .logoFile = platform::paths::resource("OrvaneLogo.png"),
    };
    AppDelegate delegate(std::move(environment));
    delegate.onTerminated = [&loop] { loop.quit(); };

    platform::FdWatch signalWatch;
    if (signalFd >= 0) {
        signalWatch = loop.watch(signalFd, POLLIN, [signalFd, &delegate](short) {
            signalfd_siginfo info;
            while (::read(signalFd, &info, sizeof info) == sizeof info) {}
            delegate.terminate();
        });
    }
    auto lost = display->connectionLost.connect([&delegate] { delegate.connectionLost(); });

    loop.post([&delegate] { delegate.finishLaunching(); });
    if (!delegate.hasTerminated()) loop.run();
    signalWatch.cancel();
    if (signalFd >= 0) ::close(signalFd);
    return 0;
}

} // namespace orvane
