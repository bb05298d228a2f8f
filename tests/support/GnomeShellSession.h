#pragma once

// GNOME Shell as an X11 session's window manager and compositor, as the tests start it: in a home
// of its own whose folders `home` names, on private buses, its settings in a key file there.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace orvane::testing {

// Writes the shell's settings into `home`'s key file: no welcome dialog and no banners over the
// screen, and `shellKeys` (lines of the org/gnome/shell group) besides.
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

} // namespace orvane::testing
