#pragma once

// Connecting to a message bus, for code that runs on a GioThread.

#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace orvane::platform::dbus {

enum class BusType { session, system };

// The standard bus of `type` when `address` is empty, else a private connection to `address`
// (tests run their own bus). Null when it cannot connect. The caller owns the reference.
GDBusConnection* connectBus(const std::string& address, BusType type);

} // namespace orvane::platform::dbus
