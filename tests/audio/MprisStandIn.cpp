/*
 * Answers the D-Bus calls made to a media player according to a script that the test can change
 * while it runs. One handler receives both the method calls and the property reads, records each
 * of them, then stays silent, refuses or replies, in that order of precedence. The script and the
 * record are shared with the test's thread under a mutex. Bus work is posted to the service's own
 * thread, and a flush makes the caller wait for it.
 */
#include "MprisStandIn.h"

#include <gio/gio.h>

namespace orvane::testing {

namespace {
constexpr char spotifyName[] = "org.mpris.MediaPlayer2.spotify";
const char* introspection = R"(
<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="OpenUri"><arg type="s" direction="in"/></method>
    <method name="Play"/>
    <method name="Pause"/>
    <property name="PlaybackStatus" type="s" access="read"/>
  </interface>
</node>)";

// Returns once the bus has answered. RequestName's flag 4: fail rather than queue behind an owner.
void callBus(GDBusConnection* bus, const char* method, GVariant* parameters) {
    // Blocks for at most 5000 ms. A failed call yields a null reply, which must not be
    // unreferenced.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, parameters, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
}
} // namespace

// Nested in the class so that a plain function, as GDBus needs, can reach the private state
// through the data pointer.
struct MprisStandIn::Handlers {
    // Properties.Get arrives here too: the vtable leaves property reads to this handler.
    static void method(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* name,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* standIn = static_cast<MprisStandIn*>(data);
        std::string method = name;
        std::string record = method;
        if (std::string(interface) == "org.freedesktop.DBus.Properties") {
            const char* property = nullptr;
            // Get carries the interface name first and the property second, hence index 1. "&s"
            // borrows the string from parameters, so nothing is freed here.
            if (method == "Get") g_variant_get_child(parameters, 1, "&s", &property);
            record = method + " " + (property ? property : "");
        } else if (method == "OpenUri") {
            const char* uri = nullptr;
            g_variant_get_child(parameters, 0, "&s", &uri);
            record = method + " " + uri;
        }
        // Held until the handler returns, so a change of script falls between two calls. Recording
        // comes before the answer, so silent and refused calls are listed too.
        std::lock_guard lock(standIn->mutex_);
        standIn->calls_.push_back(record);
        Script& script = standIn->script_;
        if (script.silent.count(method)) {
            // The invocation has to be completed some day; the destructor does that for those kept
            // here.
            standIn->unanswered_.push_back(invocation);
            return;
        }
        if (auto error = script.errors.find(method); error != script.errors.end()) {
            g_dbus_method_invocation_return_dbus_error(invocation, error->second.c_str(), "scripted refusal");
            return;
        }
        if (method == "Get") {
            // A property read returns its value wrapped in a variant, inside the usual reply
            // tuple.
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(v)", g_variant_new_string(script.status.c_str())));
            return;
        }
        // The status changes before the reply goes out, so a caller that reads it after the reply
        // sees the new one. With openUriPlays false, OpenUri succeeds and the status stays as it
        // was.
        if ((method == "OpenUri" && script.openUriPlays) || (method == "Play" && script.playPlays))
            script.status = "Playing";
        if (method == "Pause") script.status = "Paused";
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
};

MprisStandIn::MprisStandIn() {
    service_.start(
        [this](GDBusConnection* bus) {
            GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(introspection, nullptr);
            static const GDBusInterfaceVTable vtable = {Handlers::method, nullptr, nullptr, {}};
            for (int i = 0; i < 2; ++i)
                g_dbus_connection_register_object(bus, "/org/mpris/MediaPlayer2", info->interfaces[i], &vtable, this,
                                                  nullptr, nullptr);
            // Each registration keeps its own reference to its interface, so the parsed node can
            // go.
            g_dbus_node_info_unref(info);
        },
        {});
}

MprisStandIn::~MprisStandIn() {
    // Completes the held calls on the thread that owns the list, so that no caller is left
    // waiting. The flush keeps this object alive until that is done.
    service_.post([this](GDBusConnection*) {
        for (auto* invocation : unanswered_)
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "closing");
        unanswered_.clear();
    });
    service_.flush();
}

void MprisStandIn::claim() {
    service_.post([](GDBusConnection* bus) { callBus(bus, "RequestName", g_variant_new("(su)", spotifyName, 4u)); });
    service_.flush();
}

void MprisStandIn::release() {
    service_.post([](GDBusConnection* bus) { callBus(bus, "ReleaseName", g_variant_new("(s)", spotifyName)); });
    service_.flush();
}

// The change runs with the mutex held, so it must not call script or calls itself.
void MprisStandIn::script(const std::function<void(Script&)>& change) {
    std::lock_guard lock(mutex_);
    change(script_);
}

// Returns a copy of everything since construction; reading does not clear it.
std::vector<std::string> MprisStandIn::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

} // namespace orvane::testing
