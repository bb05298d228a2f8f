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
    // The backends behind the portal: GNOME's with GTK's, as a GNOME session has them, or GTK's
    // alone, which serves the desktops without a backend of their own (openbox, Xfce).
    enum class Backends { gnome, gtk };
    static std::vector<std::string> services(Backends backends) {
        std::vector<std::string> all{"org.freedesktop.portal.Desktop", "org.freedesktop.impl.portal.desktop.gtk",
                                     "org.freedesktop.impl.portal.PermissionStore", "ca.desrt.dconf"};
        if (backends == Backends::gnome) all.push_back("org.freedesktop.impl.portal.desktop.gnome");
        return all;
    }
    static constexpr const char* gtkPortal = "/usr/share/xdg-desktop-portal/portals/gtk.portal";
    std::map<std::string, std::string> environment;
    TempDirectory serviceFolder;
    // The backends the portal may choose from, for GTK's alone.
    TempDirectory portalFolder;
    std::unique_ptr<PrivateBus> bus;

    static bool available(Backends backends = Backends::gnome) {
        for (const auto& service : services(backends))
            if (!std::filesystem::exists(std::filesystem::path("/usr/share/dbus-1/services") / (service + ".service"))) return false;
        return backends == Backends::gnome || std::filesystem::exists(gtkPortal);
    }
    // With `accessibilityBus`, the portal's windows are read on that accessibility bus, as a
    // screen reader reads them.
    GnomePortal(const ProgramHome& home, const std::string& display, Backends backends = Backends::gnome,
                const std::string& accessibilityBus = {}) {
        for (const auto& service : services(backends)) {
            auto file = service + ".service";
            std::filesystem::copy_file(std::filesystem::path("/usr/share/dbus-1/services") / file, serviceFolder / file);
        }
        environment = home.variables("");
        if (backends == Backends::gtk) {
            std::filesystem::copy_file(gtkPortal, portalFolder / "gtk.portal");
            environment["XDG_DESKTOP_PORTAL_DIR"] = portalFolder.path().string();
        }
        environment.erase("DBUS_SESSION_BUS_ADDRESS");
        environment.erase("DBUS_SYSTEM_BUS_ADDRESS");
        environment["DISPLAY"] = display;
        environment["XDG_CURRENT_DESKTOP"] = "GNOME";
        environment["GSETTINGS_BACKEND"] = "dconf";
        if (accessibilityBus.empty()) environment["NO_AT_BRIDGE"] = "1";
        else environment["AT_SPI_BUS_ADDRESS"] = accessibilityBus;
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
