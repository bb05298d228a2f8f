/*
 * Turns an asset path into a file among the resources and decodes that file on request. A lookup
 * first rejects paths that could leave the resource folder, then tries the candidates in order;
 * the source it yields holds only the file's path, so each image or thumbnail call decodes the PNG
 * again.
 */
#include "wallpaper/AssetImageSource.h"

#include "platform/foundation/Paths.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

namespace orvane {

namespace fs = std::filesystem;
using platform::scene::FilteringMode;
using platform::scene::Texture;

namespace {

bool isRegularFile(const fs::path& path) {
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A path that stays inside the folder it is appended to, whatever it says.
bool isPlainRelative(const fs::path& path) {
    // Appending an absolute path with / would replace the resource folder altogether, so roots are
    // refused before any joining.
    if (path.empty() || path.has_root_name() || path.has_root_directory()) return false;
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}

} // namespace

std::shared_ptr<Texture> AssetImageSource::image(FilteringMode filtering) const { return Texture::fromPNG(file_, filtering); }

std::shared_ptr<Texture> AssetImageSource::thumbnail(int maxPixelSize) const {
    auto full = Texture::fromPNG(file_);
    if (!full || maxPixelSize < 1) return nullptr;
    int width = full->pixelWidth(), height = full->pixelHeight();
    int longer = std::max(width, height);
    if (longer <= maxPixelSize) return full;
    double factor = double(maxPixelSize) / longer;
    // A 1000 × 400 image with a limit of 256 has the factor 0.256 and becomes 256 × 102. The floor
    // of 1 keeps a very thin image from rounding to zero pixels.
    int w = std::max(1, int(std::lround(width * factor))), h = std::max(1, int(std::lround(height * factor)));
    return Texture::fromDrawing(w, h, [&](cairo_t* cr) {
        // Each axis gets its own factor because the sides were rounded separately. The scale comes
        // before the source is set, since cairo fixes a pattern to the user space in force at that
        // moment.
        cairo_scale(cr, double(w) / width, double(h) / height);
        cairo_set_source_surface(cr, full->cairoSurface(), 0, 0);
        // Downscaling by large factors needs a filter that looks at every source pixel.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    });
}

std::optional<fs::path> assetResourceURL(std::string_view text) {
    fs::path resources = platform::paths::resourceDirectory();
    fs::path path(text);
    if (resources.empty() || !isPlainRelative(path)) return std::nullopt;
    std::vector<fs::path> candidates = {resources / path, resources / "Kestrune" / path};
    fs::path last = path.filename();
    // A path ending in a slash has an empty last component, which would name the folder itself.
    if (!last.empty() && last != ".") {
        candidates.push_back(resources / last);
        candidates.push_back(resources / "Resources" / last);
    }
    for (const auto& candidate : candidates)
        if (isRegularFile(candidate)) return candidate;
    return std::nullopt;
}

std::optional<AssetImageSource> assetImageSource(std::string_view path) {
    auto file = assetResourceURL(path);
    if (!file) return std::nullopt;
    return AssetImageSource(*file);
}

} // namespace orvane
