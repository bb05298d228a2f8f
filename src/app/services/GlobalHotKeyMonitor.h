#pragma once

// The program's global hot key, Alt+Super+F: it calls up the Quick Focus panel from whatever
// program is in front.

#include "platform/display/GlobalHotKey.h"

#include <functional>
#include <memory>

namespace orvane::platform::display {
class DisplayHost;
}

namespace orvane {

class GlobalHotKeyMonitor {
public:
    // Registers nothing yet. `action` runs on the main run loop as a task of its own, once per
    // press.
    GlobalHotKeyMonitor(platform::display::DisplayHost& host, std::function<void()> action);
    ~GlobalHotKeyMonitor();
    GlobalHotKeyMonitor(const GlobalHotKeyMonitor&) = delete;
    GlobalHotKeyMonitor& operator=(const GlobalHotKeyMonitor&) = delete;

    // Takes the combination; does nothing while it is held. A combination another program holds
    // stays unregistered, silently (the panel stays reachable from the menu and the companion),
    // and the next call tries again.
    void registerHotKey();
    // Gives the combination back; harmless when nothing is registered.
    void unregister();
    bool isRegistered() const { return hotKey_ != nullptr; }

private:
    platform::display::DisplayHost& host_;
    std::shared_ptr<std::function<void()>> action_;
    std::unique_ptr<platform::display::GlobalHotKey> hotKey_;
};

} // namespace orvane
