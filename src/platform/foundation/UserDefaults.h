#pragma once

// Small view and window preferences by dotted key ("appearance.theme"), kept as one JSON object
// (keys in order) written atomically after every change, or in memory for tests. Safe to use from
// any thread.

#include "platform/foundation/JsonFwd.h"
#include "platform/observe/Signal.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace orvane::platform {

class UserDefaults {
public:
    // In memory only.
    UserDefaults();
    // Backed by a JSON file. A file that cannot be used as it stands (damaged, cut off, not a file
    // at all) is kept aside as "<file>.damaged" (see `unusable`), and what could still be read of
    // it is used. Where the file is a link, it is read and written at the link's target.
    // What could be read of a damaged file is written at once as the new file, so that it lasts
    // beyond this run even when nothing is changed.
    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // $XDG_CONFIG_HOME/Kestrune/defaults.json.
    static UserDefaults& standard();
    // The name of the file `standard()` keeps, in the config folder.
    static constexpr const char* fileName = "defaults.json";
    // Far above what the settings hold; a larger file is not one of ours.
    static constexpr std::size_t maximumFileBytes = std::size_t(16) << 20;
    // Replaces what `standard()` returns, for tests; nullptr restores the file-backed one. Returns
    // the replacement it replaces (nullptr when there was none).
    static UserDefaults* setStandardForTesting(UserDefaults* defaults);

    bool contains(const std::string& key) const;
    void remove(const std::string& key);

    // Each reads a value only when the stored value has that type. An integer also reads as a
    // double, but a double never reads as an integer, even a whole one; a number is never a bool.
    std::optional<bool> boolValue(const std::string& key) const;
    std::optional<std::int64_t> integerValue(const std::string& key) const;
    std::optional<double> doubleValue(const std::string& key) const;
    std::optional<std::string> stringValue(const std::string& key) const;
    std::optional<std::vector<double>> doubleArray(const std::string& key) const;
    // Opaque bytes (stored as Base64).
    std::optional<std::string> dataValue(const std::string& key) const;

    void set(const std::string& key, bool value);
    void set(const std::string& key, std::int64_t value);
    void set(const std::string& key, int value) { set(key, static_cast<std::int64_t>(value)); }
    void set(const std::string& key, double value);      // a non-finite value removes the key
    void set(const std::string& key, const std::string& value);
    void set(const std::string& key, const char* value) { set(key, std::string(value ? value : "")); }
    // Likewise when any element is not finite.
    void set(const std::string& key, const std::vector<double>& value);
    // Stored as Base64 text, so it also reads as a string.
    void setData(const std::string& key, const std::string& bytes);

    // The raw stored JSON of a key, for values of other shapes.
    std::optional<Json> json(const std::string& key) const;
    // Null removes the key; a value holding a non-finite number, or nested so deep that the file
    // would be refused as damaged, throws json::EncodingError.
    void setJson(const std::string& key, const Json& value);

    // Fires after a key's value changes (not when it is set to what it already was), with the key,
    // on the thread that changed it: the main thread, as the program uses it. Every open window
    // that follows a stored preference listens here.
    Signal<std::string> changed;

    // A defaults file that could not be used as it stood when these defaults were read, and where
    // it was kept aside, so that no later change writes over what the person had.
    struct Unusable {
        std::filesystem::path file;    // the defaults file
        std::filesystem::path keptAs;  // the file aside; `file` where it could not be moved (then it is never written)
        std::string reason;            // "is not valid JSON", "is a named pipe, not a file"
        std::size_t settingsKept = 0;  // the settings that could still be read, and are used
        // The sentence a person reads, naming the file, why and where it is kept.
        std::string sentence() const;
        bool operator==(const Unusable&) const = default;
    };
    const std::optional<Unusable>& unusable() const;

    // False when the last write to the file failed.
    bool lastWriteSucceeded() const;

    // Writes what is held in memory when the last write to the file failed, as the next change
    // would: what the program calls once the disk may have room again or the folder be writable,
    // and at quit, so that nothing waits for a change that may never come. True unless the write
    // failed again (also when nothing was owed, or writes are held for a file that could not be
    // kept aside).
    bool retryWrite();

    // Why the last write to the file failed, while it stays failed: the values are still held in
    // memory for the run, and the next change or `retryWrite` writes them all. None while writes are held for a
    // file that could not be kept aside (`unusable` says so).
    struct WriteFailure {
        std::filesystem::path file;
        std::error_code code;  // the system's reason: read-only file system, no space left, no permission
        std::string detail;    // the step that failed, for the log
        // The sentence a person reads: that their changes are not being saved, where, and why.
        std::string sentence() const;
        bool operator==(const WriteFailure&) const = default;
    };
    std::optional<WriteFailure> lastWriteFailure() const;
    // The file behind these defaults; none in memory.
    const std::optional<std::filesystem::path>& file() const;

private:
    void change(const std::string& key, std::optional<Json> value);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::platform
