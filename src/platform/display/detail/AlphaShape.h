#pragma once

// Internal to the X11 host: the shape of a window cut to its mostly opaque pixels (no compositor
// to blend the rest), kept as runs of pixels per row. A drawing pass reads only the rows and
// columns it drew again, and the window sends its shape to the server only when a run moved.

#include <cstdint>
#include <vector>

namespace orvane::platform::display::detail {

class AlphaShape {
public:
    // Pixels [start, end) of a row.
    struct Run {
        int start = 0, end = 0;
        bool operator==(const Run&) const = default;
    };
    // A rectangle of whole pixels.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Box&) const = default;
    };

    // The least alpha of a pixel that is part of the window: with nothing to blend it, a pixel
    // either shows or lets the desktop through, and one at least half opaque looks more like the
    // window than like what lies behind it.
    static constexpr std::uint32_t opaqueAlpha = 0x80;

    // A window of this many pixels, whose shape the server does not know yet.
    void reset(int width, int height);
    // The server's shape was set elsewhere: the next update reads every pixel and reports a change.
    void invalidate() { known_ = false; }
    bool isKnown() const { return known_; }
    // Reads the premultiplied ARGB pixels (rows `stride` bytes apart) within `drawn`, or all of
    // them while the server's shape is not known; true when the shape changed (or was not known),
    // and it must be sent again.
    bool update(const std::uint32_t* pixels, int stride, const std::vector<Box>& drawn);
    // The shape as rows grouped into bands of equal runs, top to bottom and left to right in each.
    std::vector<Box> boxes() const;

    int width() const { return width_; }
    int height() const { return static_cast<int>(rows_.size()); }

private:
    int width_ = 0;
    bool known_ = false;
    std::vector<std::vector<Run>> rows_;
};

} // namespace orvane::platform::display::detail
