#include "platform/dbus/SettingLoans.h"

#include "platform/dbus/GSettingsAccess.h"
#include "platform/dbus/XfconfClient.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UUID.h"

#include <algorithm>
#include <cstdio>

namespace orvane::platform::dbus {

namespace fs = std::filesystem;

namespace {

constexpr const char* loanValueField = "value";
// Beside a value kept aside whose fault only its setting shows (a value of another type).
constexpr const char* asideReasonField = "unusable";
constexpr std::string_view xfconfPrefix = "xfconf:";
constexpr std::string_view gsettingsPrefix = "gsettings:";

void logProblem(const std::string& sentence) {
    SystemLog::shared().log(LogLevel::error, "Kestrune", "desktop-settings", sentence);
}

// What an entry of the file holds, or why it cannot be used. The file holds one object per key:
// {"value": GVariant text}, or {} for a setting that was unset; nothing else is ours.
struct Entry {
    std::optional<SettingValue> value;
    std::string problem;
};
Entry readEntry(const Json& entry) {
    if (!entry.is_object()) return {std::nullopt, std::string("is ") + json::typeName(entry) + ", not a saved setting"};
    auto found = entry.find(loanValueField);
    if (found == entry.end()) return {};
    if (!found->is_string()) return {std::nullopt, std::string("has a value that is ") + json::typeName(*found) + ", not text"};
    auto value = SettingValue::parse(found->get<std::string>());
    if (!value) return {std::nullopt, "has a value that is not a setting's value"};
    return {value, {}};
}

// The whole file as an object of entries, or why it is not one.
std::optional<Json> readDocument(const std::string& text, std::string* problem) {
    if (text.empty()) {
        *problem = "is empty";
        return std::nullopt;
    }
    try {
        Json document = json::parse(text);
        if (document.is_object()) return document;
        *problem = std::string("holds ") + json::typeName(document) + ", not saved settings";
    } catch (const json::DecodingError&) {
        *problem = "is not valid JSON";
    }
    return std::nullopt;
}

// What the text of a loans file holds: the document, each entry's value, and each entry that
// cannot be used with why; no document, and why, when the text as a whole is no loans file.
struct Read {
    std::optional<Json> document;
    std::map<std::string, std::optional<SettingValue>> values;
    std::vector<std::pair<std::string, std::string>> problems;
    std::string problem;
};
Read readLoans(const std::string& text) {
    Read read;
    read.document = readDocument(text, &read.problem);
    if (!read.document) return read;
    for (const auto& [key, entry] : read.document->items()) {
        Entry found = readEntry(entry);
        if (found.problem.empty()) read.values.emplace(key, found.value);
        else read.problems.emplace_back(key, found.problem);
    }
    return read;
}

// Writes `entries` to the next free name aside `file`.
std::optional<fs::path> writeAside(const fs::path& file, const Json& entries) {
    fs::path temporary = file;
    temporary += ".aside-" + UUID::random().string();
    if (!paths::writeFileAtomically(temporary, json::dumpPretty(entries))) return std::nullopt;
    auto kept = paths::keepAside(temporary, file);
    if (!kept) std::remove(temporary.c_str());
    return kept;
}

// Every file kept aside for `file`, in the order they were made.
std::vector<fs::path> asidesOf(const fs::path& file) {
    const std::string prefix = file.filename().string() + std::string(paths::damagedSuffix);
    std::vector<std::pair<long, fs::path>> found;
    std::error_code error;
    for (fs::directory_iterator it(file.parent_path(), error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        std::string_view rest = std::string_view(name).substr(prefix.size());
        if (rest.empty()) found.emplace_back(1, it->path());
        else if (rest.size() > 1 && rest.size() < 8 && rest[0] == '-' && rest.find_first_not_of("0123456789", 1) == std::string_view::npos)
            found.emplace_back(std::stol(std::string(rest.substr(1))), it->path());
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> paths;
    for (auto& [number, path] : found) paths.push_back(std::move(path));
    return paths;
}

} // namespace

namespace {

// A key read from a file, for a log line: a control character in it would act on the terminal.
std::string shown(const std::string& key) {
    std::string out;
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

std::filesystem::path SettingLoans::savedSettingsFolder() { return paths::configDirectory() / "SavedDesktopSettings"; }

std::string SettingLoans::Unusable::sentence() const {
    bool moved = keptAs != file;
    if (key.empty()) {
        std::string text = "The saved desktop settings in " + file.string() + " cannot be used: it " + reason + ".";
        if (moved) return text + " It is kept as " + keptAs.string() + ", and the settings it covers are left as they are until it is removed.";
        return text + " The settings it covers are left as they are until it is removed.";
    }
    std::string text = "The saved value of " + shown(key) + " in " + file.string() + " cannot be used: it " + reason + ".";
    if (moved) return text + " It is kept in " + keptAs.string() + ", and that setting is left as it is until that file is removed.";
    return text + " That setting is left as it is until it is removed.";
}

const SettingLoans::Unusable* SettingLoans::Contents::covering(const std::string& key) const {
    for (const Unusable& u : unusable)
        if (u.key.empty() || u.key == key) return &u;
    return nullptr;
}

std::vector<std::string> SettingLoans::Contents::sentences() const {
    std::vector<std::string> out;
    for (const Unusable& u : unusable)
        if (std::find(out.begin(), out.end(), u.sentence()) == out.end()) out.push_back(u.sentence());
    return out;
}

SettingLoans::Contents SettingLoans::contents() const {
    Contents out;
    // What this call moves aside, with the reasons it found (a file aside may read otherwise: a
    // loop of links moved aside is a link to nothing).
    std::vector<Unusable> found;
    paths::FileReading reading = paths::readRegularFile(file_, maximumFileBytes);
    std::string problem = reading.problem;
    Read read;
    if (reading.wasRead()) {
        read = readLoans(reading.contents);
        problem = read.problem;
    }
    if (reading.found != paths::FileReading::Found::missing && !read.document) {
        // Nothing in it can be trusted: every setting it covers stays as it is.
        found.push_back({file_, paths::keepAside(file_, file_).value_or(file_), {}, problem});
    } else if (read.document) {
        out.values = std::move(read.values);
        if (!read.problems.empty()) {
            // The damaged entries go aside first, then the file keeps the rest.
            Json damaged = Json::object();
            for (const auto& [key, why] : read.problems) damaged[key] = (*read.document)[key];
            std::optional<fs::path> kept = writeAside(file_, damaged);
            if (kept) store(out.values);
            for (const auto& [key, why] : read.problems) found.push_back({file_, kept.value_or(file_), key, why});
        }
    }
    for (const Unusable& u : found) {
        logProblem(u.sentence());
        out.unusable.push_back(u);
    }
    // What lies aside covers its settings until the user removes it.
    for (const fs::path& aside : asidesOf(file_)) {
        if (std::any_of(found.begin(), found.end(), [&](const Unusable& u) { return u.keptAs == aside; })) continue;
        paths::FileReading kept = paths::readRegularFile(aside, maximumFileBytes);
        std::string why = kept.problem;
        std::optional<Json> entries;
        if (kept.wasRead()) entries = readDocument(kept.contents, &why);
        if (!entries) {
            out.unusable.push_back({file_, aside, {}, why});
            continue;
        }
        for (const auto& [key, entry] : entries->items()) {
            std::string fault = readEntry(entry).problem;
            if (fault.empty() && entry.contains(asideReasonField) && entry[asideReasonField].is_string())
                fault = entry[asideReasonField].get<std::string>();
            out.unusable.push_back({file_, aside, key, fault.empty() ? "was found unusable before" : fault});
            out.values.erase(key);
        }
    }
    return out;
}

SettingLoans::Entries SettingLoans::read(const std::string& text) {
    Read read = readLoans(text);
    return {std::move(read.values), std::move(read.problems), std::move(read.problem)};
}

std::string SettingLoans::write(const std::map<std::string, std::optional<SettingValue>>& values) {
    Json document = Json::object();
    for (const auto& [key, value] : values) {
        Json entry = Json::object();
        if (value) entry[loanValueField] = value->text();
        document[key] = entry;
    }
    return json::dumpPretty(document);
}

bool SettingLoans::store(const std::map<std::string, std::optional<SettingValue>>& values) const {
    if (values.empty()) {
        std::error_code error;
        std::filesystem::remove(file_, error);
        return !error;
    }
    return paths::writeFileAtomically(file_, write(values));
}

SettingLoans::Unusable SettingLoans::keepAside(const std::string& key, const std::optional<SettingValue>& value,
                                               const std::string& reason) const {
    Json entry = Json::object();
    if (value) entry[loanValueField] = value->text();
    entry[asideReasonField] = reason;
    Json aside = Json::object();
    aside[key] = entry;
    Unusable found{file_, writeAside(file_, aside).value_or(file_), key, reason};
    logProblem(found.sentence());
    return found;
}

namespace {

void say(std::string* problem, const std::string& text) {
    if (problem) *problem = text;
}

// Why `held` cannot go where a value like `like` belongs, or nothing when it can.
std::string misfit(const std::optional<SettingValue>& held, const std::optional<SettingValue>& like) {
    if (!held || !like) return {};
    std::string type = held->type(), expected = like->type();
    if (type == expected) return {};
    return "holds " + SettingValue::describeType(type) + " where the setting holds " + SettingValue::describeType(expected);
}

} // namespace

bool SettingLoans::lend(const std::string& key, DesktopSetting& setting, const SettingValue& value, std::string* problem) {
    return remember(key, setting, [&](const std::optional<SettingValue>&) { return DesktopSetting::Reading{true, value}; }, problem) &&
           setting.write(value);
}

bool SettingLoans::lend(const std::string& key, DesktopSetting& setting, const DesktopSetting::Next& next, std::string* problem) {
    return remember(key, setting, next, problem) && setting.change(next);
}

bool SettingLoans::remember(const std::string& key, DesktopSetting& setting, const DesktopSetting::Next& next, std::string* problem) {
    Contents held = contents();
    if (const Unusable* covered = held.covering(key)) {
        say(problem, covered->sentence());
        return false;
    }
    if (!held.values.contains(key)) {
        DesktopSetting::Reading reading = setting.read();
        if (!reading.ok) return false;
        DesktopSetting::Reading value = next(reading.value);
        if (!value.ok || !value.value) return false;
        // What the user has is not what the setting takes: giving it back later would not fit.
        if (auto why = misfit(reading.value, value.value); !why.empty()) {
            std::string sentence = shown(key) + " " + why + ", so it is left as it is.";
            logProblem(sentence);
            say(problem, sentence);
            return false;
        }
        held.values.emplace(key, reading.value);
        // Kept on disk before anything changes.
        if (!store(held.values)) return false;
    }
    return true;
}

SettingLoans::GiveBack SettingLoans::giveBack(const std::string& key, DesktopSetting& setting, const IsOurs& isOurs,
                                              std::string* problem) {
    Contents held = contents();
    if (const Unusable* covered = held.covering(key)) {
        say(problem, covered->sentence());
        return GiveBack::unusable;
    }
    auto found = held.values.find(key);
    if (found == held.values.end()) return GiveBack::nothingRemembered;
    DesktopSetting::Reading now = setting.read();
    if (!now.ok) return GiveBack::failed;
    GiveBack outcome = GiveBack::keptUsersChoice;
    if (isOurs(now.value)) {
        // Ours has the setting's type; a value of another type would not be what the user had.
        if (auto why = misfit(found->second, now.value); !why.empty()) {
            Unusable kept = keepAside(key, found->second, why);
            held.values.erase(found);
            // Where it could not be moved aside, it stays in the file, still covering the setting.
            if (kept.keptAs != file_) store(held.values);
            say(problem, kept.sentence());
            return GiveBack::unusable;
        }
        if (!setting.write(found->second)) return GiveBack::failed;
        outcome = GiveBack::putBack;
    }
    held.values.erase(found);
    if (!store(held.values)) return GiveBack::failed;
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
