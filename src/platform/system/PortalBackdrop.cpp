// The desktop portal's Wallpaper interface, for desktops reached no other way. The portal cannot
// say what backdrop it replaces, so nothing is borrowed: the picture is only handed over.

#include "platform/system/detail/BackdropTargets.h"
#include "platform/system/detail/PortalRequest.h"

#include <gio/gio.h>

namespace orvane::platform::system::detail {

namespace {

constexpr const char* wallpaperInterface = "org.freedesktop.portal.Wallpaper";
constexpr int portalTimeoutMs = 10000;

// Borrows the connection, which must outlive it. One picture, files.whole, serves all monitors.
class PortalTarget final : public BackdropTarget {
public:
    explicit PortalTarget(GDBusConnection* bus) : bus_(bus) {}

    bool isAvailable() override { return portalOffers(bus_, wallpaperInterface, portalTimeoutMs); }
    bool spansMonitors() const override { return true; }
    std::optional<std::vector<Change>> changesFor(const BackdropFiles&, const std::vector<display::Screen>&) override {
        // An empty list, not none: there is nothing to change setting by setting, which differs
        // from a failure to work out the changes.
        return std::vector<Change>{};
    }

    std::optional<bool> showWithoutBorrowing(const BackdropFiles& files) override {
        if (!bus_) return false;
        // The same token must go into the options and to callPortalRequest, which builds from it
        // the path where it listens for the answer.
        std::string token = newPortalToken("orvane_backdrop");
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        g_variant_builder_add(&options, "{sv}", "show-preview", g_variant_new_boolean(FALSE));
        g_variant_builder_add(&options, "{sv}", "set-on", g_variant_new_string("background"));
        std::string uri = fileURI(files.whole);
        // Passing the builder's address ends it and moves its contents into the parameters, so it
        // needs no clearing. The call blocks until the portal responds or time runs out.
        auto response = callPortalRequest(bus_, wallpaperInterface, "SetWallpaperURI", g_variant_new("(ssa{sv})", "", uri.c_str(), &options),
                                          token, portalTimeoutMs);
        // A portal reports success as 0; a cancelled or failed request carries another code.
        return response.code == 0;
    }

private:
    GDBusConnection* bus_;
};

} // namespace

std::unique_ptr<BackdropTarget> makePortalTarget(GDBusConnection* bus) { return std::make_unique<PortalTarget>(bus); }

} // namespace orvane::platform::system::detail
