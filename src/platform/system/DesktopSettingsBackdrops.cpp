// The backdrops shown through a desktop's settings store: xfdesktop's xfconf keys, and the
// GSettings of MATE and GNOME.

#include "platform/dbus/GSettingsAccess.h"
#include "platform/dbus/SettingLoans.h"
#include "platform/dbus/XfconfClient.h"
#include "platform/system/detail/BackdropTargets.h"

#include <gio/gio.h>

#include <set>

namespace orvane::platform::system::detail {

namespace fs = std::filesystem;
using dbus::SettingLoans;
using dbus::SettingValue;

namespace {

// Turns a set of backdrop files into the settings changes that make a desktop show them. The
// xfconf target reads perMonitor and yields a pair of changes for each workspace of a monitor,
// while the GSettings target reads whole and yields one picture for the entire desktop. Both only
// read the store and return a list of changes, and nothing is written here. The factories at the
// end pick the schema, keys and path form, and the two path helpers convert between a file path
// and the text a setting holds.
constexpr const char* desktopChannel = "xfce4-desktop";
// xfdesktop's "zoomed": the picture fills the monitor, which it matches pixel for pixel anyway.
constexpr int xfdesktopZoomed = 5;
constexpr const char* mateSchema = "org.mate.background";
constexpr const char* gnomeSchema = "org.gnome.desktop.background";

// For a screen named DP-1 this gives /backdrop/screen0/monitorDP-1, the prefix its workspace keys
// sit under.
std::string monitorBase(const display::Screen& screen) { return "/backdrop/screen0/monitor" + screen.name; }

class XfdesktopTarget final : public BackdropTarget {
public:
    explicit XfdesktopTarget(dbus::XfconfClient& xfconf) : xfconf_(xfconf) {}
    bool isAvailable() override { return xfconf_.isAvailable(); }
    bool spansMonitors() const override { return false; }

    // Every workspace xfdesktop keeps a backdrop for on the monitor (one picture may be shown on
    // all workspaces, or each its own): each shows the forest.
    std::optional<std::vector<Change>> changesFor(const BackdropFiles& files, const std::vector<display::Screen>& screens) override {
        // No value means the changes could not be worked out, and a partial list is never
        // returned; an empty list means no screen had a file of its own.
        std::vector<Change> changes;
        for (const display::Screen& screen : screens) {
            auto file = files.perMonitor.find(screen.displayNumber);
            if (file == files.perMonitor.end()) continue;
            auto value = SettingValue::string(file->second.string());
            if (!value) return std::nullopt;
            const std::string base = monitorBase(screen);
            auto existing = xfconf_.allProperties(desktopChannel, base);
            if (!existing) return std::nullopt;
            std::set<std::string> workspaces;
            for (const auto& [name, held] : *existing) {
                // The added slash keeps monitorDP-10 from passing as monitorDP-1.
                if (!name.starts_with(base + "/")) continue;
                auto slash = name.find('/', base.size() + 1);
                // Cuts out the path part after the base. With a base of 29 characters ending in
                // monitorDP-1, a name going on /workspace0/last-image has its next slash at 40, so
                // 40 - 29 - 1 = 10 characters are taken: workspace0. The set folds the several
                // properties of one workspace into one entry.
                std::string workspace = name.substr(base.size() + 1, slash == std::string::npos ? std::string::npos : slash - base.size() - 1);
                if (workspace.starts_with("workspace")) workspaces.insert(workspace);
            }
            // A monitor with no workspace stored yet still gets a backdrop, on the first one.
            if (workspaces.empty()) workspaces.insert("workspace0");
            for (const std::string& workspace : workspaces) {
                changes.push_back({SettingLoans::xfconfKey(desktopChannel, base + "/" + workspace + "/image-style"),
                                   SettingValue::int32(xfdesktopZoomed)});
                changes.push_back({SettingLoans::xfconfKey(desktopChannel, base + "/" + workspace + "/last-image"), *value});
            }
        }
        return changes;
    }

private:
    // Borrowed, so the client must outlive the target.
    dbus::XfconfClient& xfconf_;
};

// One picture over all monitors, in a GSettings schema with a picture key per colour scheme.
class GSettingsTarget final : public BackdropTarget {
public:
    GSettingsTarget(dbus::GSettingsAccess& gsettings, std::string schema, std::vector<std::string> pictureKeys, bool asURI)
        : gsettings_(gsettings), schema_(std::move(schema)), pictureKeys_(std::move(pictureKeys)), asURI_(asURI) {}
    // The first key alone decides, so pictureKeys must not be empty and its main key must come
    // first.
    bool isAvailable() override { return gsettings_.has(schema_, pictureKeys_.front(), "s"); }
    bool spansMonitors() const override { return true; }

    std::optional<std::vector<Change>> changesFor(const BackdropFiles& files, const std::vector<display::Screen>&) override {
        auto picture = SettingValue::string(asURI_ ? fileURI(files.whole) : files.whole.string());
        if (!picture) return std::nullopt;
        std::vector<Change> changes{{SettingLoans::gsettingsKey(schema_, "picture-options"), *SettingValue::string("spanned")}};
        // Further keys are optional: a schema without picture-uri-dark still gets picture-uri.
        for (const std::string& key : pictureKeys_)
            if (gsettings_.has(schema_, key, "s")) changes.push_back({SettingLoans::gsettingsKey(schema_, key), *picture});
        return changes;
    }

private:
    dbus::GSettingsAccess& gsettings_;
    std::string schema_;
    std::vector<std::string> pictureKeys_;
    bool asURI_;
};

} // namespace

std::string fileURI(const fs::path& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return path.string();
    std::string out = uri;
    g_free(uri);
    return out;
}

// Reads both forms a setting may hold, a file URI or a plain absolute path; a relative path,
// another scheme or a malformed URI gives none.
std::optional<fs::path> pathOf(const std::string& text) {
    if (text.starts_with("file:")) {
        gchar* file = g_filename_from_uri(text.c_str(), nullptr, nullptr);
        if (!file) return std::nullopt;
        fs::path out = file;
        g_free(file);
        return out;
    }
    if (text.starts_with('/')) return fs::path(text);
    return std::nullopt;
}

// The value a key gets whatever the picture is. It must agree with what changesFor puts under the
// same key; picture keys give none, since their value varies.
std::optional<SettingValue> fixedValueFor(const std::string& key) {
    if (key.starts_with("xfconf:") && key.ends_with("/image-style")) return SettingValue::int32(xfdesktopZoomed);
    if (key.starts_with("gsettings:") && key.ends_with(":picture-options")) return SettingValue::string("spanned");
    if (key.starts_with(plasmaKeyPrefix) && key.ends_with(":plugin")) return SettingValue::string("org.kde.image");
    return std::nullopt;
}

std::unique_ptr<BackdropTarget> makeXfdesktopTarget(dbus::XfconfClient& xfconf) { return std::make_unique<XfdesktopTarget>(xfconf); }

std::unique_ptr<BackdropTarget> makeMateTarget(dbus::GSettingsAccess& gsettings) {
    return std::make_unique<GSettingsTarget>(gsettings, mateSchema, std::vector<std::string>{"picture-filename"}, false);
}

std::unique_ptr<BackdropTarget> makeGnomeTarget(dbus::GSettingsAccess& gsettings) {
    return std::make_unique<GSettingsTarget>(gsettings, gnomeSchema, std::vector<std::string>{"picture-uri", "picture-uri-dark"}, true);
}

} // namespace orvane::platform::system::detail
