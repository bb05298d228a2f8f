#pragma once

// Desktop settings the program changes for a while (Do Not Disturb during a focus session, the
// forest as the desktop's backdrop) and gives back. What a setting held is written to a file of
// its own before the setting is first changed, so that a crash, a kill or a power cut cannot lose
// it: whoever runs next puts it back. Giving back leaves alone a setting the user changed
// meanwhile: their new choice stands. Keys name the settings ("xfconf:xfce4-notifyd:/do-not-disturb").

#include "platform/dbus/DesktopSetting.h"
#include "platform/dbus/SettingValue.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace orvane::platform::dbus {

class GSettingsAccess;
class XfconfClient;

class SettingLoans {
public:
    explicit SettingLoans(std::filesystem::path file) : file_(std::move(file)) {}

    // What each remembered setting held (none: unset). Read from the file at every call.
    std::map<std::string, std::optional<SettingValue>> remembered() const;
    bool isRemembered(const std::string& key) const { return remembered().contains(key); }

    // Sets `setting` to `value`. Before its first change, what it holds is read and kept in the
    // file. False when it cannot be read or kept (the setting is left alone) or the write fails.
    bool lend(const std::string& key, DesktopSetting& setting, const SettingValue& value);

    enum class GiveBack {
        putBack,            // it held a value of ours: what the user had is back
        keptUsersChoice,    // the user changed it meanwhile: it stays so
        nothingRemembered,  // nothing was borrowed under that key
        failed,             // it could not be read or written: still remembered, for a later try
    };
    using IsOurs = std::function<bool(const std::optional<SettingValue>&)>;
    // Where `setting` still holds a value of ours, writes back what it held before; forgets the key
    // unless that failed.
    GiveBack giveBack(const std::string& key, DesktopSetting& setting, const IsOurs& isOurs);
    // The user made the setting their own: nothing is put back for it.
    bool forget(const std::string& key);

    // Keys of the settings these loans know how to reach again on their own.
    static std::string xfconfKey(const std::string& channel, const std::string& property);
    // `path`: where a relocatable schema is used ("gsettings:<schema>@<path>:<key>").
    static std::string gsettingsKey(const std::string& schema, const std::string& key, const std::string& path = {});
    // The setting a key of those two kinds names, reached through `xfconf` or `gsettings`; null
    // for another kind of key or without the means to reach it.
    static std::unique_ptr<DesktopSetting> settingFor(const std::string& key, XfconfClient* xfconf,
                                                      GSettingsAccess* gsettings);

private:
    bool store(const std::map<std::string, std::optional<SettingValue>>& values) const;

    std::filesystem::path file_;
};

} // namespace orvane::platform::dbus
