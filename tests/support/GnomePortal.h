#pragma once

// GNOME's desktop portal as a GNOME session runs it, on a private bus in a program's home: the
// portal (xdg-desktop-portal) started on demand with GNOME's and GTK's backends behind it, and the
// settings store (dconf) they read. Its windows (the file chooser) show on the X server it is
// given. Header-only, for the test programs that meet the whole desktop.

#include "support/ChildProcess.h"
#include "support/PrivateBus.h"
#include "support/ProgramHome.h"
#include "support/TempDirectory.h"

#include <sys/types.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvane::testing {

struct GnomePortal {
    static constexpr const char* services[] = {"org.freedesktop.portal.Desktop", "org.freedesktop.impl.portal.desktop.gnome",
                                               "org.freedesktop.impl.portal.desktop.gtk", "org.freedesktop.impl.portal.PermissionStore",
                                               "ca.desrt.dconf"};
    std::map<std::string, std::string> environment;
    TempDirectory serviceFolder;
    std::unique_ptr<PrivateBus> bus;

    static bool available() {
        for (const char* service : services)
            if (!std::filesystem::exists(std::filesystem::path("/usr/share/dbus-1/services") / (std::string(service) + ".service"))) return false;
        return true;
    }
    GnomePortal(const ProgramHome& home, const std::string& display) {
        for (const char* service : services) {
            auto file = std::string(service) + ".service";
            std::filesystem::copy_file(std::filesystem::path("/usr/share/dbus-1/services") / file, serviceFolder / file);
        }
        environment = home.variables("");
        environment.erase("DBUS_SESSION_BUS_ADDRESS");
        environment.erase("DBUS_SYSTEM_BUS_ADDRESS");
        environment["DISPLAY"] = display;
        environment["XDG_CURRENT_DESKTOP"] = "GNOME";
        environment["GSETTINGS_BACKEND"] = "dconf";
        environment["NO_AT_BRIDGE"] = "1";
        bus = std::make_unique<PrivateBus>(environment, std::vector<std::filesystem::path>{serviceFolder.path()});
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus->address();
    }
    // Starts the portal, as a session starts it for its programs (the program never starts it
    // itself), and waits until it answers.
    bool start(const std::filesystem::path& log) {
        return run({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method",
                    "org.freedesktop.DBus.StartServiceByName", "org.freedesktop.portal.Desktop", "0"},
                   log);
    }
    // Writes GNOME's colour scheme ("default", "prefer-dark", "prefer-light"), as GNOME's Settings
    // does, and waits for the write to be done.
    bool setColorScheme(const std::string& scheme, const std::filesystem::path& log) {
        return run({"gsettings", "set", "org.gnome.desktop.interface", "color-scheme", scheme}, log);
    }
    bool run(std::vector<std::string> argv, const std::filesystem::path& log) {
        pid_t pid = spawnWith(std::move(argv), environment, log);
        int status = 0;
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

} // namespace orvane::testing
