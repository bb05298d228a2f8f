#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// The wallpaper's rendering load; reduced eases it on older machines and on battery.
enum class WallpaperPerformanceMode { automatic, reduced };

inline constexpr std::array allWallpaperPerformanceModes{WallpaperPerformanceMode::automatic,
                                                         WallpaperPerformanceMode::reduced};

std::string_view toString(WallpaperPerformanceMode mode);
// Exact, case-sensitive match of the stored string.
std::optional<WallpaperPerformanceMode> wallpaperPerformanceModeFromString(std::string_view text);

} // namespace orvane
