#pragma once

#include "platform/dbus/GioThread.h"
#include "support/PrivateBus.h"

#include <map>
#include <mutex>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace orvane::testing {

// A private session bus with a stand-in notification server that offers inhibition (or, when
// `offersInhibition` is false, only shows notifications). Like some real servers, it ends an
// inhibition when the connection that asked for it closes.
class InhibitingServer {
public:
    explicit InhibitingServer(bool offersInhibition = true);
    ~InhibitingServer();
    InhibitingServer(const InhibitingServer&) = delete;
    InhibitingServer& operator=(const InhibitingServer&) = delete;

    // Empty when dbus-daemon cannot start.
    const std::string& address() const { return address_; }
    // Inhibitions in force, and how many were ever granted.
    int activeInhibitions() const;
    int inhibitCalls() const;

private:
    friend struct InhibitingServerHandlers;
    PrivateBus daemon_;
    std::string address_;
    mutable std::mutex mutex_;
    std::map<unsigned, std::string> inhibitions_;  // cookie → the asking connection
    unsigned nextCookie_ = 1;
    int inhibitCalls_ = 0;
    platform::dbus::GioThread thread_;
    GDBusConnection* bus_ = nullptr;
};

} // namespace orvane::testing
