#include "platform/reminders/TaskService.h"

#include <gio/gio.h>

namespace orvane::platform::reminders {

void startTaskService() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return;
    // Without a callback the call goes out expecting no reply, and nothing here waits for the start.
    g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "StartServiceByName",
                           g_variant_new("(su)", "org.gnome.evolution.dataserver.Sources5", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           -1, nullptr, nullptr, nullptr);
    g_object_unref(bus);
}

} // namespace orvane::platform::reminders
