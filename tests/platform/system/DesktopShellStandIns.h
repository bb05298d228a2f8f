#pragma once

// Stand-ins of the desktop shells the backdrop reaches where no real one runs in the tests:
// Plasma's shell, whose scripting interface runs the scripts it is given against a model of its
// desktops (in node, a JavaScript engine as Plasma's own), and the desktop portal's Wallpaper
// interface.

#include "support/StandInService.h"
#include "support/TempDirectory.h"

#include <functional>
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

// org.freedesktop.portal.Desktop with the GlobalShortcuts interface (version 1) as Plasma's
// portal speaks it: CreateSession answers with a session (when `opensSessions`), BindShortcuts
// with the shortcuts, Session.Close ends it; `press` sends Activated for a shortcut of the session.
class ShortcutsPortalStandIn {
public:
    explicit ShortcutsPortalStandIn(bool opensSessions = true);
    const std::string& address() const { return service_.address(); }
    struct Session {
        std::string handle;
        // The shortcuts' identifiers and preferred triggers, as created and as bound.
        std::vector<std::string> created;
        std::vector<std::string> bound;
        bool closed = false;
    };
    std::vector<Session> sessions() const;
    // The user pressed the shortcut `id` of the last session; sent once this returns.
    void press(const std::string& id);
    // Runs on the portal's thread as each call reaches it (the asking of its version too), before
    // it answers. Set before the portal is first called.
    std::function<void()> onAsked;

private:
    friend struct ShortcutsPortalHandlers;
    bool opensSessions_;
    mutable std::mutex mutex_;
    std::vector<Session> sessions_;
    std::string client_;
    StandInService service_;
};

} // namespace orvane::testing
