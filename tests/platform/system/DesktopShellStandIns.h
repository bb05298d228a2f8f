#pragma once

// Stand-ins of the desktop shells the backdrop reaches where no real one runs in the tests:
// Plasma's shell, whose scripting interface runs the scripts it is given against a model of its
// desktops (in node, a JavaScript engine as Plasma's own), and the desktop portal's Wallpaper
// interface.

#include "support/StandInService.h"
#include "support/TempDirectory.h"

#include <mutex>
#include <string>
#include <vector>

namespace orvane::testing {

// org.kde.plasmashell at /PlasmaShell, org.kde.PlasmaShell evaluateScript(script) → what the
// script printed. Its state is a JSON file: {"screens": [{x, y, width, height}...], "desktops":
// [{"id", "screen", "wallpaperPlugin", "config": {"Wallpaper/org.kde.image/General": {...}}}...]}.
class PlasmaShellStandIn {
public:
    explicit PlasmaShellStandIn(const std::string& state);
    const std::string& address() const { return service_.address(); }
    // Empty when it can run; else why not.
    std::string whyUnavailable() const;
    std::string state() const;
    void setState(const std::string& state) const;
    int scripts() const;

private:
    friend struct PlasmaShellHandlers;
    TempDirectory folder_;
    mutable std::mutex mutex_;
    int scripts_ = 0;
    StandInService service_;
};

// org.freedesktop.portal.Desktop with the Wallpaper interface (version 1): SetWallpaperURI answers
// with a request handle and then its Response, with `responseCode`.
class WallpaperPortalStandIn {
public:
    explicit WallpaperPortalStandIn(unsigned responseCode = 0);
    const std::string& address() const { return service_.address(); }
    struct Call {
        std::string uri;
        bool showPreview = true;
        std::string setOn{};
    };
    std::vector<Call> calls() const;

private:
    friend struct WallpaperPortalHandlers;
    unsigned responseCode_;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    StandInService service_;
};

} // namespace orvane::testing
