/*
 * Matches names against a colon-separated desktop list and reads the session's kind from
 * environment variables, which are looked up afresh on each call.
 */
#include "platform/foundation/CurrentDesktop.h"

#include <algorithm>
#include <cstdlib>

namespace orvane::platform {

bool namesDesktop(std::string_view desktops, std::string_view wanted) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    while (!desktops.empty()) {
        auto colon = desktops.find(':');
        std::string_view name = desktops.substr(0, colon);
        // Passing both ends of each range makes the lengths count too, so "GNOME" does not match
        // "GNOME-Classic"; in "ubuntu:GNOME", "gnome" fails on the first name and matches the
        // second.
        if (std::equal(name.begin(), name.end(), wanted.begin(), wanted.end(), [&](char a, char b) { return lower(a) == lower(b); }))
            return true;
        if (colon == std::string_view::npos) break;
        desktops.remove_prefix(colon + 1);
    }
    return false;
}

bool isCurrentDesktop(std::string_view wanted) {
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    return desktops && namesDesktop(desktops, wanted);
}

std::string currentDesktop() {
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    return desktops ? desktops : "";
}

bool isWaylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    // A WAYLAND_DISPLAY that is set but empty does not count.
    return (display && *display) || (type && std::string_view(type) == "wayland");
}

} // namespace orvane::platform
