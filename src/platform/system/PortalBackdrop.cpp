// The desktop portal's Wallpaper interface, for desktops reached no other way. The portal cannot
// say what backdrop it replaces, so nothing is borrowed: the picture is only handed over.

#include "platform/system/detail/BackdropTargets.h"
#include "platform/system/detail/Portal.h"

#include <gio/gio.h>

namespace orvane::platform::system::detail {

namespace {

constexpr const char* wallpaperInterface = "org.freedesktop.portal.Wallpaper";
constexpr const char* requestInterface = "org.freedesktop.portal.Request";
constexpr int portalTimeoutMs = 10000;

class PortalTarget final : public BackdropTarget {
public:
    explicit PortalTarget(GDBusConnection* bus) : bus_(bus) {}

    bool isAvailable() override {
        if (!bus_) return false;
        GVariant* reply = g_dbus_connection_call_sync(bus_, portalName, portalPath, "org.freedesktop.DBus.Properties", "Get",
                                                      g_variant_new("(ss)", wallpaperInterface, "version"), G_VARIANT_TYPE("(v)"),
                                                      G_DBUS_CALL_FLAGS_NONE, portalTimeoutMs, nullptr, nullptr);
        if (!reply) return false;
        g_variant_unref(reply);
        return true;
    }
    bool spansMonitors() const override { return true; }
    std::optional<std::vector<Change>> changesFor(const BackdropFiles&, const std::vector<display::Screen>&) override {
        return std::vector<Change>{};
    }

    std::optional<bool> showWithoutBorrowing(const BackdropFiles& files) override {
        if (!bus_) return false;
        std::string token = "orvane_backdrop" + std::to_string(++requests_);
        std::string sender = g_dbus_connection_get_unique_name(bus_) + 1;  // without the leading ':'
        for (auto& c : sender)
            if (c == '.') c = '_';
        std::string handle = std::string(portalPath) + "/request/" + sender + "/" + token;

        struct Answer {
            bool arrived = false;
            guint32 code = 2;
        };
        // The answer is awaited on a context of its own, so that nothing else queued on this
        // thread runs meanwhile.
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        auto* answer = new Answer;
        // Subscribed before the call, so that a quick answer cannot slip past. GDBus frees the
        // answer once it is done with the subscription.
        guint subscription = g_dbus_connection_signal_subscribe(
            bus_, portalName, requestInterface, "Response", handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer data) {
                auto* a = static_cast<Answer*>(data);
                if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) g_variant_get(parameters, "(u@a{sv})", &a->code, nullptr);
                a->arrived = true;
            },
            answer, [](gpointer data) { delete static_cast<Answer*>(data); });

        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        g_variant_builder_add(&options, "{sv}", "show-preview", g_variant_new_boolean(FALSE));
        g_variant_builder_add(&options, "{sv}", "set-on", g_variant_new_string("background"));
        std::string uri = fileURI(files.whole);
        GVariant* reply = g_dbus_connection_call_sync(bus_, portalName, portalPath, wallpaperInterface, "SetWallpaperURI",
                                                      g_variant_new("(ssa{sv})", "", uri.c_str(), &options), G_VARIANT_TYPE("(o)"),
                                                      G_DBUS_CALL_FLAGS_NONE, portalTimeoutMs, nullptr, nullptr);
        bool accepted = false;
        if (reply) {
            g_variant_unref(reply);
            // Bounded: a portal that never answers leaves the picture unconfirmed.
            bool late = false;
            GSource* limit = g_timeout_source_new(portalTimeoutMs);
            g_source_set_callback(limit, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; }, &late, nullptr);
            g_source_attach(limit, context);
            while (!answer->arrived && !late) g_main_context_iteration(context, TRUE);
            g_source_destroy(limit);
            g_source_unref(limit);
            accepted = answer->arrived && answer->code == 0;
        }
        g_dbus_connection_signal_unsubscribe(bus_, subscription);
        while (g_main_context_iteration(context, FALSE)) {}
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
        return accepted;
    }

private:
    GDBusConnection* bus_;
    unsigned requests_ = 0;
};

} // namespace

std::unique_ptr<BackdropTarget> makePortalTarget(GDBusConnection* bus) { return std::make_unique<PortalTarget>(bus); }

} // namespace orvane::platform::system::detail
