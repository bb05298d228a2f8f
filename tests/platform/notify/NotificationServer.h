#pragma once

#include "platform/dbus/GioThread.h"
#include "support/PrivateBus.h"

#include <mutex>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;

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
        std::string identifier;  // the x-kestrune-identifier hint
        bool suppressesSound = false;
        std::string soundName;
    };

    explicit NotificationServer(bool serving = true);
    ~NotificationServer();
    const std::string& address() const { return address_; }

    std::vector<Shown> shown() const;

private:
    PrivateBus daemon_;
    std::string address_;
    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
    platform::dbus::GioThread thread_;
    GDBusConnection* bus_ = nullptr;
    friend struct NotificationServerHandlers;
};

} // namespace orvane::testing
