#pragma once

// One of the forest images among the program's resources (a tree, a prop, a landmark) shown in
// an ordinary window, decoded as a thumbnail at the size the view needs and kept in a cache of
// its own. With Halloween art switched on above it, an image that has a Halloween variant shows
// that instead. A missing image is a transparent square of the view's width.

#include "platform/scene/Texture.h"
#include "platform/ui/View.h"
#include "wallpaper/scene/ForestSceneCaches.h"

#include <string>

namespace orvane {

struct AssetSpriteView {
    std::string path;  // relative to the resource folder, as the theme and world model write it
    double width = 0;  // points
    double opacity = 1;

    platform::ui::View body(platform::ui::Context& context) const;

    // The image of a resolved path for a width in points on a display of `displayScale`, from the
    // cache or decoded now; none when it cannot be read (nothing is cached then, so the next
    // evaluation tries again).
    static platform::scene::TexturePtr loadImage(const std::string& path, double width, double displayScale);
    // The longest side the thumbnail gets: 128, 256 or 512 pixels, whichever first covers the
    // pixels the view needs, or the need itself beyond 512. Nearby sizes share one entry.
    static int thumbnailSize(double width, double displayScale);
    // "ORVANE forest UI images": 64 entries, 64 MiB of decoded pixels.
    static TextureCache& imageCache();
};

} // namespace orvane
