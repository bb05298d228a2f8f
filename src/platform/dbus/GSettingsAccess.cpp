/*
 * Reads and writes GSettings keys by schema id, key name and optional path, looking each key up
 * before GIO touches it. A read or write of a key first goes through Impl::key, which answers null
 * for what is unknown or cannot be used at that path, and only then takes a GSettings object from
 * Impl::settingsFor. Those objects are made at their first use and kept, so later calls share
 * them. The schema source and the backend are settled once, in the constructor, and stay the same
 * until the object goes.
 */
#include "platform/dbus/GSettingsAccess.h"

#include "platform/dbus/detail/Variant.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <map>

namespace orvane::platform::dbus {

struct GSettingsAccess::Impl {
    GSettingsSchemaSource* source = nullptr;
    GSettingsBackend* backend = nullptr;  // null: the desktop's default store
    // Keyed by schema id, with "@" and the path added where one is given; each entry owns one
    // reference.
    std::map<std::string, GSettings*> settings;

    ~Impl() {
        for (auto& [id, s] : settings) g_object_unref(s);
        if (backend) g_object_unref(backend);
        if (source) g_settings_schema_source_unref(source);
    }

    // A new reference to the schema, or null when it is unknown or cannot be used at `path`
    // (GIO ends the process on a relocatable schema without a path, a fixed one at another path
    // and a malformed path).
    GSettingsSchema* schema(const std::string& id, const std::string& path = {}) const {
        // TRUE searches the parent source too, so with a schema folder in use the desktop's own
        // schemas are still found.
        GSettingsSchema* s = source ? g_settings_schema_source_lookup(source, id.c_str(), TRUE) : nullptr;
        if (!s) return nullptr;
        const gchar* fixed = g_settings_schema_get_path(s);
        // Without a path the schema must bring its own; with one it must be relocatable or fixed
        // at that very path. For a schema fixed at "/a/b/", an empty path and "/a/b/" pass, and
        // "/a/c/" does not.
        bool usable = path.empty() ? fixed != nullptr : (fixed == nullptr || path == fixed) && isValidPath(path);
        if (!usable) {
            g_settings_schema_unref(s);
            return nullptr;
        }
        return s;
    }

    // "/a/b/" passes; "/" is too short, "/a/b" lacks the closing slash and "/a//b/" has an empty
    // part.
    static bool isValidPath(const std::string& path) {
        return path.size() >= 2 && path.front() == '/' && path.back() == '/' && path.find("//") == std::string::npos;
    }

    // A new reference to the key, or null when the schema or the key is unknown.
    GSettingsSchemaKey* key(const std::string& schemaID, const std::string& name, const std::string& path = {}) const {
        GSettingsSchema* s = schema(schemaID, path);
        if (!s) return nullptr;
        // Asked first, since g_settings_schema_get_key ends the process on an unknown name. The
        // key holds its own reference to the schema, so ours can go.
        GSettingsSchemaKey* k = g_settings_schema_has_key(s, name.c_str()) ? g_settings_schema_get_key(s, name.c_str()) : nullptr;
        g_settings_schema_unref(s);
        return k;
    }

