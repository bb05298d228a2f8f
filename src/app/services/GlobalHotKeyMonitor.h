#pragma once

// The program's global hot key, Alt+Super+F: it calls up the Quick Focus panel from whatever
// program is in front. On an X11 session the X server delivers it (a key grab). On a Wayland
// session the X server the program draws through sees keys only while one of its own windows has
// the keyboard, so there the desktop is asked for it (the portal's global shortcuts, else a GNOME
// keybinding, see DesktopHotKey); where the desktop offers neither, the key grab serves while the
// program's own windows have the keyboard.

#include "platform/display/GlobalHotKey.h"
#include "platform/system/DesktopHotKey.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::display {
class DisplayHost;
}

namespace orvane {

class GlobalHotKeyMonitor {
public:
    struct Options {
        // The session runs on Wayland, the program through XWayland.
        bool waylandSession = false;
        platform::system::DesktopHotKey::Options desktop{};
    };

    // Registers nothing yet. `action` runs on the main run loop as a task of its own, once per
    // press.
    GlobalHotKeyMonitor(platform::display::DisplayHost& host, std::function<void()> action);
    GlobalHotKeyMonitor(platform::display::DisplayHost& host, std::function<void()> action, Options options);
    ~GlobalHotKeyMonitor();
    GlobalHotKeyMonitor(const GlobalHotKeyMonitor&) = delete;
    GlobalHotKeyMonitor& operator=(const GlobalHotKeyMonitor&) = delete;

    // Takes the combination; does nothing while it is held or asked for. A combination another
    // program holds stays unregistered, silently (the panel stays reachable from the menu and
    // the companion), and the next call tries again. On a Wayland session the desktop answers
    // later: `isRegistered` turns true then, and `onSettled` runs.
    void registerHotKey();
    // Gives the combination back (a lent keybinding within a few seconds); harmless when nothing
    // is registered.
    void unregister();
    bool isRegistered() const { return hotKey_ != nullptr || desktopWay_.has_value(); }
    // How the desktop delivers the key, where it does.
    std::optional<platform::system::DesktopHotKey::Way> desktopWay() const { return desktopWay_; }
    // The desktop has answered a registration (tests).
    std::function<void()> onSettled;
    // What the program saved of the desktop's keybinding settings was looked at: a sentence for
    // each part that cannot be used (see DesktopHotKey), none when all can.
    std::function<void(const std::vector<std::string>& sentences)> onUnusableLoans;

    static constexpr double givingBackBudget = 3;

private:
    void grab();
    platform::system::DesktopHotKey& desktop();

    platform::display::DisplayHost& host_;
    std::shared_ptr<std::function<void()>> action_;
    Options options_;
    std::unique_ptr<platform::display::GlobalHotKey> hotKey_;
    std::unique_ptr<platform::system::DesktopHotKey> desktop_;
    std::optional<platform::system::DesktopHotKey::Way> desktopWay_;
    bool asking_ = false;
    unsigned requests_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
