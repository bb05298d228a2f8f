#pragma once

// The user's options for the live wallpaper, with the focus-sound choices kept whole inside. A
// default-built record is the default, and what an empty JSON object reads as. Every way in
// (reading, `clamped()`, `canvasLayout`) holds the per-display layouts to their limits.

#include "model/settings/WallpaperDisplayMode.h"
#include "model/settings/WallpaperPerformanceMode.h"
#include "model/sound/FocusSoundSettings.h"
#include "platform/foundation/JsonFwd.h"
#include "world/render/WallpaperCanvasLayout.h"

#include <map>
#include <string>
#include <string_view>

namespace orvane {

struct WallpaperSettings {
    bool reduceMotion = false;
    bool halloweenDecorationsEnabled = false; // any time of year
    bool completionEffectsEnabled = true;
    WallpaperPerformanceMode performanceMode = WallpaperPerformanceMode::automatic;
    WallpaperDisplayMode displayMode = WallpaperDisplayMode::mainScreen;
    bool isWallpaperHidden = false; // sessions still plant trees
    bool performanceTestWorldEnabled = false; // development switch
    std::map<std::string, WallpaperCanvasLayout> canvasLayoutsByDisplay; // display id → layout
    FocusSoundSettings focusSound;

    bool operator==(const WallpaperSettings&) const = default;

    // A copy with every layout clamped (centre 0 … 1, width 0.2 … 0.96, grid 12 … 40); records
    // built from loose values go through this.
    WallpaperSettings clamped() const;
    // The display's layout, clamped; the standard layout for a display without one.
    WallpaperCanvasLayout canvasLayout(std::string_view displayID) const;

    // Every key optional with the defaults above; a wrong JSON type or an unknown mode string, here
    // or inside a layout or the focus sound, fails the whole record. Layouts come back clamped.
    static WallpaperSettings fromJSON(const Json& json);
    // All nine keys, in field order.
    Json toJSON() const;
};

} // namespace orvane
