#pragma once

// The program as it runs: over the system it meets (the display, the main loop and its clocks,
// child programs, the buses), the services the program keeps for its whole life and the
// application delegate, which builds everything else when the launch runs. `main` opens the real
// system and runs the loop until the delegate has torn down; the shell's tests compose the program
// the same way over stand-ins for that edge only.

#include "app/services/MainThreadHangWatchdog.h"
#include "platform/display/LaunchActivation.h"
#include "platform/system/SystemEvents.h"
#include "platform/system/SystemMonitor.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvane::platform {
class ProcessRunning;
class RunLoop;
} // namespace orvane::platform
namespace orvane::platform::display {
class DisplayHost;
}
namespace orvane::platform::system {
class DesktopFolderChooser;
class FileChooser;
}
namespace orvane::platform::atspi {
class AccessibilityBridge;
}

namespace orvane {

class AppDelegate;
class DialogAlertPresenter;
class FileChooserSavePanel;

// What the program meets outside itself.
struct SystemEdge {
    platform::RunLoop& loop;                  // the main loop, and the clocks it keeps
    platform::display::DisplayHost& display;  // the X server
    platform::ProcessRunning& runner;         // child programs: xdg-open, release notes, ...
    std::vector<std::string> arguments;       // the launch arguments, without the program's name
    // The buses the machine's and the desktop's news come over; empty addresses: the standard ones.
    platform::system::SystemMonitor::Options buses;
    // What the hang watchdog reads and sleeps on; empty: the system's clocks.
    MainThreadHangWatchdog::Probes watchdogClocks;
    // The program's own executable, which a hang starts again; empty: this process's.
    std::filesystem::path executable;
    // The folder of this user's own where the single-instance lock lies too, under a name of the
    // store's, beside the one in the store's folder; empty: the session's runtime folder.
    std::filesystem::path runtimeDirectory;
    // The session runs on Wayland, and its XDG_CURRENT_DESKTOP.
    bool waylandSession = false;
    std::string currentDesktop{};
    // What the desktop handed this start for the window it asks for.
    platform::display::LaunchActivation launch{};
};

class KestruneApp {
public:
    // Composes the program; nothing is launched until the delegate's `finishLaunching`.
    explicit KestruneApp(SystemEdge edge);
    ~KestruneApp();
    KestruneApp(const KestruneApp&) = delete;
    KestruneApp& operator=(const KestruneApp&) = delete;

    AppDelegate& delegate() { return *delegate_; }
    platform::system::SystemEvents& events() { return events_; }
    platform::system::SystemMonitor& monitor() { return *monitor_; }
    // The program on the desktop's accessibility bus (screen readers).
    platform::atspi::AccessibilityBridge& accessibility() { return *accessibility_; }

    static int main(int argc, char** argv);

private:
    SystemEdge edge_;
    platform::system::SystemEvents events_;
    std::unique_ptr<platform::system::SystemMonitor> monitor_;
    std::unique_ptr<DialogAlertPresenter> alerts_;
    std::unique_ptr<platform::system::FileChooser> chooser_;
    std::unique_ptr<FileChooserSavePanel> savePanel_;
    std::unique_ptr<platform::system::DesktopFolderChooser> folderChooser_;
    std::unique_ptr<AppDelegate> delegate_;
    // Made after the windows' owner and gone before it: it reads the windows while it lives.
    std::unique_ptr<platform::atspi::AccessibilityBridge> accessibility_;
};

} // namespace orvane
