// GNOME's custom keybindings: a list of paths (media-keys "custom-keybindings"), each a
// relocatable settings object with a name, a command and a binding. The program adds one of its
// own at a path of its own, and takes it away again without touching the others.

#include "platform/dbus/GSettingsAccess.h"
#include "platform/system/detail/HotKeyWays.h"

#include <algorithm>
#include <array>

namespace orvane::platform::system::detail {

namespace {

using dbus::SettingLoans;
using dbus::SettingValue;

constexpr const char* mediaKeysSchema = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char* listKey = "custom-keybindings";
constexpr const char* customSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr const char* ourPath = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/orvane-quick-focus/";
constexpr std::array<const char*, 3> ourKeys = {"name", "command", "binding"};
// Where the desktop keeps its own bindings, each key a list of accelerators (or one).
constexpr std::array<const char*, 5> desktopBindingSchemas = {
    "org.gnome.desktop.wm.keybindings", "org.gnome.shell.keybindings", "org.gnome.mutter.keybindings",
    "org.gnome.mutter.wayland.keybindings", mediaKeysSchema};

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::vector<std::string> accelerators(const std::optional<SettingValue>& value) {
    if (!value) return {};
    if (auto list = value->asStrings()) return *list;
    if (auto one = value->asString()) return {*one};
    return {};
}

std::string listLoanKey() { return SettingLoans::gsettingsKey(mediaKeysSchema, listKey); }

std::vector<std::string> pathsIn(const std::optional<SettingValue>& list) {
    return list ? list->asStrings().value_or(std::vector<std::string>{}) : std::vector<std::string>{};
}

} // namespace

namespace {

bool isPlainKey(std::uint32_t keysym) {
    return (keysym >= 'a' && keysym <= 'z') || (keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9');
}

// The modifiers in the order and with the names `names` gives them.
std::string modifierNames(display::Modifiers modifiers, const std::array<const char*, 4>& names, const char* before, const char* after) {
    using display::Modifier;
    std::string out;
    constexpr std::array<Modifier, 4> order = {Modifier::control, Modifier::shift, Modifier::alt, Modifier::super};
    for (std::size_t i = 0; i < order.size(); ++i)
        if (modifiers.has(order[i])) out += std::string(before) + names[i] + after;
    return out;
}

} // namespace

std::string gtkAccelerator(display::HotKeyCombo combo) {
    if (!isPlainKey(combo.keysym)) return {};
    return modifierNames(combo.modifiers, {"Control", "Shift", "Alt", "Super"}, "<", ">") + lower(std::string(1, char(combo.keysym)));
}

std::string portalTrigger(display::HotKeyCombo combo) {
    if (!isPlainKey(combo.keysym)) return {};
    return modifierNames(combo.modifiers, {"CTRL", "SHIFT", "ALT", "LOGO"}, "", "+") + lower(std::string(1, char(combo.keysym)));
}

bool acceleratorNames(std::string_view accelerator, display::HotKeyCombo combo) {
    using display::Modifier;
    std::uint32_t modifiers = 0;
    while (!accelerator.empty() && accelerator.front() == '<') {
        auto close = accelerator.find('>');
        if (close == std::string_view::npos) return false;
        std::string name = lower(accelerator.substr(1, close - 1));
        accelerator.remove_prefix(close + 1);
        if (name == "alt" || name == "mod1") modifiers |= std::uint32_t(Modifier::alt);
        else if (name == "super" || name == "mod4") modifiers |= std::uint32_t(Modifier::super);
        else if (name == "shift") modifiers |= std::uint32_t(Modifier::shift);
        else if (name == "control" || name == "ctrl" || name == "ctl" || name == "primary") modifiers |= std::uint32_t(Modifier::control);
        else return false;  // Meta, Hyper and the like: not a combination of ours
    }
    // Letters and digits are named by themselves, a letter in either case.
    if (accelerator.size() != 1 || !isPlainKey(combo.keysym)) return false;
    return lower(accelerator) == lower(std::string(1, char(combo.keysym))) && modifiers == combo.modifiers.withoutLocks().bits();
}

bool GnomeKeybinding::isOffered() const {
    return gsettings_.has(mediaKeysSchema, listKey, "as") && gsettings_.has(customSchema, "binding", "s", ourPath);
}

bool GnomeKeybinding::isUsersCombination(display::HotKeyCombo combo) const {
    auto names = [&](const std::optional<SettingValue>& value) {
        auto all = accelerators(value);
        return std::any_of(all.begin(), all.end(), [&](const std::string& a) { return acceleratorNames(a, combo); });
    };
    for (const std::string& path : pathsIn(gsettings_.value(mediaKeysSchema, listKey))) {
        if (path == ourPath) continue;
        if (names(gsettings_.value(customSchema, "binding", path))) return true;
    }
    for (const char* schema : desktopBindingSchemas)
        for (const std::string& key : gsettings_.keys(schema))
            if (names(gsettings_.value(schema, key))) return true;
    return false;
}

GnomeKeybinding::Outcome GnomeKeybinding::lend(display::HotKeyCombo combo, const std::string& name, const std::string& command) {
    if (!isOffered()) return Outcome::failed;
    if (isUsersCombination(combo)) return Outcome::usersOwn;
    SettingLoans memory(memoryFile_);
    std::string written = gtkAccelerator(combo);
    if (written.empty()) return Outcome::failed;
    auto accelerator = SettingValue::string(written);
    std::array<std::optional<SettingValue>, 3> values = {SettingValue::string(name), SettingValue::string(command), accelerator};
    // The binding is complete before the desktop finds it in its list.
    for (std::size_t i = 0; i < ourKeys.size(); ++i) {
        dbus::GSettingsKey setting(gsettings_, customSchema, ourKeys[i], ourPath);
        if (!values[i] || !memory.lend(SettingLoans::gsettingsKey(customSchema, ourKeys[i], ourPath), setting, *values[i])) {
            giveBack();
            return Outcome::failed;
        }
    }
    // The list is the user's too: ours is added to what it holds at the moment of the write, not
    // to what it held before the loan was kept on disk.
    auto withOurs = [](const std::optional<SettingValue>& now) {
        std::vector<std::string> paths = pathsIn(now);
        if (std::find(paths.begin(), paths.end(), ourPath) == paths.end()) paths.push_back(ourPath);
        auto value = SettingValue::strings(paths);
        return dbus::DesktopSetting::Reading{value.has_value(), value};
    };
    dbus::GSettingsKey listSetting(gsettings_, mediaKeysSchema, listKey);
    if (!memory.lend(listLoanKey(), listSetting, withOurs)) {
        giveBack();
        return Outcome::failed;
    }
    return Outcome::lent;
}

bool GnomeKeybinding::giveBack() {
    SettingLoans memory(memoryFile_);
    auto remembered = memory.remembered();
    if (remembered.empty()) return true;
    // The list first, so that the desktop lets go of the keys; paths the user added meanwhile stay.
    if (remembered.contains(listLoanKey())) {
        dbus::GSettingsKey listSetting(gsettings_, mediaKeysSchema, listKey);
        bool wasDefault = !remembered.at(listLoanKey());
        auto withoutOurs = [wasDefault](const std::optional<SettingValue>& now) {
            std::vector<std::string> paths = pathsIn(now);
            if (!std::erase(paths, std::string(ourPath))) return dbus::DesktopSetting::Reading{true, now};
            // A list that was at its default and holds nothing else goes back to its default.
            if (wasDefault && paths.empty()) return dbus::DesktopSetting::Reading{true, std::nullopt};
            auto value = SettingValue::strings(paths);
            return dbus::DesktopSetting::Reading{value.has_value(), value};
        };
        if (listSetting.change(withoutOurs)) memory.forget(listLoanKey());
    }
    // Everything under the program's own path is its own, whatever it holds now.
    for (const char* key : ourKeys) {
        dbus::GSettingsKey setting(gsettings_, customSchema, key, ourPath);
        memory.giveBack(SettingLoans::gsettingsKey(customSchema, key, ourPath), setting, [](const auto&) { return true; });
    }
    return memory.remembered().empty();
}

bool GnomeKeybinding::hasLeftovers() const { return !SettingLoans(memoryFile_).remembered().empty(); }

} // namespace orvane::platform::system::detail
