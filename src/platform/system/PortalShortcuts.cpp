// The desktop portal's GlobalShortcuts: a session holds the program's shortcuts, and the portal
// tells the session of each press (Activated) while any program has the keyboard.

#include "platform/system/detail/HotKeyWays.h"
#include "platform/system/detail/Portal.h"
#include "platform/system/detail/PortalRequest.h"

#include <gio/gio.h>

#include <cctype>

namespace orvane::platform::system::detail {

namespace {

constexpr const char* shortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr int shortcutsTimeoutMs = 10000;

// The shortcuts as the portal takes them: a(sa{sv}), floating.
GVariant* shortcutList(const std::string& id, const std::string& description, const std::string& trigger) {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(description.c_str()));
    if (!trigger.empty()) g_variant_builder_add(&properties, "{sv}", "preferred_trigger", g_variant_new_string(trigger.c_str()));
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
    g_variant_builder_add(&list, "(s@a{sv})", id.c_str(), g_variant_builder_end(&properties));
    return g_variant_builder_end(&list);
}

std::string sessionHandleOf(GVariant* results) {
    if (!results) return {};
    GVariant* value = g_variant_lookup_value(results, "session_handle", nullptr);
    if (!value) return {};
    std::string handle;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH))
        handle = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    return g_variant_is_object_path(handle.c_str()) ? handle : std::string();
}

} // namespace

bool PortalShortcutSession::isOffered() { return portalOffers(bus_, shortcutsInterface, shortcutsTimeoutMs); }

bool PortalShortcutSession::open(const std::string& id, const std::string& description, const std::string& trigger,
                                 std::function<void()> onActivated) {
    if (isOpen()) return true;
    if (!bus_) return false;
    // The shortcuts go with the session's creation as well as with the binding: some portals take
    // them only there, others only when bound.
    std::string token = newPortalToken("orvane_shortcuts");
    // The same token for every session of these shortcuts: Plasma's backend names the shortcut
    // service's component after it, and the keys stay with a component whose backend went without
    // a word (restarted, killed). A later session of the same name takes them over; one of a new
    // name would find them taken, and no press would reach anyone.
    std::string sessionToken = "orvane_" + id;
    for (char& c : sessionToken)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(sessionToken.c_str()));
    g_variant_builder_add(&options, "{sv}", "shortcuts", shortcutList(id, description, trigger));
    auto created = callPortalRequest(bus_, shortcutsInterface, "CreateSession", g_variant_new("(a{sv})", &options), token, shortcutsTimeoutMs);
    std::string session = created.code == 0 ? sessionHandleOf(created.results.get()) : std::string();
    if (session.empty()) return false;

    // Subscribed before the binding, so that no press after it slips past. The session is told
    // apart here: a bus matches an argument of the object-path type against no text.
    struct Press {
        std::string session;
        std::function<void()> onActivated;
    };
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, portalName, shortcutsInterface, "Activated", portalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* values, gpointer data) {
            auto* press = static_cast<Press*>(data);
            if (!g_variant_is_of_type(values, G_VARIANT_TYPE("(osta{sv})"))) return;
            const gchar* session = nullptr;
            g_variant_get_child(values, 0, "&o", &session);
            if (session == press->session) press->onActivated();
        },
        new Press{session, std::move(onActivated)}, [](gpointer data) { delete static_cast<Press*>(data); });
    session_ = session;

    std::string bindToken = newPortalToken("orvane_shortcuts");
    GVariantBuilder bindOptions;
    g_variant_builder_init(&bindOptions, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&bindOptions, "{sv}", "handle_token", g_variant_new_string(bindToken.c_str()));
    auto bound = callPortalRequest(bus_, shortcutsInterface, "BindShortcuts",
                                   g_variant_new("(o@a(sa{sv})sa{sv})", session.c_str(), shortcutList(id, description, trigger), "",
                                                 &bindOptions),
                                   bindToken, shortcutsTimeoutMs);
    if (bound.code != 0) {
        close();
        return false;
    }
    return true;
}

void PortalShortcutSession::close() {
    if (subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    subscription_ = 0;
    if (session_.empty()) return;
    // A session dies with the portal that held it: closing it must not start a new portal.
    GVariant* reply = g_dbus_connection_call_sync(bus_, portalName, session_.c_str(), "org.freedesktop.portal.Session", "Close", nullptr,
                                                  nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, shortcutsTimeoutMs, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    session_.clear();
}

} // namespace orvane::platform::system::detail
