#pragma once

// Finding and reading the program's forest images by the paths the theme and the world model use
// ("assets/focus-forest-cozy-v2/…", relative to the resource folder).

#include "platform/scene/Texture.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace orvane {

// One image file among the resources. Nothing is read until asked, and nothing read is kept: the
// caches above it decide what stays.
class AssetImageSource {
public:
    explicit AssetImageSource(std::filesystem::path file) : file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }

    // The whole image, decoded now; none when the file is not a readable PNG.
    std::shared_ptr<platform::scene::Texture>
    image(platform::scene::FilteringMode filtering = platform::scene::FilteringMode::linear) const;
    // The image decoded now and scaled down, never up, so that its longer side is at most
    // `maxPixelSize` pixels; none when it cannot be read.
    std::shared_ptr<platform::scene::Texture> thumbnail(int maxPixelSize) const;

private:
    std::filesystem::path file_;
};

// The file of an asset path: the first regular file among the resource folder + path, + "Kestrune"
// + path, + the path's last component and + "Resources" + that component. Asset paths also come
// from a theme file anyone can place among the resources, so only plain relative paths are
// looked up (no root, no ".." component): anything else finds nothing.
std::optional<std::filesystem::path> assetResourceURL(std::string_view path);
// An image source for the file `assetResourceURL` finds; none without one.
std::optional<AssetImageSource> assetImageSource(std::string_view path);

} // namespace orvane
