#pragma once

#include "persistence/store/EntityDescription.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV1 {

// The wallpaper settings as the first two schemas stored them, without the focus sound. Only older
// stores hold this shape; the third schema's entity carries the conversions.
struct PersistentWallpaperSettings {
    std::optional<std::int64_t> rowID;

    bool reduceMotion = false;
    bool completionEffectsEnabled = false;
    std::string performanceModeRawValue;
    std::optional<std::string> displayModeRawValue;
    std::optional<bool> performanceTestWorldEnabled;
    std::optional<std::string> canvasLayoutsData;

    static const EntityDescription& entity();
    static PersistentWallpaperSettings read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV1
