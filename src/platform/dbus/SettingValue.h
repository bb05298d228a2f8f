#pragma once

// A value of a desktop setting (an xfconf property, a GSettings key, a line of a shell's
// configuration), held as GVariant text with its type written out ("true", "uint32 5", "'/a b'"),
// so that a value read from the desktop goes back exactly as it was, whatever its type.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::dbus {

class SettingValue {
public:
    static SettingValue boolean(bool value);
    static SettingValue int32(std::int32_t value);
    // No value for text that is not UTF-8, which no setting can hold.
    static std::optional<SettingValue> string(const std::string& value);
    // A list of texts ("as"); none when one of them is not UTF-8.
    static std::optional<SettingValue> strings(const std::vector<std::string>& values);
    // No value when `text` is not a GVariant text (or holds a NUL, bytes that are not UTF-8, or an
    // escape of a character that cannot exist, such as a lone surrogate '\ud800').
    static std::optional<SettingValue> parse(const std::string& text);

    const std::string& text() const { return text_; }
    // The value's GVariant type ("b", "s", "u", "as").
    std::string type() const;
    // The type as a person reads it: "a boolean", "a text", "a whole number".
    static std::string describeType(const std::string& type);
    // The value when it is of that type, else none.
    std::optional<bool> asBoolean() const;
    std::optional<std::string> asString() const;
    std::optional<std::vector<std::string>> asStrings() const;

    bool operator==(const SettingValue&) const = default;

private:
    explicit SettingValue(std::string text) : text_(std::move(text)) {}
    friend struct SettingValueAccess;
    std::string text_;
};

} // namespace orvane::platform::dbus
