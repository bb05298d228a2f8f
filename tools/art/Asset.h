#pragma once

#include <functional>
#include <string>

namespace orvane::art {

class Canvas;

// One file the build puts into the resource folder.
struct Asset {
    enum class Kind { image, sound, manifest, vector };

    std::string path;  // relative to the resource folder, exactly as the program names it
    Kind kind = Kind::image;
    int width = 0;     // pixels, for images (vector images: their nominal size)
    int height = 0;
    std::function<std::string()> render;  // the file's bytes
};

// An image asset whose painter must deliver exactly `width` × `height` pixels.
Asset imageAsset(std::string path, int width, int height, std::function<Canvas()> paint);

} // namespace orvane::art
