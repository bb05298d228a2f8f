#pragma once

#include "platform/dbus/GioThread.h"
#include "support/PrivateBus.h"

#include <functional>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;

namespace orvane::testing {

// The ground for a stand-in of a desktop service: a private session bus and one connection to it,
// served on a GIO thread of its own. Make it the last member of the stand-in, so that its
// connection closes before the state its handlers use goes away.
class StandInService {
public:
    StandInService() = default;
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    // Connects, runs `setup` on the service's thread (to register objects and subscribe to
    // signals), then claims each of `names` on the bus. False when dbus-daemon or the connection
    // is not there; `address()` then stays empty.
    bool start(const std::function<void(GDBusConnection*)>& setup, const std::vector<std::string>& names);
    const std::string& address() const { return address_; }

    // Runs `task` on the service's thread with the connection, later.
    void post(std::function<void(GDBusConnection*)> task);
    // Returns once the service's thread has handled everything before.
    void flush();

private:
    PrivateBus daemon_;  // first: the bus outlives the connection to it
    std::string address_;
    platform::dbus::GioThread thread_;
    GDBusConnection* bus_ = nullptr;
};

} // namespace orvane::testing
