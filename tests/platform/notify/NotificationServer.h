#pragma once

#include "support/StandInService.h"

#include <mutex>
#include <string>
#include <vector>

namespace orvane::testing {

// A private session bus, optionally with a stand-in notification server on it that records what
// it is asked to show. The address is empty when dbus-daemon cannot start.
class NotificationServer {
public:
    struct Shown {
        std::string application;
        unsigned replaces = 0;
        std::string title;
        std::string body;
        std::string icon;          // app_icon
        std::string identifier;    // the x-orvane-identifier hint
        std::string desktopEntry;  // the desktop-entry hint
        bool suppressesSound = false;
        std::string soundName;
    };

    explicit NotificationServer(bool serving = true);
    const std::string& address() const { return service_.address(); }

    std::vector<Shown> shown() const;

private:
    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
    StandInService service_;
    friend struct NotificationServerHandlers;
};

} // namespace orvane::testing
