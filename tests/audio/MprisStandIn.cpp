#include "MprisStandIn.h"

#include "platform/dbus/Bus.h"

#include <future>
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

void requestName(GDBusConnection* bus) {
    // Flag 4: fail rather than queue when someone else owns it.
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                              "RequestName", g_variant_new("(su)", spotifyName, 4u), nullptr,
                                              G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (r) g_variant_unref(r);
}
} // namespace

struct MprisStandIn::Handlers {
    // Properties.Get arrives here too: the vtable leaves property reads to this handler.
    static void method(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* name,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* standIn = static_cast<MprisStandIn*>(data);
        std::string method = name;
        std::string record = method;
        if (std::string(interface) == "org.freedesktop.DBus.Properties") {
            const char* property = nullptr;
            if (method == "Get") g_variant_get_child(parameters, 1, "&s", &property);
            record = method + " " + (property ? property : "");
        } else if (method == "OpenUri") {
            const char* uri = nullptr;
            g_variant_get_child(parameters, 0, "&s", &uri);
            record = method + " " + uri;
        }
        std::lock_guard lock(standIn->mutex_);
        standIn->calls_.push_back(record);
        Script& script = standIn->script_;
        if (script.silent.count(method)) {
            standIn->unanswered_.push_back(invocation);
            return;
        }
        if (auto error = script.errors.find(method); error != script.errors.end()) {
            g_dbus_method_invocation_return_dbus_error(invocation, error->second.c_str(), "scripted refusal");
            return;
        }
        if (method == "Get") {
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(v)", g_variant_new_string(script.status.c_str())));
            return;
        }
        if ((method == "OpenUri" && script.openUriPlays) || (method == "Play" && script.playPlays))
            script.status = "Playing";
        if (method == "Pause") script.status = "Paused";
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
};

MprisStandIn::MprisStandIn() {
    const std::string address = daemon_.address();
    if (address.empty()) return;
    std::promise<bool> ready;
    thread_.invoke([this, address, &ready] {
        bus_ = platform::dbus::connectBus(address, platform::dbus::BusType::session);
        if (!bus_) {
            ready.set_value(false);
            return;
        }
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(introspection, nullptr);
        static const GDBusInterfaceVTable vtable = {Handlers::method, nullptr, nullptr, {}};
        for (int i = 0; i < 2; ++i)
            g_dbus_connection_register_object(bus_, "/org/mpris/MediaPlayer2", info->interfaces[i], &vtable, this,
                                              nullptr, nullptr);
        g_dbus_node_info_unref(info);
        ready.set_value(true);
    });
    if (ready.get_future().get()) address_ = address;
}

MprisStandIn::~MprisStandIn() {
    std::promise<void> done;
    thread_.invoke([this, &done] {
        for (auto* invocation : unanswered_)
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "closing");
        if (bus_) {
            g_dbus_connection_close_sync(bus_, nullptr, nullptr);
            g_object_unref(bus_);
        }
        done.set_value();
    });
    done.get_future().wait();
}

void MprisStandIn::claim() {
    std::promise<void> done;
    thread_.invoke([this, &done] {
        if (bus_) requestName(bus_);
        done.set_value();
    });
    done.get_future().wait();
}

void MprisStandIn::release() {
    std::promise<void> done;
    thread_.invoke([this, &done] {
        if (bus_) {
            GVariant* r = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "ReleaseName",
                                                      g_variant_new("(s)", spotifyName), nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (r) g_variant_unref(r);
        }
        done.set_value();
    });
    done.get_future().wait();
}

void MprisStandIn::script(const std::function<void(Script&)>& change) {
    std::lock_guard lock(mutex_);
    change(script_);
}

std::vector<std::string> MprisStandIn::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

} // namespace orvane::testing
