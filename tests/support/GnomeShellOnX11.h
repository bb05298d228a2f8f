#pragma once

// GNOME Shell as the window manager and compositor of an X server, on private session and system
// buses and in a home of its own, its settings in a key file there.

#include "support/ChildProcess.h"
#include "support/PrivateBus.h"
#include "support/TempDirectory.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace orvane::testing {

struct GnomeShellOnX11 {
    TempDirectory home;
    std::unique_ptr<PrivateBus> bus, systemBus;
    pid_t pid = -1;
    std::filesystem::path log = newLogFile("gnome-shell-x11");

    GnomeShellOnX11() = default;
    GnomeShellOnX11(const GnomeShellOnX11&) = delete;
    GnomeShellOnX11& operator=(const GnomeShellOnX11&) = delete;
    ~GnomeShellOnX11() { stop(); }

    // HOME and the XDG folders in `root`.
    static std::map<std::string, std::string> homeVariables(const std::filesystem::path& root) {
        return {{"HOME", root.string()},
                {"XDG_CONFIG_HOME", (root / "config").string()},
                {"XDG_DATA_HOME", (root / "data").string()},
                {"XDG_CACHE_HOME", (root / "cache").string()},
                {"XDG_RUNTIME_DIR", (root / "runtime").string()}};
    }
    // Starts the shell on `display` with GNOME's `settings` (a key file); empty once it runs, else
    // why it cannot. It has started once it shows its overview.
    std::string start(const std::string& display, const std::string& settings) {
        for (const char* folder : {"config/glib-2.0/settings", "data", "cache", "runtime"})
            std::filesystem::create_directories(home / folder);
        ::chmod((home / "runtime").c_str(), 0700);
        std::ofstream(home / "config/glib-2.0/settings/keyfile") << settings;
        auto variables = homeVariables(home.path());
        bus = std::make_unique<PrivateBus>(variables);
        systemBus = std::make_unique<PrivateBus>(variables);
        if (bus->address().empty() || systemBus->address().empty()) return "dbus-daemon is needed";
        variables.insert({{"DISPLAY", display},
                          {"DBUS_SESSION_BUS_ADDRESS", bus->address()},
                          {"DBUS_SYSTEM_BUS_ADDRESS", systemBus->address()},
                          {"GSETTINGS_BACKEND", "keyfile"},
                          {"XDG_CURRENT_DESKTOP", "GNOME"},
                          {"XDG_SESSION_TYPE", "x11"},
                          {"WAYLAND_DISPLAY", ""},
                          {"NO_AT_BRIDGE", "1"}});
        pid = spawnWith({"gnome-shell", "--x11", "--replace", "--sm-disable"}, variables, log);
        return pid > 0 ? "" : "gnome-shell cannot start";
    }
    void stop() {
        stopProcess(pid);
        pid = -1;
        bus.reset();
        systemBus.reset();
    }
    std::string said() const { return "the shell said:\n" + contentsOf(log); }
};

} // namespace orvane::testing
