/*
 * Reads, writes, resets and watches xfconf properties by calling the Xfconf service over D-Bus.
 * The calls are synchronous and can hold the caller for up to timeoutMs_ each. Values cross
 * between GVariant and SettingValue through SettingValueAccess, and a "not found" error is told
 * apart from a real failure by isXfconfNotFound. Changes come back by signal: watch() subscribes,
 * xfconfPropertySignal unpacks each signal for the watcher, and unwatch() ends it.
 * XfconfSetting::write builds on these calls and adds a check of the type.
 */
#include "platform/dbus/XfconfClient.h"

#include "platform/dbus/detail/Variant.h"

#include <gio/gio.h>

#include <cstring>

namespace orvane::platform::dbus {

namespace {

constexpr const char* xfconfService = "org.xfce.Xfconf";
constexpr const char* xfconfPath = "/org/xfce/Xfconf";
constexpr const char* xfconfInterface = "org.xfce.Xfconf";
constexpr const char* xfconfNotFoundError = "org.xfce.Xfconf.Error.PropertyNotFound";

// A property or channel that does not exist: an answer, not a failure.
bool isXfconfNotFound(GError* error) {
    // Only an error sent back over the bus carries a D-Bus name to compare. A timeout or a closed
    // connection has none and stays a failure, so it is never mistaken for an unset property.
    if (!error || !g_dbus_error_is_remote_error(error)) return false;
    gchar* name = g_dbus_error_get_remote_error(error);
    bool notFound = name && std::strcmp(name, xfconfNotFoundError) == 0;
    g_free(name);
    return notFound;
}

} // namespace

// The two subscriptions of the current watch and the connection they were made on. No reference is
// taken on the connection, so it must live until unwatch().
struct XfconfClient::Watch {
    GDBusConnection* bus = nullptr;
    guint changed = 0;
    guint removed = 0;
};

XfconfClient::XfconfClient(GDBusConnection* bus, int timeoutMs) : bus_(bus), timeoutMs_(timeoutMs) {}

// Each subscription owns its copy of the watcher, so without this the bus would go on calling it
// after the client is gone.
XfconfClient::~XfconfClient() { unwatch(); }

bool XfconfClient::isAvailable() {
    if (!bus_) return false;
    // Ping touches no setting. With no flags set, the bus may start the service to answer it, so a
    // service that is not running yet can still count as available.
    GVariant* reply = g_dbus_connection_call_sync(bus_, xfconfService, xfconfPath, "org.freedesktop.DBus.Peer", "Ping", nullptr,
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, timeoutMs_, nullptr, nullptr);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

DesktopSetting::Reading XfconfClient::property(const std::string& channel, const std::string& property) {
    if (!bus_) return {};
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus_, xfconfService, xfconfPath, xfconfInterface, "GetProperty",
                                                  g_variant_new("(ss)", channel.c_str(), property.c_str()),
                                                  G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, timeoutMs_, nullptr, &error);
    if (!reply) {
        // An unset property gives ok with no value; other errors give ok = false. SettingLoans
        // depends on the difference, as it remembers "unset" as something to restore.
        DesktopSetting::Reading reading{.ok = isXfconfNotFound(error), .value = std::nullopt};
        g_error_free(error);
        return reading;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    DesktopSetting::Reading reading{.ok = true, .value = SettingValueAccess::fromVariant(value)};
    g_variant_unref(value);
    g_variant_unref(reply);
    return reading;
}

bool XfconfClient::setProperty(const std::string& channel, const std::string& property, const SettingValue& value) {
    if (!bus_) return false;
    GVariant* variant = SettingValueAccess::toVariant(value);
    // Text that does not parse is refused before anything is sent.
    if (!variant) return false;
    GVariant* reply = g_dbus_connection_call_sync(bus_, xfconfService, xfconfPath, xfconfInterface, "SetProperty",
                                                  g_variant_new("(ssv)", channel.c_str(), property.c_str(), variant),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, timeoutMs_, nullptr, nullptr);
    g_variant_unref(variant);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

// XfconfSetting::write comes here to put back "unset". A reset can be repeated: the second one
// finds nothing and still returns true.
bool XfconfClient::resetProperty(const std::string& channel, const std::string& property, bool recursive) {
    if (!bus_) return false;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus_, xfconfService, xfconfPath, xfconfInterface, "ResetProperty",
                                                  g_variant_new("(ssb)", channel.c_str(), property.c_str(), recursive),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, timeoutMs_, nullptr, &error);
    if (!reply) {
        // Already gone is where a reset leads.
        bool gone = isXfconfNotFound(error);
        g_error_free(error);
        return gone;
    }
    g_variant_unref(reply);
    return true;
}

// An empty map means that there is nothing under `base`; none means that the service could not be
// asked. Callers must not take the second for the first.
std::optional<std::map<std::string, SettingValue>> XfconfClient::allProperties(const std::string& channel,
                                                                               const std::string& base) {
    if (!bus_) return std::nullopt;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus_, xfconfService, xfconfPath, xfconfInterface, "GetAllProperties",
                                                  g_variant_new("(ss)", channel.c_str(), base.c_str()),
                                                  G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, timeoutMs_, nullptr,
                                                  &error);
    if (!reply) {
        bool none = isXfconfNotFound(error);
        g_error_free(error);
        if (none) return std::map<std::string, SettingValue>{};
        return std::nullopt;
    }
    std::map<std::string, SettingValue> properties;
    GVariantIter* entries = nullptr;
    g_variant_get(reply, "(a{sv})", &entries);
    // g_variant_iter_loop releases `value` itself before the next round and `name` points into the
    // reply, so neither is freed here, and both are copied into the map. Leaving the loop early
    // would need an unref of `value`.
    const gchar* name = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_loop(entries, "{&sv}", &name, &value)) properties.emplace(name, SettingValueAccess::fromVariant(value));
    g_variant_iter_free(entries);
    g_variant_unref(reply);
    return properties;
}

