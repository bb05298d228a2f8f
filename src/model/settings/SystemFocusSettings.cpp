/*
 * Reads, normalises and writes the settings for switching the desktop's Focus mode.
 * fromStoredData() parses, decodes and then normalises, while storedData() normalises before it
 * encodes, so both directions pass through normalized(). fromJSON() and toJSON() used alone keep
 * names and the enabled flag as they find them.
 */
#include "model/settings/SystemFocusSettings.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

std::string_view toString(SystemFocusSettings::Source source) {
    return source == SystemFocusSettings::Source::custom ? "custom" : "orvane";
}

namespace {
// Turns a blank name into an absent one, so that normalized() only has to test whether a name is
// there.
std::optional<std::string> normalizedName(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    std::string trimmed = platform::text::trimmed(*name);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}
} // namespace

SystemFocusSettings SystemFocusSettings::normalized() const {
    SystemFocusSettings s = *this;
    s.onShortcut = normalizedName(onShortcut);
    s.offShortcut = normalizedName(offShortcut);
    // Must follow the trimming above: with custom and an offShortcut of spaces only, the name is
    // already gone here and isEnabled becomes false. The flag is only ever turned off, never on.
    bool canSwitch = s.source == Source::orvane || (s.onShortcut && s.offShortcut);
    s.isEnabled = s.isEnabled && canSwitch;
    return s;
}

SystemFocusSettings SystemFocusSettings::fromJSON(const Json& json) {
    ObjectReader r(json, "SystemFocusSettings");
    SystemFocusSettings s;
    s.isEnabled = r.value<bool>("isEnabled", false);
    // Only the exact "custom" selects the user's shortcuts; anything else is the program's own.
    s.source = r.value<std::string>("source", "orvane") == "custom" ? Source::custom : Source::orvane;
    s.onShortcut = r.optional<std::string>("onShortcut");
    s.offShortcut = r.optional<std::string>("offShortcut");
    return s;
}

Json SystemFocusSettings::toJSON() const {
    return ObjectWriter("SystemFocusSettings")
        .set("isEnabled", isEnabled)
        .set("source", std::string(toString(source)))
        .setOptional("onShortcut", onShortcut)
        .setOptional("offShortcut", offShortcut)
        .take();
}

SystemFocusSettings SystemFocusSettings::fromStoredData(const std::optional<std::string>& data) {
    if (!data) return SystemFocusSettings{};
    try {
        return fromJSON(platform::json::parse(*data)).normalized();
    } catch (const platform::json::DecodingError&) {
        // One undecodable value drops the whole record, shortcut names included. Other kinds of
        // exception pass on to the caller.
        return SystemFocusSettings{};
    }
}

std::string SystemFocusSettings::storedData() const { return platform::json::dump(normalized().toJSON()); }

} // namespace orvane
