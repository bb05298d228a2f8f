#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// Which screens show the world: the same world on every screen, or only the main display.
enum class WallpaperDisplayMode { allScreens, mainScreen };

inline constexpr std::array allWallpaperDisplayModes{WallpaperDisplayMode::allScreens,
                                                     WallpaperDisplayMode::mainScreen};

std::string_view toString(WallpaperDisplayMode mode);
// Exact, case-sensitive match of the stored string.
std::optional<WallpaperDisplayMode> wallpaperDisplayModeFromString(std::string_view text);

} // namespace orvane
