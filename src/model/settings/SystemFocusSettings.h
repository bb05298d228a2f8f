#pragma once

#include "platform/foundation/JsonFwd.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Whether and how the desktop's Focus mode is switched while a focus session runs. Kept as JSON
// under the user default "systemFocus.settings".
struct SystemFocusSettings {
    enum class Source { orvane, custom };

    static constexpr std::string_view settingsDefaultsKey = "systemFocus.settings";
    static constexpr std::string_view engagedDefaultsKey = "systemFocus.engaged";

    bool isEnabled = false;
    Source source = Source::orvane;
    std::optional<std::string> onShortcut;    // the user's own shortcuts, used with `custom`
    std::optional<std::string> offShortcut;

    bool operator==(const SystemFocusSettings&) const = default;

    // Names trimmed, blank names absent, and never enabled with `custom` unless both names are
    // there. Applied to every record loaded or stored.
    SystemFocusSettings normalized() const;

    // Lenient on missing keys and unknown sources, strict on JSON types; not normalised.
    static SystemFocusSettings fromJSON(const Json& json);
    Json toJSON() const;

    // The stored document (raw JSON bytes) read and normalised; the default record when there is
    // none or it cannot be read.
    static SystemFocusSettings fromStoredData(const std::optional<std::string>& data);
    // The document to store for the normalised record.
    std::string storedData() const;
};

std::string_view toString(SystemFocusSettings::Source source);

} // namespace orvane
