#pragma once

// The program's global hot key, Alt+Super+F: it calls up the Quick Focus panel from whatever
// program is in front. On an X11 session the X server delivers it (a key grab). On a Wayland
// session the X server the program draws through sees keys only while one of its own windows has
// the keyboard, so there the desktop is asked for it (the portal's global shortcuts, else a GNOME
// keybinding, see DesktopHotKey); where the desktop offers neither, the key grab serves while the
// program's own windows have the keyboard.

#include "platform/display/GlobalHotKey.h"
#include "platform/runloop/RunLoop.h"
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
    // later: `isRegistered` turns true then, and `onSettled` runs. There the portal is asked
    // again when it, its Plasma backend or Plasma's shortcut service comes onto the bus after it
    // was asked (the program started first at login) or restarts (the session went with it).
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
    // The desktop's shortcut services came or came back: ask them again, where they may now give
    // what they could not before.
    void desktopChanged();
    void askAgain();
    platform::system::DesktopHotKey& desktop();

    platform::display::DisplayHost& host_;
    std::shared_ptr<std::function<void()>> action_;
    Options options_;
    std::unique_ptr<platform::display::GlobalHotKey> hotKey_;
    std::unique_ptr<platform::system::DesktopHotKey> desktop_;
    std::optional<platform::system::DesktopHotKey::Way> desktopWay_;
    bool asking_ = false;
    // Between registerHotKey and unregister: the key is wanted, and a desktop that comes is asked.
    bool wanted_ = false;
    bool watching_ = false;
    // A change came while the desktop was being asked: ask once more after its answer.
    bool changedWhileAsking_ = false;
    // What is left of the tries after a change: a portal that has just come onto the bus offers its
    // interfaces a moment later.
    int triesLeft_ = 0;
    platform::Timer retry_;
    unsigned requests_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
