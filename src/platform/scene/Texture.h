#pragma once

#include "platform/scene/CairoFwd.h"
#include "platform/scene/Rect.h"
#include "platform/scene/Size.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace orvane::platform::scene {

enum class FilteringMode { nearest, linear };

// An immutable image that sprites draw. A texture may show a sub-rectangle of another texture's
// pixels (shared, not copied). Textures are made and used on the main thread.
class Texture {
public:
    // The largest side a texture may have; bigger requests fail.
    static constexpr int maxSide = 16384;

    // Decodes a PNG file; none when the file is missing or not a readable PNG.
    static std::shared_ptr<Texture> fromPNG(const std::filesystem::path& file,
                                            FilteringMode filtering = FilteringMode::linear);
    // Decodes PNG bytes already read into memory; none when they are not a readable PNG.
    static std::shared_ptr<Texture> fromPNGData(std::string_view bytes, FilteringMode filtering = FilteringMode::linear);
    // A transparent image of the given pixel size handed to `draw` (Cairo's y-down coordinates,
    // one unit per pixel). None for a size outside 1…maxSide.
    static std::shared_ptr<Texture> fromDrawing(int pixelWidth, int pixelHeight,
                                                const std::function<void(cairo_t*)>& draw,
                                                FilteringMode filtering = FilteringMode::linear);
    // Premultiplied RGBA bytes, rows from the top, 4 × width bytes per row. None when the size is
    // out of range or the buffer is too short.
    static std::shared_ptr<Texture> fromRGBA(int pixelWidth, int pixelHeight, const std::vector<std::uint8_t>& rgba,
                                             FilteringMode filtering = FilteringMode::linear);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // The part of this texture given in unit coordinates (0…1, origin at the lower left, y up),
    // sharing its pixels. The rectangle is clipped to the unit square; none when nothing is left.
    std::shared_ptr<Texture> subTexture(const Rect& unitRect) const;
    // The same in pixels of the part shown (origin top left, y down); none unless the rectangle
    // lies wholly inside it.
    std::shared_ptr<Texture> cropped(const Rect& pixelRect) const;
    // The same pixels with another filtering mode.
    std::shared_ptr<Texture> withFiltering(FilteringMode filtering) const;

    // Size in pixels of the part shown (fractional for sub-textures).
    Size size() const;
    // Size of the whole backing image.
    int pixelWidth() const;
    int pixelHeight() const;
    FilteringMode filteringMode() const;
    // The part shown, in pixels of the backing image (origin top left).
    Rect pixelRect() const;

    // The backing image (an ARGB32 image surface), for drawing it elsewhere; do not modify it.
    cairo_surface_t* cairoSurface() const;
    // The backing image as premultiplied RGBA, rows from the top.
    std::vector<std::uint8_t> rgbaPixels() const;
    bool writePNG(const std::filesystem::path& file) const;

    // Lets go of the tinted copies images keep for the sprites that drew them tinted, but for
    // those the last frame of a live renderer drew: what stays on screen keeps its copies, and a
    // later frame that draws one of the others makes it again. For a window that closes after
    // drawing shared images in colours nothing else uses.
    static void releaseTintedCopies();
    // Lets go of every tinted copy, those on screen too (made again at their next full frame):
    // for when the system runs short of memory.
    static void releaseAllTintedCopies();

    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    explicit Texture(std::unique_ptr<Impl> impl);
    // Takes the reference to an ARGB32 image surface.
    static std::shared_ptr<Texture> adopt(cairo_surface_t* surface, FilteringMode filtering);
    // Takes a surface just decoded from PNG: none when decoding failed or the size is out of range.
    static std::shared_ptr<Texture> adoptDecoded(cairo_surface_t* surface, FilteringMode filtering);
    std::unique_ptr<Impl> impl_;
};

using TexturePtr = std::shared_ptr<const Texture>;

} // namespace orvane::platform::scene
