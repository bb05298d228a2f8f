#include "platform/display/detail/AlphaShape.h"

#include <algorithm>

namespace orvane::platform::display::detail {

namespace {

bool opaque(std::uint32_t pixel) { return (pixel >> 24) >= AlphaShape::opaqueAlpha; }

// The first pixel from `x` on that is opaque (`end` for none). Drawings are mostly clear or
// solid: four clear pixels, or four solid ones below, are passed over at once.
int transparentUntil(const std::uint32_t* line, int x, int end) {
    while (x < end) {
        if (x + 4 <= end && (line[x] | line[x + 1] | line[x + 2] | line[x + 3]) == 0) x += 4;
        else if (opaque(line[x])) break;
        else ++x;
    }
    return x;
}

// The first pixel from `x` on that is not opaque (`end` for none).
int opaqueUntil(const std::uint32_t* line, int x, int end) {
    while (x < end) {
        if (x + 4 <= end && opaque(line[x] & line[x + 1] & line[x + 2] & line[x + 3])) x += 4;
        else if (!opaque(line[x])) break;
        else ++x;
    }
    return x;
}

} // namespace

void AlphaShape::reset(int width, int height) {
    width_ = std::max(0, width);
    rows_.assign(static_cast<std::size_t>(std::max(0, height)), {});
    known_ = false;
}

bool AlphaShape::update(const std::uint32_t* pixels, int stride, const std::vector<Box>& drawn) {
    bool changed = !known_;
    // Runs kept from before may be stale as well: read everything.
    std::vector<Box> all;
    if (!known_) all = {{0, 0, width_, height()}};
    known_ = true;
    std::vector<Run> row;
    for (const Box& area : all.empty() ? drawn : all) {
        int x0 = std::max(0, area.x), x1 = std::min(width_, area.x + area.width);
        int y0 = std::max(0, area.y), y1 = std::min(height(), area.y + area.height);
        if (x1 <= x0) continue;
        for (int y = y0; y < y1; ++y) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(pixels) +
                                                                       static_cast<std::ptrdiff_t>(y) * stride);
            auto& old = rows_[static_cast<std::size_t>(y)];
            row.clear();
            // The runs left of the area, cut at its edge.
            for (const Run& r : old)
                if (r.start < x0) row.push_back({r.start, std::min(r.end, x0)});
            for (int x = x0; x < x1;) {
                x = transparentUntil(line, x, x1);
                int start = x;
                x = opaqueUntil(line, x, x1);
                if (x <= start) continue;
                // A run that reaches the area's left edge continues the one outside it.
                if (!row.empty() && row.back().end == start) row.back().end = x;
                else row.push_back({start, x});
            }
            // The runs right of it, joined to a run that reaches its right edge.
            for (const Run& r : old) {
                if (r.end <= x1) continue;
                Run right{std::max(r.start, x1), r.end};
                if (!row.empty() && row.back().end == right.start) row.back().end = right.end;
                else row.push_back(right);
            }
            if (row != old) {
                changed = true;
                old = row;
            }
        }
    }
    return changed;
}

std::vector<AlphaShape::Box> AlphaShape::boxes() const {
    std::vector<Box> out;
    for (std::size_t y = 0; y < rows_.size();) {
        std::size_t end = y + 1;
        while (end < rows_.size() && rows_[end] == rows_[y]) ++end;
        for (const Run& r : rows_[y])
            out.push_back({r.start, static_cast<int>(y), r.end - r.start, static_cast<int>(end - y)});
        y = end;
    }
    return out;
}

} // namespace orvane::platform::display::detail
