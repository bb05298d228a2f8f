#pragma once

// Pictures for the desktop as PNG files, written quickly: a picture is written each time the
// forest changes, and desktops read a PNG whatever its compression. Rows are filtered with the
// left neighbour and compressed at deflate's fastest level in one go; the buffers are mapped
// for the one picture and handed back to the system after it, however large the monitor.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace orvane::platform::system::detail {

// Premultiplied ARGB32 pixels, row after row without padding, placed with their top left at
// (x, y) of the picture.
struct PicturePart {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;
};

// Writes a `width` × `height` picture to `file`: `background` (premultiplied ARGB32) with each
// part drawn over it in turn, as cairo's OVER operator draws it; what falls outside is cut off.
// An opaque picture is written as RGB, any other as RGBA with its colours unpremultiplied, as
// cairo writes them: the file reads back to the same pixels as cairo's own PNG would.
bool writePNG(const std::filesystem::path& file, int width, int height, std::uint32_t background,
              const std::vector<PicturePart>& parts);

} // namespace orvane::platform::system::detail
