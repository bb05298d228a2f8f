/*
 * Serves D-Bus calls for logind and the desktop portal out of FakeBus's public fields, and sends
 * the signals that go with them. The constructor registers the objects with FakeBusHandlers as
 * their callbacks, so a call is answered from whatever the fields hold at that moment. Functions
 * that announce a setting store it first, then post the signal to the service and block in
 * flush(), so a read prompted by the signal finds the new value.
 */
#include "FakeBus.h"

#include <gio/gio.h>

#include <utility>

namespace orvane::testing {

namespace {

// The order of the interfaces matters: the constructor registers them by position, 0 to 3. GDBus
// checks a call's arguments against these signatures before the handler runs, so a method needs an
// entry here as well as a branch there.
const char* introspection = R"(
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="GetSessionByPID"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
    <signal name="PrepareForSleep"><arg type="b"/></signal>
  </interface>
  <interface name="org.freedesktop.login1.Session">
    <property name="Active" type="b" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="SaveFile"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
  </interface>
</node>)";

// Shared by GetSessionByPID's answer, the registered object and PropertiesChanged; a client
// follows the first to reach the other two, so they must agree.
constexpr char sessionPath[] = "/org/freedesktop/login1/session/test";

} // namespace

// Static functions because GDBus takes plain C callbacks; the FakeBus comes back through the user
// data given at registration. One method handler serves all four interfaces and tells calls apart
// by method name alone.
struct FakeBusHandlers {
    static void method(GDBusConnection* c, const gchar* sender, const gchar* path, const gchar* iface,
                       const gchar* name, GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
        auto* bus = static_cast<FakeBus*>(data);
        std::string m = name;
        if (m == "GetSessionByPID") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", sessionPath));
        } else if ((m == "ReadOne" && !bus->olderPortal) || m == "Read") {
            // "&s" borrows the strings from params, so neither is freed. The namespace is unpacked
            // but not compared: a key gets the same answer under any namespace.
            const char *ns, *key;
            g_variant_get(params, "(&s&s)", &ns, &key);
            // Stays null for an unknown key or an empty optional, which becomes the NotFound error
            // below.
            GVariant* value = nullptr;
            if (std::string(key) == "color-scheme" && bus->colorScheme) {
                value = g_variant_new_uint32(*bus->colorScheme);
            } else if (std::string(key) == "enable-animations" && bus->enableAnimations) {
                value = g_variant_new_boolean(*bus->enableAnimations);
            } else if (std::string(key) == "text-scaling-factor" && bus->textScalingFactor) {
                value = g_variant_new_double(*bus->textScalingFactor);
                // The exchange empties the field, so one read alone is affected. The reply was
                // already built from the old size: with 1.0 stored and 1.5 pending, the signal
                // says 1.5, this read still answers 1.0, and the next read answers 1.5.
                if (auto changed = std::exchange(bus->textSizeChangedWhileRead, std::nullopt)) {
                    bus->textScalingFactor = *changed;
                    g_dbus_connection_emit_signal(c, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                                  "SettingChanged",
                                                  g_variant_new("(ssv)", "org.gnome.desktop.interface", "text-scaling-factor",
                                                                g_variant_new_double(*changed)),
                                                  nullptr);
                    bus->changedWhileRead = true;
                }
            }
            // A scheme of 1 goes out as a variant holding uint32 1 from ReadOne, and as a variant
            // holding a variant holding uint32 1 from Read.
            if (!value)
                g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound", "no");
            else
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", m == "Read" ? g_variant_new_variant(value) : value));
        } else if ((m == "OpenFile" || m == "SaveFile") && bus->hasFileChooser) {
            GVariant* options = g_variant_get_child_value(params, 2);
            gchar* printed = g_variant_print(options, FALSE);
            // Stored before any reply is sent, so a caller that has its answer finds the text of
            // its own call.
            bus->lastChooserOptions = printed;
            g_free(printed);
            // The lookup leaves this default in place when the options have no handle_token. A
            // token found there points into options, so the handle is built before options is
            // released.
            const char* token = "t";
            g_variant_lookup(options, "handle_token", "&s", &token);
            // The request path is made from the caller's unique name without its colon and with
            // dots replaced: ":1.42" with token "t" gives ".../request/1_42/t". A client can work
            // out the same path and subscribe before it calls.
            std::string s = sender + 1;
            for (auto& ch : s)
                if (ch == '.') ch = '_';
            std::string handle = std::string("/org/freedesktop/portal/desktop/request/") + s + "/" + token;
            g_variant_unref(options);
            // The handle is returned ahead of the Response signal, and also when the chooser is to
            // stay open.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
            if (!bus->answersChooser) return;
            GVariantBuilder results;
            g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
            if (!bus->chosenURI.empty()) {
                const char* uris[] = {bus->chosenURI.c_str(), nullptr};
                g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, 1));
            }
            // Response code 0 comes with the chosen URI, 1 with empty results. Passing the builder
            // to g_variant_new ends it, so it needs no clearing.
            g_dbus_connection_emit_signal(c, nullptr, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                          g_variant_new("(ua{sv})", bus->chosenURI.empty() ? 1u : 0u, &results),
                                          nullptr);
        } else {
            // Also reached by ReadOne on an older portal and by the chooser methods when
            // hasFileChooser is false.
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", path);
        }
        (void)iface;
    }
    // Active is the one property declared in the introspection, so the name is not looked at.
    static GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
                              gpointer data) {
        return g_variant_new_boolean(static_cast<FakeBus*>(data)->sessionActive);
    }
};

