/*
 * Gives the two wallpaper modes their stored texts and moves the wallpaper options between a
 * record and JSON. Reading starts from a default-built record, replaces what the JSON provides and
 * ends in clamped(), which corrects the layouts. canvasLayout() clamps once more when a single
 * display is looked up, because the map is a public field that can be changed without clamped().
 */
#include "model/settings/WallpaperSettings.h"

#include "model/JsonEnum.h"
#include "platform/foundation/Json.h"

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

std::string_view toString(WallpaperPerformanceMode mode) {
    switch (mode) {
    case WallpaperPerformanceMode::automatic: return "automatic";
    case WallpaperPerformanceMode::reduced: return "reduced";
    }
    // Reached only by a value outside the enumerators; the text is that of the record's default
    // mode.
    return "automatic";
}

// Compares against toString(), so each spelling is written once. A new mode must also join
// allWallpaperPerformanceModes, or its own stored text would not be recognised.
std::optional<WallpaperPerformanceMode> wallpaperPerformanceModeFromString(std::string_view text) {
    for (auto mode : allWallpaperPerformanceModes)
        if (toString(mode) == text) return mode;
    return std::nullopt;
}

std::string_view toString(WallpaperDisplayMode mode) {
    switch (mode) {
    case WallpaperDisplayMode::allScreens: return "allScreens";
    case WallpaperDisplayMode::mainScreen: return "mainScreen";
    }
    // As above, a value outside the enumerators gets the text of the default display mode.
    return "mainScreen";
}

std::optional<WallpaperDisplayMode> wallpaperDisplayModeFromString(std::string_view text) {
    for (auto mode : allWallpaperDisplayModes)
        if (toString(mode) == text) return mode;
    return std::nullopt;
}

WallpaperSettings WallpaperSettings::clamped() const {
    WallpaperSettings s = *this;
    // The binding is a reference, so the clamped layout lands in the copy's map; by value the
    // result would be lost.
    for (auto& [display, layout] : s.canvasLayoutsByDisplay) layout = layout.clamped();
    return s;
}

WallpaperCanvasLayout WallpaperSettings::canvasLayout(std::string_view displayID) const {
    // find() adds no entry for an unknown display, which keeps this method const and the saved map
    // free of displays that were merely asked about.
    auto entry = canvasLayoutsByDisplay.find(std::string(displayID));
    if (entry == canvasLayoutsByDisplay.end()) return WallpaperCanvasLayout::standard();
    return entry->second.clamped();
}

WallpaperSettings WallpaperSettings::fromJSON(const Json& json) {
    ObjectReader r(json, "WallpaperSettings");
    WallpaperSettings s;
    // The record's own value serves as the fallback here and below, so the defaults are set only
    // in the field initialisers.
    s.reduceMotion = r.value("reduceMotion", s.reduceMotion);
    s.halloweenDecorationsEnabled = r.value("halloweenDecorationsEnabled", s.halloweenDecorationsEnabled);
    s.completionEffectsEnabled = r.value("completionEffectsEnabled", s.completionEffectsEnabled);
    s.performanceMode = json_enum::optional<WallpaperPerformanceMode>(r, "performanceMode",
                                                                      wallpaperPerformanceModeFromString)
                            .value_or(s.performanceMode);
    s.displayMode = json_enum::optional<WallpaperDisplayMode>(r, "displayMode", wallpaperDisplayModeFromString)
                        .value_or(s.displayMode);
    s.isWallpaperHidden = r.value("isWallpaperHidden", s.isWallpaperHidden);
    s.performanceTestWorldEnabled = r.value("performanceTestWorldEnabled", s.performanceTestWorldEnabled);
    s.canvasLayoutsByDisplay = r.value("canvasLayoutsByDisplay", s.canvasLayoutsByDisplay);
    s.focusSound = r.value("focusSound", s.focusSound);
    return s.clamped();
}

Json WallpaperSettings::toJSON() const {
    return ObjectWriter("WallpaperSettings")
        .set("reduceMotion", reduceMotion)
        .set("halloweenDecorationsEnabled", halloweenDecorationsEnabled)
        .set("completionEffectsEnabled", completionEffectsEnabled)
        .setJson("performanceMode", json_enum::encode(performanceMode))
        .setJson("displayMode", json_enum::encode(displayMode))
        .set("isWallpaperHidden", isWallpaperHidden)
        .set("performanceTestWorldEnabled", performanceTestWorldEnabled)
        .set("canvasLayoutsByDisplay", canvasLayoutsByDisplay)
        .set("focusSound", focusSound)
        .take();
}

} // namespace orvane
