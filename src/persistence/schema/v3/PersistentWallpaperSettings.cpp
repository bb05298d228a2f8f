/*
 * Turns the wallpaper settings into a stored row and back, with the display layouts and the focus
 * sound held as JSON payloads. Saving goes through the converting constructor and write; loading
 * goes through read and wallpaperSettings, which calls focusSound for its part. JSON failures are
 * caught in both directions, so a bad payload costs only its own settings and the plain columns
 * survive. The attribute list, read and write share one column order.
 */
#include "persistence/schema/v3/PersistentWallpaperSettings.h"

#include "model/settings/WallpaperSettings.h"
#include "model/sound/FocusSoundSettings.h"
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
    // Kept absent rather than turned into false, so writing the row again preserves the
    // difference; wallpaperSettings picks the value.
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

// Modes are stored as words rather than enum numbers, so reordering an enum leaves saved rows
// readable; the words must match those compared in wallpaperSettings. focusSoundPayload can be
// called among the initialisers because it is static and reads nothing of the unfinished object.
PersistentWallpaperSettings::PersistentWallpaperSettings(const WallpaperSettings& settings)
    : reduceMotion(settings.reduceMotion),
      completionEffectsEnabled(settings.completionEffectsEnabled),
      performanceModeRawValue(settings.performanceMode == WallpaperPerformanceMode::reduced ? "reduced" : "automatic"),
      displayModeRawValue(settings.displayMode == WallpaperDisplayMode::mainScreen ? "mainScreen" : "allScreens"),
      performanceTestWorldEnabled(settings.performanceTestWorldEnabled),
      focusSoundData(focusSoundPayload(settings.focusSound)) {
    // The member is assigned only once encoding and dumping have both succeeded, so a throw leaves
    // the layouts absent and the other fields as already set.
    try {
        canvasLayoutsData = platform::json::dump(platform::json::encode(settings.canvasLayoutsByDisplay));
    } catch (const std::exception&) {
    }
}

WallpaperSettings PersistentWallpaperSettings::wallpaperSettings() const {
    WallpaperSettings settings;
    settings.reduceMotion = reduceMotion;
    // The row has no column for this flag or for isWallpaperHidden, so settings saved with either
    // one on come back with both off.
    settings.halloweenDecorationsEnabled = false;
    settings.completionEffectsEnabled = completionEffectsEnabled;
    settings.performanceMode =
        performanceModeRawValue == "reduced" ? WallpaperPerformanceMode::reduced : WallpaperPerformanceMode::automatic;
    // Only the exact word gives all screens; an absent or unknown value gives the main screen.
    settings.displayMode = displayModeRawValue && *displayModeRawValue == "allScreens" ? WallpaperDisplayMode::allScreens
                                                                                      : WallpaperDisplayMode::mainScreen;
    settings.isWallpaperHidden = false;
    settings.performanceTestWorldEnabled = performanceTestWorldEnabled.value_or(false);
    // One layout that does not decode drops them all: the wallpaper then falls back to the
    // standard layout everywhere rather than mixing saved and lost displays.
    if (canvasLayoutsData) {
        // Parsing and decoding share one try, so broken JSON and well-formed JSON of the wrong
        // shape end the same way.
        try {
            settings.canvasLayoutsByDisplay = platform::json::decode<std::map<std::string, WallpaperCanvasLayout>>(
                platform::json::parseObject(*canvasLayoutsData));
        } catch (const std::exception&) {
            settings.canvasLayoutsByDisplay.clear();
        }
    }
    settings.focusSound = focusSound();
    // Clamping comes last, once the decoded layouts are in place, since stored numbers are taken
    // over unchecked above.
    return settings.clamped();
}

// Decodes the sound alone, so a caller can have it without the layouts being parsed.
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
