#pragma once

#include "platform/ui/Geometry.h"

#include <optional>

namespace orvane::platform::ui {

// What a parent offers a child. A missing dimension asks for the child's ideal size on that axis;
// 0 asks for its minimum and infinity for its maximum.
struct ProposedSize {
    std::optional<double> width;
    std::optional<double> height;

    ProposedSize() = default;
    ProposedSize(std::optional<double> w, std::optional<double> h) : width(w), height(h) {}
    ProposedSize(Size s) : width(s.width), height(s.height) {}
    bool operator==(const ProposedSize&) const = default;

    static ProposedSize unspecified() { return {}; }
    static ProposedSize zero() { return {0.0, 0.0}; }
    static ProposedSize infinite() { return {infinity, infinity}; }

    std::optional<double> along(Axis a) const { return a == Axis::horizontal ? width : height; }
    // Missing dimensions take the given defaults.
    Size replacingUnspecified(Size fallback) const { return {width.value_or(fallback.width), height.value_or(fallback.height)}; }
};

} // namespace orvane::platform::ui
