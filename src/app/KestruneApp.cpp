#include "app/KestruneApp.h"

#include "BuildInfo.h"
#include "app/AppDelegate.h"
#include "app/HostServices.h"
#include "diagnostics/AppDiagnostics.h"
#include "diagnostics/BundleVersionInfo.h"
#include "persistence/WorldStore.h"
#include "platform/atspi/AccessibilityBridge.h"
#include "platform/display/X11Host.h"
#include "platform/foundation/CurrentDesktop.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/system/FileChooser.h"
#include "platform/system/HandedOverRequest.h"
#include "platform/system/RequestLine.h"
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
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace orvane {

namespace {

constexpr const char* instanceLockName = "Kestrune.lock";
constexpr double recoveredLockPatience = 5;
// How long a start that finds the lock taken waits for that copy to listen: a copy started at the
// same moment listens a moment after it has taken the lock.
constexpr double startingCopyPatience = 10;
// How long it then waits for that copy's answer, which comes only once the copy has finished
// launching: at login, or on a machine busy with other work, that takes well over ten seconds, and
// giving up sooner would greet a press of the hot key with the other-copy alert.
constexpr double startingCopyAnswerPatience = 60;

// The lock's name in the runtime folder: "Kestrune-" and a hash of the store's folder, its links
// resolved, so that copies of one store meet there and copies of two stores do not. FNV-1a: the
// same in every build, since copies from different downloads must agree on it.
std::string storeLockName() {
    std::error_code error;
    auto folder = std::filesystem::weakly_canonical(platform::paths::applicationSupportDirectory(), error);
    if (error) folder = platform::paths::applicationSupportDirectory().lexically_normal();
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : folder.native()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("Kestrune-") + digits;
}

// Where the lock that keeps a second copy off the store lies: beside the store, where every copy
// that opens it meets whatever its home, runtime folder or user (through the link, where the
// person made that folder a link), and which a copy must hold to open the store; and in this
// user's runtime folder under the store's name, where the socket lies when the folder beside the
// store can hold none (closed to writes, a read-only file system).
std::vector<platform::system::SingleInstanceLock::Place> instancePlaces(const std::filesystem::path& runtimeFolder) {
    return {{platform::paths::instanceDirectory(), instanceLockName}, {runtimeFolder, storeLockName()}};
}

// What the desktop handed this start in its environment for the window it asks for, taken out of
// the environment so that no program this one starts claims it.
platform::display::LaunchActivation takeLaunchActivation() {
    platform::display::LaunchActivation launch;
    for (auto [name, value] : {std::pair{"DESKTOP_STARTUP_ID", &launch.startupId}, std::pair{"XDG_ACTIVATION_TOKEN", &launch.activationToken}}) {
        if (const char* set = std::getenv(name)) *value = set;
        ::unsetenv(name);
    }
    return launch;
}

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

KestruneApp::KestruneApp(SystemEdge edge) : edge_(std::move(edge)) {
    monitor_ = std::make_unique<platform::system::SystemMonitor>(edge_.loop, events_, &edge_.display, edge_.buses);
    alerts_ = std::make_unique<DialogAlertPresenter>(edge_.display, edge_.loop);
    platform::system::FileChooser::Options chooserOptions;
    chooserOptions.sessionBusAddress = edge_.buses.sessionBusAddress;
    chooser_ = std::make_unique<platform::system::FileChooser>(edge_.loop, edge_.display, chooserOptions);
    savePanel_ = std::make_unique<FileChooserSavePanel>(*chooser_);
    folderChooser_ = std::make_unique<platform::system::DesktopFolderChooser>(*chooser_);

    const auto& arguments = edge_.arguments;
    bool recovered = std::find(arguments.begin(), arguments.end(), MainThreadHangWatchdog::recoveredFromHangArgument) != arguments.end();
    auto places = instancePlaces(edge_.runtimeDirectory.empty() ? platform::paths::runtimeDirectory() : edge_.runtimeDirectory);
    platform::RunLoop* loop = &edge_.loop;
    AppEnvironment environment{
        .loop = edge_.loop,
        .display = edge_.display,
        .events = events_,
        .defaults = platform::UserDefaults::standard(),
        .diagnostics = AppDiagnostics::shared(),
        .alerts = *alerts_,
        .savePanel = *savePanel_,
        .runner = edge_.runner,
        .arguments = arguments,
        .executable = edge_.executable,
        .openStore = [] { return std::make_unique<WorldStore>(); },
        .makeController = [runner = &edge_.runner, folders = folderChooser_.get()](WorldStore& store) {
            return FocusAppController::makeDefault(store, runner, folders);
        },
        .acquireInstanceLock =
            [recovered, places] {
                // A copy started in place of a hung one waits for that one to finish exiting.
                return platform::system::SingleInstanceLock::acquire(places, recovered ? recoveredLockPatience : 0);
            },
        .makeWatchdog =
            [loop, clocks = edge_.watchdogClocks](const MainThreadHangWatchdog::Configuration& c) {
                return std::make_unique<MainThreadHangWatchdog>(*loop, c, clocks);
            },
        .registerFonts = [] { OrvaneFont::registerFonts(); },
        .makeUpdater = {},
        .updateInfo = UpdateConfiguration::buildInformation(),
        .version = ReleaseNotice::bundleVersion(BundleVersionInfo::main()),
        .statusIconFile = platform::paths::resource("OrvaneMenuBarIcon.png"),
        .statusIconTheme = platform::paths::resource("icons"),
        .logoFile = platform::paths::resource("OrvaneLogo.png"),
        .sessionBusAddress = edge_.buses.sessionBusAddress,
        .waylandSession = edge_.waylandSession,
        .currentDesktop = edge_.currentDesktop,
        .handOverToRunningCopy =
            [places](const std::string& request) {
                return platform::system::SingleInstanceLock::handOver(places, request, startingCopyAnswerPatience, startingCopyPatience);
            },
        .launch = edge_.launch,
    };
    delegate_ = std::make_unique<AppDelegate>(std::move(environment));
    accessibility_ = std::make_unique<platform::atspi::AccessibilityBridge>(
        edge_.loop, edge_.display, platform::atspi::AccessibilityBridge::Options{.sessionBusAddress = edge_.buses.sessionBusAddress, .accessibilityBusAddress = std::nullopt});
}

KestruneApp::~KestruneApp() = default;

int KestruneApp::main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    for (const auto& a : arguments) {
        if (a == "--version") {
            std::printf("ORVANE %s (Build %s)\n", buildinfo::version, buildinfo::build);
            return 0;
        }
    }

    // What the desktop handed this start goes to the window it asks for, not to the programs this
    // one starts.
    const platform::display::LaunchActivation launch = takeLaunchActivation();
    // The desktop's hot key starts the program to ask for Quick Focus: a copy that runs already
    // takes the request, and this one has nothing more to do. So too when that copy, busy, has not
    // answered within the few seconds waited: it has the request and carries it out when it gets
    // to it, and launching on would hand the request over a second time.
    if (std::find(arguments.begin(), arguments.end(), AppDelegate::quickFocusArgument) != arguments.end() &&
        platform::system::SingleInstanceLock::handOver(instancePlaces(platform::paths::runtimeDirectory()),
                                                       AppDelegate::handedOverLine(AppDelegate::quickFocusRequest, launch)))
        return 0;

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
    platform::SystemProcessRunner runner;
    KestruneApp app(SystemEdge{.loop = loop,
                               .display = *display,
                               .runner = runner,
                               .arguments = arguments,
                               .buses = {},
                               .watchdogClocks = {},
                               .executable = platform::paths::executablePath(),
                               .runtimeDirectory = platform::paths::runtimeDirectory(),
                               .waylandSession = platform::isWaylandSession(),
                               .currentDesktop = platform::currentDesktop(),
                               .launch = launch});
    AppDelegate& delegate = app.delegate();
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
