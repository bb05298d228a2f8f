#include "platform/dbus/Bus.h"

#include <gio/gio.h>

namespace orvane::platform::dbus {

GDBusConnection* connectBus(const std::string& address, BusType type) {
    GError* error = nullptr;
    GDBusConnection* c = nullptr;
    if (address.empty()) {
        c = g_bus_get_sync(type == BusType::system ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION, nullptr, &error);
        // The shared connection ends the whole process when the bus goes away; the program keeps
        // running without it, as it does where there is no bus at all.
        if (c) g_dbus_connection_set_exit_on_close(c, FALSE);
    } else {
        c = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
    }
    if (error) g_error_free(error);
    return c;
}

} // namespace orvane::platform::dbus