namespace {

// Runs in the main context that was the thread's default when watch() was called, so that context
// must be iterated for changes to arrive. The watcher gets the new value, or none for a removed
// property. Signals whose parameters have another shape are dropped.
void xfconfPropertySignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal, GVariant* parameters,
                    gpointer data) {
    auto* watch = static_cast<XfconfClient::Watcher*>(data);
    const gchar* property = nullptr;
    if (std::strcmp(signal, "PropertyChanged") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
        GVariant* value = nullptr;
        g_variant_get(parameters, "(&s&sv)", nullptr, &property, &value);
        (*watch)(property, SettingValueAccess::fromVariant(value));
        g_variant_unref(value);
    } else if (std::strcmp(signal, "PropertyRemoved") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) {
        g_variant_get(parameters, "(&s&s)", nullptr, &property);
        (*watch)(property, std::nullopt);
    }
}

} // namespace

// One watch at a time: a new one replaces the last, and without a bus the old one is still ended.
void XfconfClient::watch(const std::string& channel, Watcher changed) {
    unwatch();
    if (!bus_) return;
    watch_ = new Watch{bus_, 0, 0};
    // The channel is the signals' first argument, so the bus sends only this channel's changes.
    // Each subscription holds its own copy of the watcher, freed once GDBus is done with it (a
    // signal already queued may still arrive after the unsubscription).
    auto subscribe = [&](const char* signal) {
        return g_dbus_connection_signal_subscribe(
            bus_, nullptr, xfconfInterface, signal, xfconfPath, channel.c_str(), G_DBUS_SIGNAL_FLAGS_NONE, xfconfPropertySignal,
            new Watcher(changed), [](gpointer data) { delete static_cast<Watcher*>(data); });
    };
    watch_->changed = subscribe("PropertyChanged");
    watch_->removed = subscribe("PropertyRemoved");
}

bool XfconfSetting::write(const std::optional<SettingValue>& value) {
    if (!value) return client_.resetProperty(channel_, property_);
    // Reads first so as not to change the property's type: where it holds "uint32 5", writing an
    // int32 5 compares "u" with "i" and returns false with nothing sent. An unset property takes a
    // value of whatever type, but a failed read stops the write, as the type is then unknown.
    Reading now = read();
    if (!now.ok) return false;
    if (now.value && now.value->type() != value->type()) return false;
    return client_.setProperty(channel_, property_, *value);
}

// May be called repeatedly: watch_ is null after the first call, so the destructor does nothing
// more after an explicit unwatch().
void XfconfClient::unwatch() {
    if (!watch_) return;
    g_dbus_connection_signal_unsubscribe(watch_->bus, watch_->changed);
    g_dbus_connection_signal_unsubscribe(watch_->bus, watch_->removed);
    delete watch_;
    watch_ = nullptr;
}

} // namespace orvane::platform::dbus
