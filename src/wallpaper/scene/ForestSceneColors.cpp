/*
 * Parses hexadecimal colour text into channel fractions and keeps the scene's shared tints made
 * from it. Each shared colour is parsed the first time its accessor runs, and later calls hand out
 * a reference to that same object.
 */
#include "wallpaper/scene/ForestSceneColors.h"

#include "platform/foundation/Text.h"
#include "wallpaper/scene/ForestWallpaperScene.h"

#include <cstdint>
#include <string_view>

namespace orvane {

using platform::scene::Color;

Color ForestWallpaperScene::color(std::string_view hex) {
    while (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    while (!hex.empty() && hex.back() == '#') hex.remove_suffix(1);
    // Reading stops at the first character that is not a hexadecimal digit; nothing readable is 0.
    std::uint64_t value = 0;
    for (char c : hex) {
        int digit = platform::text::hexDigitValue(c);
        if (digit < 0) break;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    auto channel = [value](int shift) { return static_cast<double>((value >> shift) & 0xff) / 255.0; };
    // Eight characters, counted once the outer # signs are gone, put alpha first: "80FF0000" is
    // red at alpha 128/255. With another length the colour is opaque, so "#F5EAD8" gives 245/255,
    // 234/255, 216/255 and 1.
    return {channel(16), channel(8), channel(0), hex.size() == 8 ? channel(24) : 1.0};
}

const Color& ForestSceneColors::markerTrack() {
    static const Color color = ForestWallpaperScene::color("#F5EAD8");
    return color;
}

const Color& ForestSceneColors::completionGlow() {
    static const Color color = ForestWallpaperScene::color("#FDF2CF");
    return color;
}

const Color& ForestSceneColors::sunRayTint() {
    static const Color color = ForestWallpaperScene::color("#F1DDAA");
    return color;
}

const Color& ForestSceneColors::terrainReference() {
    static const Color color = ForestWallpaperScene::color("#6C7849");
    return color;
}

} // namespace orvane
