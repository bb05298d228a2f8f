#pragma once

#include "platform/ui/Geometry.h"

#include <cstdint>

namespace orvane::platform::ui {

// Each alignment names a guide: a position inside a view that siblings line up on.
enum class HorizontalAlignment : std::uint8_t { leading, center, trailing };
enum class VerticalAlignment : std::uint8_t { top, center, bottom, firstTextBaseline, lastTextBaseline };

struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;
    bool operator==(const Alignment&) const = default;

    static constexpr Alignment center() { return {}; }
    static constexpr Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
    static constexpr Alignment trailing() { return {HorizontalAlignment::trailing, VerticalAlignment::center}; }
    static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
    static constexpr Alignment bottom() { return {HorizontalAlignment::center, VerticalAlignment::bottom}; }
    static constexpr Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
    static constexpr Alignment topTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::top}; }
    static constexpr Alignment bottomLeading() { return {HorizontalAlignment::leading, VerticalAlignment::bottom}; }
    static constexpr Alignment bottomTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::bottom}; }
};

// Where the alignment sits inside a box of the given size, for guides that need no content
// (baselines fall back to the bottom edge).
inline double defaultGuide(HorizontalAlignment a, double width) {
    switch (a) {
    case HorizontalAlignment::leading: return 0;
    case HorizontalAlignment::center: return width / 2;
    case HorizontalAlignment::trailing: return width;
    }
    return 0;
}
inline double defaultGuide(VerticalAlignment a, double height) {
    switch (a) {
    case VerticalAlignment::top: return 0;
    case VerticalAlignment::center: return height / 2;
    case VerticalAlignment::bottom:
    case VerticalAlignment::firstTextBaseline:
    case VerticalAlignment::lastTextBaseline: return height;
    }
    return 0;
}

} // namespace orvane::platform::ui
