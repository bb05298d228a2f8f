#pragma once

// The program on the desktop's accessibility bus (AT-SPI 2), so that screen readers read and
// operate every window.
//
// The bus is spoken directly over GDBus, on a GIO thread of its own: our run loop is not GLib's,
// and a bridge that wants GLib's default context on the main thread would answer clients only
// while something iterates it. Every call from a client is carried to the main thread, which
// reads the view trees and answers it; events are sent from the main thread as the views change.
//
// Nothing is registered, and no view is read, while no assistive technology is on the bus: the
// session's accessibility status (org.a11y.Status: IsEnabled, ScreenReaderEnabled) is followed,
// and the program joins the bus when it turns on and leaves when it turns off. While joined, it
// embeds itself in the registry's desktop again whenever the registry restarts.
//
// Every key of the program's windows goes to the registry before anything acts on it, as a
// toolkit's do: assistive technology hears each key and keeps its own commands, which the windows
// then never see. The main thread answers clients' calls while it waits for that word.

#include "platform/observe/Signal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane::platform {
class RunLoop;
}
namespace orvane::platform::display {
class DisplayHost;
class Window;
struct KeyEvent;
} // namespace orvane::platform::display
namespace orvane::platform::dbus {
class GioThread;
}

namespace orvane::platform::atspi {

class AccessibilityBridge {
public:
    struct Options {
        // The session bus the status and the accessibility bus's address are read from; empty:
        // the standard one.
        std::string sessionBusAddress;
        // The accessibility bus itself, when given (as AT_SPI_BUS_ADDRESS gives it); absent: that
        // variable, else the one the display names, else the session bus's answer. Without a
        // session bus that tells the status, a given address counts as assistive technology
        // asking for us.
        std::optional<std::string> accessibilityBusAddress;
    };

    AccessibilityBridge(RunLoop& loop, display::DisplayHost& display, Options options = {});
    ~AccessibilityBridge();
    AccessibilityBridge(const AccessibilityBridge&) = delete;
    AccessibilityBridge& operator=(const AccessibilityBridge&) = delete;

    // Embedded in the registry's desktop, serving clients.
    bool isRegistered() const;
    // The status has been read (or found missing) and acted on: registered when it asked so.
    bool isSettled() const;
    // What changes unasked is said as an announcement, not shown as a notification: a listener
    // on the bus takes announcements, and every one that would read a notification does.
    bool hearsAnnouncements() const;
    // How many times the views of a window were read for clients.
    std::uint64_t readCount() const;
    // Registered (true) or left the bus (false); on the main thread.
    Signal<bool> registrationChanged;

    struct Link;
    struct MainSide;

private:
    std::shared_ptr<MainSide> main_;
    std::shared_ptr<Link> link_;
    std::unique_ptr<dbus::GioThread> thread_;
    // What hears our windows' keys first while we are registered.
    std::shared_ptr<std::function<bool(display::Window&, const display::KeyEvent&)>> keys_;
};

} // namespace orvane::platform::atspi
