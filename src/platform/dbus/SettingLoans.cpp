#include "platform/dbus/SettingLoans.h"

#include "platform/dbus/GSettingsAccess.h"
#include "platform/dbus/XfconfClient.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"

namespace orvane::platform::dbus {

namespace {
constexpr const char* loanValueField = "value";
constexpr std::string_view xfconfPrefix = "xfconf:";
constexpr std::string_view gsettingsPrefix = "gsettings:";
} // namespace

// The file holds one object per key: {"value": GVariant text}, or {} for a setting that was unset.
// A damaged file holds nothing we could put back; it is read as empty rather than trusted.
std::map<std::string, std::optional<SettingValue>> SettingLoans::remembered() const {
    std::map<std::string, std::optional<SettingValue>> values;
    auto text = paths::readFile(file_);
    if (!text) return values;
    try {
        Json document = json::parseObject(*text);
        if (!document.is_object()) return values;
        for (const auto& [key, entry] : document.items()) {
            if (!entry.is_object()) continue;
            auto found = entry.find(loanValueField);
            if (found == entry.end()) {
                values.emplace(key, std::nullopt);
            } else if (found->is_string()) {
                if (auto value = SettingValue::parse(found->get<std::string>())) values.emplace(key, *value);
            }
        }
    } catch (const std::exception&) {
        values.clear();
    }
    return values;
}

bool SettingLoans::store(const std::map<std::string, std::optional<SettingValue>>& values) const {
    if (values.empty()) {
        std::error_code error;
        std::filesystem::remove(file_, error);
        return !error;
    }
    Json document = Json::object();
    for (const auto& [key, value] : values) {
        Json entry = Json::object();
        if (value) entry[loanValueField] = value->text();
        document[key] = entry;
    }
    return paths::writeFileAtomically(file_, json::dumpPretty(document));
}

bool SettingLoans::lend(const std::string& key, DesktopSetting& setting, const SettingValue& value) {
    auto values = remembered();
    if (!values.contains(key)) {
        DesktopSetting::Reading reading = setting.read();
        if (!reading.ok) return false;
        values.emplace(key, reading.value);
        // Kept on disk before anything changes.
        if (!store(values)) return false;
    }
    return setting.write(value);
}

SettingLoans::GiveBack SettingLoans::giveBack(const std::string& key, DesktopSetting& setting, const IsOurs& isOurs) {
    auto values = remembered();
    auto found = values.find(key);
    if (found == values.end()) return GiveBack::nothingRemembered;
    DesktopSetting::Reading now = setting.read();
    if (!now.ok) return GiveBack::failed;
    GiveBack outcome = GiveBack::keptUsersChoice;
    if (isOurs(now.value)) {
        if (!setting.write(found->second)) return GiveBack::failed;
        outcome = GiveBack::putBack;
    }
    values.erase(found);
    if (!store(values)) return GiveBack::failed;
    return outcome;
}

bool SettingLoans::forget(const std::string& key) {
    auto values = remembered();
    if (!values.erase(key)) return true;
    return store(values);
}

std::string SettingLoans::xfconfKey(const std::string& channel, const std::string& property) {
    return std::string(xfconfPrefix) + channel + ":" + property;
}

std::string SettingLoans::gsettingsKey(const std::string& schema, const std::string& key, const std::string& path) {
    return std::string(gsettingsPrefix) + schema + (path.empty() ? "" : "@" + path) + ":" + key;
}

std::unique_ptr<DesktopSetting> SettingLoans::settingFor(const std::string& key, XfconfClient* xfconf, GSettingsAccess* gsettings) {
    std::string_view rest = key;
    bool isXfconf = rest.starts_with(xfconfPrefix);
    if (!isXfconf && !rest.starts_with(gsettingsPrefix)) return nullptr;
    rest.remove_prefix(isXfconf ? xfconfPrefix.size() : gsettingsPrefix.size());
    // Channels and schema names hold no colon; what follows the first one is the property or key.
    auto colon = rest.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == rest.size()) return nullptr;
    std::string first(rest.substr(0, colon)), second(rest.substr(colon + 1));
    if (isXfconf) return xfconf ? std::make_unique<XfconfSetting>(*xfconf, first, second) : nullptr;
    if (!gsettings) return nullptr;
    // Schema names and paths hold no '@'.
    auto at = first.find('@');
    if (at == std::string::npos) return std::make_unique<GSettingsKey>(*gsettings, first, second);
    return std::make_unique<GSettingsKey>(*gsettings, first.substr(0, at), second, first.substr(at + 1));
}

} // namespace orvane::platform::dbus
