#include "platform/display/detail/AlphaShape.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace orvane::platform::display::detail {

namespace {

// At least half opaque: the alpha's top bit, which is the pixel's top bit.
static_assert(AlphaShape::opaqueAlpha == 0x80);
bool opaque(std::uint32_t pixel) { return (pixel >> 31) != 0; }

// Drawings are mostly clear (or faintly shaded, as a shadow is) and solid: whole blocks of pixels
// on one side of the line are passed over at once, sixteen and then four at a time.
#ifdef __SSE2__
// The top bits of sixteen pixels from `line`, combined by `join` (or, and) into one per lane.
template <typename Join>
int topBits16(const std::uint32_t* line, Join join) {
    auto load = [line](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i)); };
    __m128i joined = join(join(load(0), load(4)), join(load(8), load(12)));
    return _mm_movemask_ps(_mm_castsi128_ps(joined));
}
#endif

// The first pixel from `x` on that is opaque (`end` for none).
int transparentUntil(const std::uint32_t* line, int x, int end) {
#ifdef __SSE2__
    while (x + 16 <= end && topBits16(line + x, [](__m128i a, __m128i b) { return _mm_or_si128(a, b); }) == 0) x += 16;
#endif
    while (x + 4 <= end && !opaque(line[x] | line[x + 1] | line[x + 2] | line[x + 3])) x += 4;
    while (x < end && !opaque(line[x])) ++x;
    return x;
}

// The first pixel from `x` on that is not opaque (`end` for none).
int opaqueUntil(const std::uint32_t* line, int x, int end) {
#ifdef __SSE2__
    while (x + 16 <= end && topBits16(line + x, [](__m128i a, __m128i b) { return _mm_and_si128(a, b); }) == 0xF) x += 16;
#endif
    while (x + 4 <= end && opaque(line[x] & line[x + 1] & line[x + 2] & line[x + 3])) x += 4;
    while (x < end && opaque(line[x])) ++x;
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
