#pragma once

#include "persistence/store/EntityDescription.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
struct FocusSoundSettings;
struct WallpaperSettings;
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV3 {

// The wallpaper settings with the focus sound; a single row. The Halloween and hidden flags are
// kept outside the store.
struct PersistentWallpaperSettings {
    std::optional<std::int64_t> rowID;

    bool reduceMotion = false;
    bool completionEffectsEnabled = false;
    std::string performanceModeRawValue;
    std::optional<std::string> displayModeRawValue;
    std::optional<bool> performanceTestWorldEnabled;
    std::optional<std::string> canvasLayoutsData;
    std::optional<std::string> focusSoundData;

    PersistentWallpaperSettings() = default;
    // Everything but the Halloween and hidden flags; a payload without a JSON form stays absent
    // and reads back as its default.
    explicit PersistentWallpaperSettings(const WallpaperSettings& settings);
    // Never fails: the two flags off, unknown modes as their fallbacks, the layouts clamped (all
    // dropped when one does not decode), the focus sound as `focusSound` reads it.
    WallpaperSettings wallpaperSettings() const;

    // The focus sound of the row: its payload, or the focus-sound default when there is none or it
    // does not decode (a row from before the third schema has none).
    FocusSoundSettings focusSound() const;
    // The payload of `focusSound`, or none when it has no JSON form.
    static std::optional<std::string> focusSoundPayload(const FocusSoundSettings& focusSound);

    static const EntityDescription& entity();
    static PersistentWallpaperSettings read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV3
