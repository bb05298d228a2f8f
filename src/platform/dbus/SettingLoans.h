#pragma once

// Desktop settings the program changes for a while (Do Not Disturb during a focus session, the
// forest as the desktop's backdrop) and gives back. What a setting held is written to a file of
// its own before the setting is first changed, so that a crash, a kill or a power cut cannot lose
// it: whoever runs next puts it back. Giving back leaves alone a setting the user changed
// meanwhile: their new choice stands. Keys name the settings ("xfconf:xfce4-notifyd:/do-not-disturb").
//
// A file that is there but cannot be used (it cannot be read, is not what this program writes, or
// holds a value the setting cannot take back) is never read as "nothing borrowed": what the
// settings held before is then unknown, and a new loan would keep the program's own value as the
// user's. It is moved aside beside the file ("Backdrop.json.damaged", "Backdrop.json.damaged-2",
// …), an entry that cannot be used alone, and the settings it covers are neither changed nor given
// back while it lies there: the user decides what they hold, and removes it.

#include "platform/dbus/DesktopSetting.h"
#include "platform/dbus/SettingValue.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::dbus {

class GSettingsAccess;
class XfconfClient;

class SettingLoans {
public:
    explicit SettingLoans(std::filesystem::path file) : file_(std::move(file)) {}

    // Where the program keeps its loans' files: SavedDesktopSettings in its config folder.
    static std::filesystem::path savedSettingsFolder();

    // The largest loans file read; a larger one is damage.
    static constexpr std::size_t maximumFileBytes = std::size_t(1) << 20;

    // Loans that cannot be used, and where they are kept aside.
    struct Unusable {
        std::filesystem::path file;    // the loans' file
        std::filesystem::path keptAs;  // the file aside (the loans' file itself where it could not be moved)
        std::string key;               // empty: the whole file, every setting it covers
        std::string reason;            // "is not valid JSON", "holds a text where the setting holds a boolean"
        // The sentence a person reads, naming the file and why.
        std::string sentence() const;
        bool operator==(const Unusable&) const = default;
    };
    struct Contents {
        // What each remembered setting held (none: unset).
        std::map<std::string, std::optional<SettingValue>> values;
        std::vector<Unusable> unusable;
        // The unusable loan that covers `key`, if any: that setting is left as it is.
        const Unusable* covering(const std::string& key) const;
        // The sentences of the unusable loans, each once, in order: what a person is shown.
        std::vector<std::string> sentences() const;
    };
    // What the text of a loans file holds: each remembered setting's value, and each entry that
    // cannot be used with why (key, reason); nothing but `problem` (why) when the text as a whole
    // is no loans file. `contents` reads the file so.
    struct Entries {
        std::map<std::string, std::optional<SettingValue>> values;
        std::vector<std::pair<std::string, std::string>> unusable;
        std::string problem;
    };
    static Entries read(const std::string& text);
    // The text of a loans file that holds `values`.
    static std::string write(const std::map<std::string, std::optional<SettingValue>>& values);

    // Read from the file, and from what was kept aside, at every call. What is newly found
    // unusable is moved aside and logged first.
    Contents contents() const;
    std::map<std::string, std::optional<SettingValue>> remembered() const { return contents().values; }
    bool isRemembered(const std::string& key) const { return remembered().contains(key); }

    // Sets `setting` to `value`. Before its first change, what it holds is read and kept in the
    // file. False when it cannot be read or kept, when it holds a value of another type than
    // `value`, or when an unusable loan covers it (the setting is left alone), or when the write
    // fails; `problem` then says why where a person can act on it.
    bool lend(const std::string& key, DesktopSetting& setting, const SettingValue& value, std::string* problem = nullptr);
    // The same for a value worked out from what the setting holds just before the write (a list
    // that gets an entry of ours), through DesktopSetting::change.
    bool lend(const std::string& key, DesktopSetting& setting, const DesktopSetting::Next& next, std::string* problem = nullptr);

    enum class GiveBack {
        putBack,            // it held a value of ours: what the user had is back
        keptUsersChoice,    // the user changed it meanwhile: it stays so
        nothingRemembered,  // nothing was borrowed under that key
        unusable,           // what it held is not known or does not fit it: left as it is, kept aside
        failed,             // it could not be read or written: still remembered, for a later try
    };
    using IsOurs = std::function<bool(const std::optional<SettingValue>&)>;
    // Where `setting` still holds a value of ours, writes back what it held before; forgets the key
    // unless that failed. A value of another type than ours is not written back but kept aside.
    // `problem` says why for `unusable`.
    GiveBack giveBack(const std::string& key, DesktopSetting& setting, const IsOurs& isOurs, std::string* problem = nullptr);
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
    // Keeps what `setting` holds in the file before its first change; `next` gives a value of the
    // kind the setting will hold. False where it must not be changed (see lend).
    bool remember(const std::string& key, DesktopSetting& setting, const DesktopSetting::Next& next, std::string* problem);
    bool store(const std::map<std::string, std::optional<SettingValue>>& values) const;
    // Moves `key`'s entry aside, with `reason`, and logs it.
    Unusable keepAside(const std::string& key, const std::optional<SettingValue>& value, const std::string& reason) const;

    std::filesystem::path file_;
};

} // namespace orvane::platform::dbus
