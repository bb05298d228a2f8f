/*
 * Keeps a D-Bus connection on one GIO thread: the methods here hand that thread a closure, and
 * bus_ is touched only inside those closures, so it needs no lock. start, flush and the destructor
 * block on a promise until their closure has run; post does not wait for its task.
 */
#include "support/StandInService.h"

#include "platform/dbus/Bus.h"

#include <future>
#include <gio/gio.h>

namespace orvane::testing {

bool StandInService::start(const std::function<void(GDBusConnection*)>& setup, const std::vector<std::string>& names) {
    const std::string address = daemon_.address();
    if (address.empty()) return false;
    std::promise<bool> ready;
    thread_.invoke([&] {
        bus_ = platform::dbus::connectBus(address, platform::dbus::BusType::session);
        if (!bus_) return ready.set_value(false);
        setup(bus_);
        // Names are claimed after setup, so that a client waiting for a name finds its objects
        // already registered. A claim that fails does not change what start returns.
        for (const auto& name : names) {
            GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "RequestName",
                                                          g_variant_new("(su)", name.c_str(), 4u), nullptr,
                                                          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (reply) g_variant_unref(reply);
        }
        ready.set_value(true);
    });
    if (!ready.get_future().get()) return false;
    address_ = address;
    return true;
}

StandInService::~StandInService() {
    std::promise<void> done;
    thread_.invoke([this, &done] {
        if (bus_) {
            g_dbus_connection_close_sync(bus_, nullptr, nullptr);
            g_object_unref(bus_);
        }
        done.set_value();
    });
    // The closure uses this object and a local promise, so neither may go before it has run.
    done.get_future().wait();
}

void StandInService::post(std::function<void(GDBusConnection*)> task) {
    thread_.invoke([this, task = std::move(task)] {
        // A task that runs while there is no connection is dropped.
        if (bus_) task(bus_);
    });
}

void StandInService::flush() {
    std::promise<void> done;
    thread_.invoke([this, &done] {
        if (bus_) g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
        done.set_value();
    });
    done.get_future().wait();
}

} // namespace orvane::testing
