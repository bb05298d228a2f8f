/*
 * Puts a recording notification service on a private D-Bus through GIO. The constructor gives the
 * bus service a setup callback that registers the object, after which incoming calls reach one
 * static handler that answers them and appends a record for each Notify. Tests read the records
 * through shown(), which takes the same mutex as the handler, so the two may run on different
 * threads.
 */
#include "NotificationServer.h"

#include <gio/gio.h>

namespace orvane::testing {

namespace {
// GIO checks incoming calls against this description before the handler sees them, so argument
// order and types here must match the child indexes and formats used there.
const char* introspection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
  </interface>
</node>)";
} // namespace

struct NotificationServerHandlers {
    static void method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GVariant* params,
                       GDBusMethodInvocation* invocation, gpointer data) {
        auto* server = static_cast<NotificationServer*>(data);
        // With two methods described, whatever gets past this branch is Notify. Replying consumes
        // the invocation, so each path replies exactly once.
        if (std::string(name) == "GetServerInformation") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "stand-in", "test", "1", "1.2"));
            return;
        }
        NotificationServer::Shown shown;
        const char *app, *icon, *title, *body;
        guint32 replaces;
        // This returns a new reference, released below once the lookups are done. The "&s" strings
        // are borrowed from the message instead, so they are copied into the record before the
        // reply.
        GVariant* hints = g_variant_get_child_value(params, 6);
        g_variant_get_child(params, 0, "&s", &app);
        g_variant_get_child(params, 1, "u", &replaces);
        g_variant_get_child(params, 2, "&s", &icon);
        g_variant_get_child(params, 3, "&s", &title);
        g_variant_get_child(params, 4, "&s", &body);
        shown.application = app;
        shown.icon = icon;
        shown.replaces = replaces;
        shown.title = title;
        shown.body = body;
        // A hint that is absent or of another type leaves the field at its default, for example an
        // empty soundName.
        const char* text = nullptr;
        if (g_variant_lookup(hints, "x-orvane-identifier", "&s", &text)) shown.identifier = text;
        if (g_variant_lookup(hints, "desktop-entry", "&s", &text)) shown.desktopEntry = text;
        if (g_variant_lookup(hints, "sound-name", "&s", &text)) shown.soundName = text;
        gboolean suppress = FALSE;
        if (g_variant_lookup(hints, "suppress-sound", "b", &suppress)) shown.suppressesSound = suppress;
        g_variant_unref(hints);
        guint32 id;
        {
            std::lock_guard lock(server->mutex_);
            server->shown_.push_back(shown);
            // Taken under the same lock as the append, so the id matches the record's position
            // counted from 1. A replacement is appended too: a third call that replaces 1 is
            // answered with 3.
            id = static_cast<guint32>(server->shown_.size());
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    }
};

// Without serving, the bus still starts but no name is requested and no object registered, which
// gives tests a reachable bus with no notification service.
NotificationServer::NotificationServer(bool serving) {
    std::vector<std::string> names;
    if (serving) names.push_back("org.freedesktop.Notifications");
    service_.start(
        [this, serving](GDBusConnection* bus) {
            if (!serving) return;
            GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(introspection, nullptr);
            static const GDBusInterfaceVTable vtable = {NotificationServerHandlers::method, nullptr, nullptr, {}};
            // The registration keeps a plain pointer to this object. service_ is the last member
            // and so is destroyed first, while the mutex and the records still exist.
            g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0], &vtable,
                                              this, nullptr, nullptr);
            g_dbus_node_info_unref(info);
        },
        names);
}

std::vector<NotificationServer::Shown> NotificationServer::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

} // namespace orvane::testing
