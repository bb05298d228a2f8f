#include "InhibitingServer.h"

#include "platform/dbus/Bus.h"

#include <future>
#include <gio/gio.h>

namespace orvane::testing {

namespace {
const char* withInhibition = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="UnInhibit"><arg type="u" direction="in"/></method>
  </interface>
</node>)";
const char* withoutInhibition = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
  </interface>
</node>)";
} // namespace

struct InhibitingServerHandlers {
    static void method(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* name,
                       GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
        auto* server = static_cast<InhibitingServer*>(data);
        std::string method = name;
        std::lock_guard lock(server->mutex_);
        if (method == "Inhibit") {
            unsigned cookie = server->nextCookie_++;
            server->inhibitions_[cookie] = sender;
            ++server->inhibitCalls_;
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
        } else if (method == "UnInhibit") {
            guint32 cookie = 0;
            g_variant_get(params, "(u)", &cookie);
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
        if (*newOwner) return;
        std::lock_guard lock(server->mutex_);
        std::erase_if(server->inhibitions_, [&](const auto& entry) { return entry.second == name; });
    }
};

InhibitingServer::InhibitingServer(bool offersInhibition) {
    const std::string address = daemon_.address();
    if (address.empty()) return;
    std::promise<bool> ready;
    thread_.invoke([this, address, offersInhibition, &ready] {
        bus_ = platform::dbus::connectBus(address, platform::dbus::BusType::session);
        if (!bus_) return ready.set_value(false);
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(offersInhibition ? withInhibition : withoutInhibition, nullptr);
        static const GDBusInterfaceVTable vtable = {InhibitingServerHandlers::method, nullptr, nullptr, {}};
        g_dbus_connection_register_object(bus_, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, this,
                                          nullptr, nullptr);
        g_dbus_node_info_unref(info);
        g_dbus_connection_signal_subscribe(bus_, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                                           "/org/freedesktop/DBus", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                           InhibitingServerHandlers::nameOwnerChanged, this, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                                                      nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply) g_variant_unref(reply);
        ready.set_value(reply != nullptr);
    });
    if (ready.get_future().get()) address_ = address;
}

InhibitingServer::~InhibitingServer() {
    std::promise<void> done;
    thread_.invoke([this, &done] {
        if (bus_) {
            g_dbus_connection_close_sync(bus_, nullptr, nullptr);
            g_object_unref(bus_);
        }
        done.set_value();
    });
    done.get_future().wait();
}

int InhibitingServer::activeInhibitions() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(inhibitions_.size());
}

int InhibitingServer::inhibitCalls() const {
    std::lock_guard lock(mutex_);
    return inhibitCalls_;
}

} // namespace orvane::testing
