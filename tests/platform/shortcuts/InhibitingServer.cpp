/*
 * Answers the desktop notification interface on a private bus and keeps count of the inhibitions
 * granted through it. The constructor registers the object and a watch for connections that leave;
 * after that the two handlers change the map and the counters, and the public queries read them.
 * One mutex guards this state, and both handlers and both queries take it.
 */
#include "InhibitingServer.h"

#include <gio/gio.h>

namespace orvane::testing {

namespace {
// The notification interface, with the two inhibition methods where the server offers them.
std::string introspection(bool offersInhibition) {
    // GDBus refuses a call to a method that this XML does not declare, so leaving out the two
    // inhibition methods is all it takes to offer none; the handler needs no flag.
    std::string methods = R"(
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>)";
    if (offersInhibition)
        methods += R"(
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="UnInhibit"><arg type="u" direction="in"/></method>)";
    return "<node><interface name=\"org.freedesktop.Notifications\">" + methods + "</interface></node>";
}
} // namespace

struct InhibitingServerHandlers {
    static void method(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* name,
                       GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
        auto* server = static_cast<InhibitingServer*>(data);
        std::string method = name;
        std::lock_guard lock(server->mutex_);
        if (method == "Inhibit") {
            unsigned cookie = server->nextCookie_++;
            // The sender is the caller's unique bus name, kept so that nameOwnerChanged can match
            // it when that connection leaves.
            server->inhibitions_[cookie] = sender;
            ++server->inhibitCalls_;
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
        } else if (method == "UnInhibit") {
            guint32 cookie = 0;
            g_variant_get(params, "(u)", &cookie);
            // An unknown cookie erases nothing and still gets the empty reply.
            server->inhibitions_.erase(cookie);
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
        }
    }

    // A connection left the bus: its inhibitions end with it.
    static void nameOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                 GVariant* params, gpointer data) {
        auto* server = static_cast<InhibitingServer*>(data);
        const char *name, *oldOwner, *newOwner;
        g_variant_get(params, "(&s&s&s)", &name, &oldOwner, &newOwner);
        // A name with a new owner was gained or passed on; an empty new owner means it is gone.
        if (*newOwner) return;
        std::lock_guard lock(server->mutex_);
        std::erase_if(server->inhibitions_, [&](const auto& entry) { return entry.second == name; });
    }
};

InhibitingServer::InhibitingServer(bool offersInhibition) {
    service_.start(
        [this, offersInhibition](GDBusConnection* bus) {
            GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(introspection(offersInhibition).c_str(), nullptr);
            static const GDBusInterfaceVTable vtable = {InhibitingServerHandlers::method, nullptr, nullptr, {}};
            g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0], &vtable,
                                              this, nullptr, nullptr);
            // The registration holds its own reference to the interface description, so the node
            // can go at once.
            g_dbus_node_info_unref(info);
            // With no filter on the first argument, the signal comes for each name on the bus; the
            // handler picks out those that left.
            g_dbus_connection_signal_subscribe(bus, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                               "NameOwnerChanged", "/org/freedesktop/DBus", nullptr,
                                               G_DBUS_SIGNAL_FLAGS_NONE, InhibitingServerHandlers::nameOwnerChanged,
                                               this, nullptr);
        },
        {"org.freedesktop.Notifications"});
}

int InhibitingServer::activeInhibitions() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(inhibitions_.size());
}

// Counts grants and never goes down, unlike the map, so a test can tell an inhibition that was
// kept from one that was asked for again.
int InhibitingServer::inhibitCalls() const {
    std::lock_guard lock(mutex_);
    return inhibitCalls_;
}

} // namespace orvane::testing
