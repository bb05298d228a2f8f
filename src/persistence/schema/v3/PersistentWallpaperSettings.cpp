#include "persistence/schema/v3/PersistentWallpaperSettings.h"

#include "audio/FocusSoundSettings.h"
#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"
#include "platform/foundation/Json.h"

#include <exception>

namespace orvane::ORVANESchemaV3 {

const EntityDescription& PersistentWallpaperSettings::entity() {
    static const EntityDescription description{
        "PersistentWallpaperSettings",
        {
            {"reduceMotion", AttributeType::boolean},
            {"completionEffectsEnabled", AttributeType::boolean},
            {"performanceModeRawValue", AttributeType::string},
            {"displayModeRawValue", AttributeType::string, true},
            {"performanceTestWorldEnabled", AttributeType::boolean, true},
            {"canvasLayoutsData", AttributeType::bytes, true},
            {"focusSoundData", AttributeType::bytes, true},
        }};
    return description;
}

PersistentWallpaperSettings PersistentWallpaperSettings::read(RowReader& row) {
    // Missing required values: motion not reduced, completion effects on (as a new installation
    // has them), and an empty performance mode (automatic on conversion).
    PersistentWallpaperSettings s;
    s.reduceMotion = row.boolean().value_or(false);
    s.completionEffectsEnabled = row.boolean().value_or(true);
    s.performanceModeRawValue = row.string().value_or("");
    s.displayModeRawValue = row.string();
    s.performanceTestWorldEnabled = row.boolean();
    s.canvasLayoutsData = row.bytes();
    s.focusSoundData = row.bytes();
    return s;
}

void PersistentWallpaperSettings::write(RowWriter& row) const {
    row.boolean(reduceMotion);
    row.boolean(completionEffectsEnabled);
    row.string(performanceModeRawValue);
    row.string(displayModeRawValue);
    row.boolean(performanceTestWorldEnabled);
    row.bytes(canvasLayoutsData);
    row.bytes(focusSoundData);
}

FocusSoundSettings PersistentWallpaperSettings::focusSound() const {
    if (!focusSoundData) return FocusSoundSettings{};
    try {
        return FocusSoundSettings::fromJSON(platform::json::parseObject(*focusSoundData));
    } catch (const std::exception&) {
        return FocusSoundSettings{};
    }
}

std::optional<std::string> PersistentWallpaperSettings::focusSoundPayload(const FocusSoundSettings& focusSound) {
    try {
        return platform::json::dump(focusSound.toJSON());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace orvane::ORVANESchemaV3
