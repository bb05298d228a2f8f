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

// Writes the shell's settings into `home`'s key file: no welcome dialog and no banners over the
// screen (the shell greets a session of root with them), and `shellKeys` (lines of the
// org/gnome/shell group) besides.
inline void writeGnomeShellSettings(const std::filesystem::path& home, const std::string& shellKeys = {}) {
    std::filesystem::create_directories(home / "config/glib-2.0/settings");
    std::ofstream(home / "config/glib-2.0/settings/keyfile") << "[org/gnome/shell]\n"
                                                              << shellKeys << "welcome-dialog-last-shown-version='999'\n"
                                                              << "[org/gnome/desktop/notifications]\n"
                                                                 "show-banners=false\n";
}

// The shell's environment on `display`: the home's variables, the buses, GNOME's X11 session.
inline std::map<std::string, std::string> gnomeShellX11Environment(std::map<std::string, std::string> homeVariables, const std::string& display,
                                                                   const std::string& sessionBus, const std::string& systemBus) {
    homeVariables.insert({{"DISPLAY", display},
                          {"DBUS_SESSION_BUS_ADDRESS", sessionBus},
                          {"DBUS_SYSTEM_BUS_ADDRESS", systemBus},
                          {"GSETTINGS_BACKEND", "keyfile"},
                          {"XDG_CURRENT_DESKTOP", "GNOME"},
                          {"XDG_SESSION_TYPE", "x11"},
                          {"WAYLAND_DISPLAY", ""},
                          {"NO_AT_BRIDGE", "1"}});
    return homeVariables;
}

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
    // Starts the shell on `display` with `shellKeys` among its settings (see
    // writeGnomeShellSettings); empty once it runs, else why it cannot.
    std::string start(const std::string& display, const std::string& shellKeys = {}) {
        for (const char* folder : {"data", "cache", "runtime"}) std::filesystem::create_directories(home / folder);
        ::chmod((home / "runtime").c_str(), 0700);
        writeGnomeShellSettings(home.path(), shellKeys);
        auto variables = homeVariables(home.path());
        bus = std::make_unique<PrivateBus>(variables);
        systemBus = std::make_unique<PrivateBus>(variables);
        if (bus->address().empty() || systemBus->address().empty()) return "dbus-daemon is needed";
        pid = spawnWith({"gnome-shell", "--x11", "--replace", "--sm-disable"},
                        gnomeShellX11Environment(variables, display, bus->address(), systemBus->address()), log);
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
