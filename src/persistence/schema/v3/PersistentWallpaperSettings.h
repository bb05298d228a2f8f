#pragma once

#include "persistence/store/EntityDescription.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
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

    static const EntityDescription& entity();
    static PersistentWallpaperSettings read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV3