    // The settings object of a known schema (kept for the next call), or null.
    GSettings* settingsFor(const std::string& schemaID, const std::string& path = {}) {
        std::string id = path.empty() ? schemaID : schemaID + "@" + path;
        if (auto found = settings.find(id); found != settings.end()) return found->second;
        GSettingsSchema* s = schema(schemaID, path);
        if (!s) return nullptr;
        GSettings* made = g_settings_new_full(s, backend, path.empty() ? nullptr : path.c_str());
        g_settings_schema_unref(s);
        // The map keeps the reference; callers must not drop it.
        settings.emplace(id, made);
        return made;
    }
};

GSettingsAccess::GSettingsAccess() : GSettingsAccess(Options{}) {}

GSettingsAccess::GSettingsAccess(Options options) : impl_(std::make_unique<Impl>()) {
    GSettingsSchemaSource* desktop = g_settings_schema_source_get_default();
    if (!options.schemaFolder.empty()) {
        // The desktop's source becomes the parent. The result is null when the folder has no
        // readable compiled schemas, and then the desktop's source serves alone.
        impl_->source = g_settings_schema_source_new_from_directory(options.schemaFolder.c_str(), desktop, FALSE, nullptr);
    }
    // The default source is only borrowed, so a reference is taken for ~Impl to drop.
    if (!impl_->source && desktop) impl_->source = g_settings_schema_source_ref(desktop);
    if (!options.keyfile.empty()) impl_->backend = g_keyfile_settings_backend_new(options.keyfile.c_str(), "/", nullptr);
}

GSettingsAccess::~GSettingsAccess() = default;

bool GSettingsAccess::has(const std::string& schema, const std::string& key, std::string_view type, const std::string& path) const {
    GSettingsSchemaKey* k = impl_->key(schema, key, path);
    if (!k) return false;
    // GLib does not promise a null at the end of a type string, so its length is taken too. The
    // match is exact: "s" does not match a key of type "as".
    bool matches = type.empty() || std::string_view(g_variant_type_peek_string(g_settings_schema_key_get_value_type(k)),
                                                    g_variant_type_get_string_length(g_settings_schema_key_get_value_type(k))) == type;
    g_settings_schema_key_unref(k);
    return matches;
}

std::vector<std::string> GSettingsAccess::keys(const std::string& schema) const {
    std::vector<std::string> names;
    // Looked up directly, not through Impl::schema: listing needs no path, so a relocatable schema
    // lists its keys as well.
    GSettingsSchema* s = impl_->source ? g_settings_schema_source_lookup(impl_->source, schema.c_str(), TRUE) : nullptr;
    if (!s) return names;
    gchar** list = g_settings_schema_list_keys(s);
    for (gchar** k = list; k && *k; ++k) names.emplace_back(*k);
    g_strfreev(list);
    g_settings_schema_unref(s);
    return names;
}

std::optional<SettingValue> GSettingsAccess::value(const std::string& schema, const std::string& key, const std::string& path) const {
    // What passes here has a schema usable at `path`, so settingsFor below has an object to give.
    if (!has(schema, key, {}, path)) return std::nullopt;
    GVariant* v = g_settings_get_value(impl_->settingsFor(schema, path), key.c_str());
    SettingValue out = SettingValueAccess::fromVariant(v);
    g_variant_unref(v);
    return out;
}

DesktopSetting::Reading GSettingsAccess::userValue(const std::string& schema, const std::string& key, const std::string& path) const {
    if (!has(schema, key, {}, path)) return {};
    // Null means that the user has set nothing, which is a good reading without a value; the empty
    // Reading above has `ok` false.
    GVariant* v = g_settings_get_user_value(impl_->settingsFor(schema, path), key.c_str());
    if (!v) return {.ok = true, .value = std::nullopt};
    DesktopSetting::Reading reading{.ok = true, .value = SettingValueAccess::fromVariant(v)};
    g_variant_unref(v);
    return reading;
}

bool GSettingsAccess::write(const std::string& schema, const std::string& key, const std::optional<SettingValue>& value,
                            const std::string& path) {
    // Held until after the write, for the type and range checks below.
    GSettingsSchemaKey* k = impl_->key(schema, key, path);
    if (!k) return false;
    GSettings* settings = impl_->settingsFor(schema, path);
    bool written = false;
    if (!value) {
        g_settings_reset(settings, key.c_str());
        written = true;
    } else if (GVariant* v = SettingValueAccess::toVariant(*value)) {
        // GIO ends the process on a value of another type; one out of range it only refuses.
        if (g_variant_is_of_type(v, g_settings_schema_key_get_value_type(k)) && g_settings_schema_key_range_check(k, v))
            written = g_settings_set_value(settings, key.c_str(), v);
        g_variant_unref(v);
    }
    g_settings_schema_key_unref(k);
    // The desktop's store writes in the background; the change must have landed before we go on.
    if (written) g_settings_sync();
    return written;
}

} // namespace orvane::platform::dbus