// service_ is the last member declared and so the first destroyed, while the fields its handlers
// read still exist.
FakeBus::FakeBus() {
    service_.start(
        [this](GDBusConnection* bus) {
            GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(introspection, nullptr);
            static const GDBusInterfaceVTable vtable = {FakeBusHandlers::method, FakeBusHandlers::property, nullptr, {}};
            auto reg = [&](const char* path, int index) {
                g_dbus_connection_register_object(bus, path, info->interfaces[index], &vtable, this, nullptr, nullptr);
            };
            reg("/org/freedesktop/login1", 0);
            reg(sessionPath, 1);
            reg("/org/freedesktop/portal/desktop", 2);
            reg("/org/freedesktop/portal/desktop", 3);
            // Each registration holds its own reference to its interface description, so the
            // parsed tree can go.
            g_dbus_node_info_unref(info);
        },
        {"org.freedesktop.login1", "org.freedesktop.portal.Desktop"});
}

void FakeBus::flush() { service_.flush(); }

// The bus releases a name only for the connection that owns it, hence the call from the service's
// connection. The objects stay registered and logind's name is kept.
void FakeBus::dropPortal() {
    service_.post([](GDBusConnection* bus) {
        if (GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                          "ReleaseName", g_variant_new("(s)", "org.freedesktop.portal.Desktop"), nullptr,
                                                          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr))
            g_variant_unref(reply);
    });
    flush();
}

void FakeBus::emit(const char* path, const char* iface, const char* name, GVariant* args) {
    // Takes over the floating reference of a fresh g_variant_new, so sending the signal does not
    // consume args and the release at the end is balanced. The strings are captured as bare
    // pointers, which holds because flush() waits for the posted work.
    g_variant_ref_sink(args);
    service_.post([path, iface, name, args](GDBusConnection* bus) {
        g_dbus_connection_emit_signal(bus, nullptr, path, iface, name, args, nullptr);
    });
    // Released here rather than on the service's thread, so a bus that never started leaks nothing.
    flush();
    g_variant_unref(args);
}

void FakeBus::emitPrepareForSleep(bool starting) {
    emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
         g_variant_new("(b)", starting));
}

void FakeBus::emitSessionActive(bool active) {
    sessionActive = active;
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&changed, "{sv}", "Active", g_variant_new_boolean(active));
    const char* invalidated[] = {nullptr};
    emit(sessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
         g_variant_new("(sa{sv}^as)", "org.freedesktop.login1.Session", &changed, invalidated));
}

void FakeBus::emitColorScheme(unsigned scheme) {
    colorScheme = scheme;
    emit("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
         g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(scheme)));
}

void FakeBus::emitColorSchemeStorm(int count) {
    // Stores the value the loop ends on: a count of 4 sends 0, 1, 0, 1 and stores 1, a count of 5
    // ends on 0. Zero or less sends nothing and leaves the scheme alone.
    if (count > 0) colorScheme = (count - 1) % 2;
    service_.post([count](GDBusConnection* bus) {
        for (int i = 0; i < count; ++i)
            g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                          "SettingChanged",
                                          g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(i % 2)),
                                          nullptr);
        // Emitting only queues a message; this waits until the queue is written out.
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    });
    flush();
}

void FakeBus::emitTextScalingFactor(double factor) {
    textScalingFactor = factor;
    emit("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
         g_variant_new("(ssv)", "org.gnome.desktop.interface", "text-scaling-factor", g_variant_new_double(factor)));
}

void FakeBus::emitEnableAnimations(bool enabled) {
    // This setting starts out empty, so until the first call here or a direct assignment, reads of
    // it answer NotFound.
    enableAnimations = enabled;
    emit("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
         g_variant_new("(ssv)", "org.gnome.desktop.interface", "enable-animations", g_variant_new_boolean(enabled)));
}

} // namespace orvane::testing
