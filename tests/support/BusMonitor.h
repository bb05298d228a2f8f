#pragma once

// A connection that watches a bus as dbus-monitor does, for the tests that count what passes
// between the program and a desktop's services.

#include <gio/gio.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace orvane::testing {

// Watches the bus at `address`: each message that matches one of `rules` (D-Bus match rules) is
// handed to `seen` on the connection's own thread, and goes no further (a monitor that answered a
// call would be put off the bus).
class BusMonitor {
public:
    using Seen = std::function<void(GDBusMessage*)>;
    BusMonitor(const std::string& address, const std::vector<std::string>& rules, Seen seen) : seen_(std::move(seen)) {
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(), GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!connection_) return;
        filter_ = g_dbus_connection_add_filter(connection_, passed, this, nullptr);
        std::vector<const char*> all;
        for (const auto& rule : rules) all.push_back(rule.c_str());
        all.push_back(nullptr);
        GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
                                                      "BecomeMonitor", g_variant_new("(^asu)", all.data(), 0u), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                      10000, nullptr, nullptr);
        watching_ = reply != nullptr;
        if (reply) g_variant_unref(reply);
    }
    ~BusMonitor() {
        if (!connection_) return;
        g_dbus_connection_remove_filter(connection_, filter_);
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    BusMonitor(const BusMonitor&) = delete;
    BusMonitor& operator=(const BusMonitor&) = delete;
    // Whether the bus lets the connection watch.
    bool watching() const { return watching_; }

private:
    static GDBusMessage* passed(GDBusConnection* connection, GDBusMessage* message, gboolean incoming, gpointer data) {
        // What is meant for the connection itself (the answer to its own call) goes on.
        const char* destination = g_dbus_message_get_destination(message);
        const char* own = g_dbus_connection_get_unique_name(connection);
        if (!incoming || (destination && own && std::strcmp(destination, own) == 0)) return message;
        static_cast<BusMonitor*>(data)->seen_(message);
        g_object_unref(message);
        return nullptr;
    }

    Seen seen_;
    GDBusConnection* connection_ = nullptr;
    guint filter_ = 0;
    bool watching_ = false;
};

} // namespace orvane::testing
