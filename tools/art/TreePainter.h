#pragma once

#include "art/Brush.h"
#include "art/Canvas.h"
#include "art/Color.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::art {

// How the leaves of a canopy are dabbed on.
enum class Foliage { leafy, airy, blossom, fan, maple, needle, plum };

// One rounded mass of leaves. Depth runs from 0 (at the back) to 1 (in front).
struct Clump {
    Point centre;
    double rx = 0, ry = 0;
    double depth = 0.5;
};

// A trunk, branch, root or stem: a tapered smooth spine.
struct Limb {
    std::vector<Point> spine;
    double startWidth = 0, endWidth = 0;
    double depth = 0; // limbs deeper than 0 are painted among the clumps at that depth
};

// A single drawn leaf or needle sprig of a seedling.
struct Sprig {
    Point base, tip;
    double width = 0;
    Foliage shape = Foliage::leafy;
    double tone = 0.6;
    std::optional<Ramp> colors; // instead of the tree's leaf colours
};

// Everything the painter needs to draw one tree picture.
struct TreeDesign {
    int width = 512, height = 512;
    double footY = 0;       // the lowest row of the trunk; nothing is painted below it
    Ramp leaves;
    Rgb outline;
    Ramp bark;
    Rgb barkMark;
    bool birchBark = false;
    bool mossyBark = false;
    Rgb moss;
    Foliage foliage = Foliage::leafy;
    double dabSize = 10;    // typical leaf dab radius in pixels
    double density = 1.0;   // dabs per dab-sized area
    double baseFill = 1.0;  // how solidly the clump is underpainted (airy canopies show gaps)
    std::vector<Limb> limbs;
    std::vector<Clump> clumps;
    std::vector<Point> backdrop; // a dark silhouette behind the clumps, so a dense crown shows no gaps
    std::vector<Sprig> sprigs;   // seedlings draw single leaves instead of clumps
    std::vector<Limb> twigs;     // bare twigs over the canopy
    std::optional<Point> knot;   // a dark knot hole in the trunk
    bool soilMound = false;
    Ramp soil;
    int grassBlades = 0;
    Ramp grass;
    int fallingLeaves = 0;
    int glowLights = 0;
    Rgb glow;
    double outlineAlpha = 0.5;
    double outlineRadius = 1.7;
};

Canvas paintTree(const TreeDesign& design, uint64_t seed);

} // namespace orvane::art
