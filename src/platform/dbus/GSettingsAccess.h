#pragma once

// The desktop's GSettings, reached without the risks of the plain calls: GIO ends the process on
// an unknown schema or key and on a value of the wrong type, so every schema and key is looked up
// and every value checked against the key's type and range first. An unknown schema or key is an
// ordinary answer: that desktop has no such setting. Calls block (a write waits until the store
// has it). Make and use it on one thread: where the store reports others' changes, it does so
// through the GLib main context that was that thread's default when it was made.

#include "platform/dbus/DesktopSetting.h"
#include "platform/dbus/SettingValue.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::dbus {

class GSettingsAccess {
public:
    struct Options {
        // Compiled schemas looked up before the desktop's own; empty: only the desktop's.
        std::filesystem::path schemaFolder;
        // A key file that holds the settings in place of the desktop's store (tests share one with
        // the desktop's programs, as GSETTINGS_BACKEND=keyfile does); empty: the desktop's store.
        std::filesystem::path keyfile;
    };

    GSettingsAccess();
    explicit GSettingsAccess(Options options);
    ~GSettingsAccess();
    GSettingsAccess(const GSettingsAccess&) = delete;
    GSettingsAccess& operator=(const GSettingsAccess&) = delete;

    // Every method takes the schema's path as its last argument: empty for a schema with a fixed
    // path, the path ("/org/gnome/…/name/") where a relocatable schema is used. A relocatable
    // schema without one, or a fixed one at another path, is unknown.

    // The schema exists and has the key, of the GVariant type `type` ("b", "s") when one is given.
    bool has(const std::string& schema, const std::string& key, std::string_view type = {}, const std::string& path = {}) const;
    // The schema's keys; none for an unknown schema.
    std::vector<std::string> keys(const std::string& schema) const;
    // The key's value as the desktop sees it (the user's, else the default).
    std::optional<SettingValue> value(const std::string& schema, const std::string& key, const std::string& path = {}) const;
    // The user's own value: read without a value where the key holds its default; not read for an
    // unknown schema or key.
    DesktopSetting::Reading userValue(const std::string& schema, const std::string& key, const std::string& path = {}) const;
    // Sets the key (none: back to its default). False for an unknown key, a value of another type
    // or out of the key's range, or a store that refuses it.
    bool write(const std::string& schema, const std::string& key, const std::optional<SettingValue>& value,
               const std::string& path = {});

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// One key, as a setting the program may change for a while. Its reading is the user's own value,
// so that putting it back leaves a key that held its default at the default.
class GSettingsKey final : public DesktopSetting {
public:
    // `path`: where a relocatable schema is used (empty for a schema with a fixed path).
    GSettingsKey(GSettingsAccess& access, std::string schema, std::string key, std::string path = {})
        : access_(access), schema_(std::move(schema)), key_(std::move(key)), path_(std::move(path)) {}
    Reading read() override { return access_.userValue(schema_, key_, path_); }
    bool write(const std::optional<SettingValue>& value) override { return access_.write(schema_, key_, value, path_); }

private:
    GSettingsAccess& access_;
    std::string schema_;
    std::string key_;
    std::string path_;
};

} // namespace orvane::platform::dbus
