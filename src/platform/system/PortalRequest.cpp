/*
 * Makes blocking calls to the desktop portal, whose methods return at once with a request handle
 * and deliver the real result later in a Response signal. A caller takes a fresh token, puts it
 * into its options as handle_token and passes the same token to the call, which predicts the
 * handle's path from it and listens there. The signal is received on a main context private to the
 * call, so waiting for it runs none of the caller's other event sources.
 */
#include "platform/system/detail/PortalRequest.h"

#include "platform/system/detail/Portal.h"

#include <gio/gio.h>

#include <atomic>

namespace orvane::platform::system::detail {

namespace {
constexpr const char* requestInterface = "org.freedesktop.portal.Request";
// Atomic, so that threads asking at the same time get different tokens and so different request
// paths.
std::atomic<unsigned> tokens{0};
} // namespace

// Reads the interface's version property only to see whether the read succeeds; the number itself
// is not used.
bool portalOffers(GDBusConnection* bus, const char* interface, int timeoutMs) {
    if (!bus) return false;
    GVariant* reply = g_dbus_connection_call_sync(bus, portalName, portalPath, "org.freedesktop.DBus.Properties", "Get",
                                                  g_variant_new("(ss)", interface, "version"), G_VARIANT_TYPE("(v)"),
                                                  G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, nullptr);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

std::string newPortalToken(const std::string& prefix) { return prefix + std::to_string(++tokens); }

PortalResponse callPortalRequest(GDBusConnection* bus, const char* interface, const char* method, GVariant* parameters,
                                 const std::string& token, int timeoutMs) {
    if (!bus) {
        // The parameters usually arrive floating, and the D-Bus call would have consumed them.
        // With no call to make, they are sunk and released here so they do not leak.
        g_variant_unref(g_variant_ref_sink(parameters));
        return {};
    }
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1;  // without the leading ':'
    // The portal's paths write dots as underscores: the unique name ":1.42" becomes "1_42" in the
    // handle.
    for (auto& c : sender)
        if (c == '.') c = '_';
    std::string handle = std::string(portalPath) + "/request/" + sender + "/" + token;

    struct Answer {
        bool arrived = false;
        PortalResponse response;
    };
    // GDBus delivers a signal to the context that was the thread's default when it was subscribed
    // to, so this one must be pushed first.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    auto* answer = new Answer;
    // Subscribed before the call, so that a quick answer cannot slip past. GDBus frees the answer
    // once it is done with the subscription.
    guint subscription = g_dbus_connection_signal_subscribe(
        bus, portalName, requestInterface, "Response", handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* values, gpointer data) {
            auto* a = static_cast<Answer*>(data);
            // A signal of another shape is ignored and the wait goes on.
            if (!g_variant_is_of_type(values, G_VARIANT_TYPE("(ua{sv})"))) return;
            GVariant* results = nullptr;
            g_variant_get(values, "(u@a{sv})", &a->response.code, &results);
            // "@a{sv}" hands over a reference of its own, which the shared pointer releases with
            // its last copy.
            a->response.results = std::shared_ptr<GVariant>(results, g_variant_unref);
            a->arrived = true;
        },
        answer, [](gpointer data) { delete static_cast<Answer*>(data); });

    PortalResponse response;
    GVariant* reply = g_dbus_connection_call_sync(bus, portalName, portalPath, interface, method, parameters, G_VARIANT_TYPE("(o)"),
                                                  G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, nullptr);
    if (reply) {
        g_variant_unref(reply);
        // Bounded: a portal that never answers leaves the request unanswered.
        bool late = false;
        // The limit starts anew after the call returns, so the whole can take up to about twice
        // timeoutMs.
        GSource* limit = g_timeout_source_new(guint(timeoutMs));
        g_source_set_callback(limit, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; }, &late, nullptr);
        g_source_attach(limit, context);
        while (!answer->arrived && !late) g_main_context_iteration(context, TRUE);
        g_source_destroy(limit);
        g_source_unref(limit);
        // Copied out before unsubscribing, because the answer may be freed from then on.
        if (answer->arrived) response = answer->response;
    }
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    // The freeing of the answer is queued on this context, so it is run empty before the context
    // is let go.
    while (g_main_context_iteration(context, FALSE)) {}
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return response;
}

} // namespace orvane::platform::system::detail
