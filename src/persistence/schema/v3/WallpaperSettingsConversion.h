#pragma once

// The conversions between the wallpaper settings record and its stored row. Include from .cpp
// files only (it brings in the JSON library).
//
// They are written against the record's fields (`reduceMotion`, `halloweenDecorationsEnabled`,
// `completionEffectsEnabled`, `performanceMode` with the cases automatic and reduced,
// `displayMode` with allScreens and mainScreen, `isWallpaperHidden`,
// `performanceTestWorldEnabled`, `canvasLayoutsByDisplay` mapping display ids to canvas layouts
// with `centerX`, `centerY`, `widthFraction`, `gridColumns`, `gridRows` and a JSON form, and
// `focusSound`), and take the record as a parameter until the record itself is part of the model.

#include "audio/FocusSoundSettings.h"
#include "persistence/schema/v3/PersistentWallpaperSettings.h"
#include "platform/foundation/Json.h"

#include <algorithm>
#include <exception>
#include <map>
#include <string>

namespace orvane::ORVANESchemaV3 {

template <class Settings>
PersistentWallpaperSettings PersistentWallpaperSettings::make(const Settings& settings) {
    using PerformanceMode = decltype(settings.performanceMode);
    using DisplayMode = decltype(settings.displayMode);
    PersistentWallpaperSettings row;
    row.reduceMotion = settings.reduceMotion;
    row.completionEffectsEnabled = settings.completionEffectsEnabled;
    row.performanceModeRawValue = settings.performanceMode == PerformanceMode::reduced ? "reduced" : "automatic";
    row.displayModeRawValue = settings.displayMode == DisplayMode::mainScreen ? "mainScreen" : "allScreens";
    row.performanceTestWorldEnabled = settings.performanceTestWorldEnabled;
    // The Halloween and hidden flags are kept outside the store. A payload without a JSON form
    // stays absent and reads back as its default.
    try {
        row.canvasLayoutsData = platform::json::dump(platform::json::encode(settings.canvasLayoutsByDisplay));
    } catch (const std::exception&) {
    }
    row.focusSoundData = focusSoundPayload(settings.focusSound);
    return row;
}

template <class Settings> Settings PersistentWallpaperSettings::wallpaperSettings() const {
    using PerformanceMode = decltype(Settings::performanceMode);
    using DisplayMode = decltype(Settings::displayMode);
    using Layouts = decltype(Settings::canvasLayoutsByDisplay);
    Settings settings;
    settings.reduceMotion = reduceMotion;
    settings.halloweenDecorationsEnabled = false;
    settings.completionEffectsEnabled = completionEffectsEnabled;
    settings.performanceMode = performanceModeRawValue == "reduced" ? PerformanceMode::reduced : PerformanceMode::automatic;
    settings.displayMode =
        displayModeRawValue && *displayModeRawValue == "allScreens" ? DisplayMode::allScreens : DisplayMode::mainScreen;
    settings.isWallpaperHidden = false;
    settings.performanceTestWorldEnabled = performanceTestWorldEnabled.value_or(false);
    // One layout that does not decode drops them all: the wallpaper then falls back to the
    // standard layout everywhere rather than mixing saved and lost displays.
    Layouts layouts;
    if (canvasLayoutsData) {
        try {
            layouts = platform::json::decode<Layouts>(platform::json::parseObject(*canvasLayoutsData));
        } catch (const std::exception&) {
            layouts.clear();
        }
    }
    for (auto& [display, layout] : layouts) {
        // Written as "not at least the lower bound" so that a NaN takes the lower bound too.
        layout.centerX = !(layout.centerX >= 0) ? 0 : std::min(layout.centerX, 1.0);
        layout.centerY = !(layout.centerY >= 0) ? 0 : std::min(layout.centerY, 1.0);
        layout.widthFraction = !(layout.widthFraction >= 0.2) ? 0.2 : std::min(layout.widthFraction, 0.96);
        layout.gridColumns = std::clamp<decltype(layout.gridColumns)>(layout.gridColumns, 12, 40);
        layout.gridRows = std::clamp<decltype(layout.gridRows)>(layout.gridRows, 12, 40);
    }
    settings.canvasLayoutsByDisplay = std::move(layouts);
    settings.focusSound = focusSound();
    return settings;
}

} // namespace orvane::ORVANESchemaV3
