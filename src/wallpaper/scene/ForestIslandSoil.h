#pragma once

// How a side of the island is covered with its soil texture: whole repeats of the texture side by
// side, so that it keeps its proportions on the slanted faces, the last one cut to what fits.

#include "platform/scene/Size.h"

#include <vector>

namespace orvane {

struct ForestIslandSoil {
    // One repeat of the texture along the side.
    struct Segment {
        double start = 0;         // along the side, 0 … 1
        double end = 0;
        double textureShare = 1;  // of the texture's width shown: 1 whole, less for the last cut
        bool operator==(const Segment&) const = default;
    };

    // How many repeats fit a side `length` points long and `depth` points deep with art of that
    // size, each as wide as the art is at that depth: at least 1.
    static double repeatCount(double length, double depth, platform::scene::Size art);
    // The segments of that many repeats, in order along the side.
    static std::vector<Segment> segments(double repeatCount);
};

} // namespace orvane
