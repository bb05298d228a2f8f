#pragma once

#include "art/Brush.h"
#include "art/Canvas.h"

#include <string>
#include <vector>

namespace orvane::art {

// The integrated pond drawn over the pond cells: 4:3, its water centred 40 % from the top.
Canvas paintPond(int width, int height);
// A painted path over the whole island frame of a square grid (width : height = 2n : n + 1).
Canvas paintPathOverlay(int width, int height, const std::vector<Point>& surfacePoints, double widthScale, uint64_t seed);
// A soft dark ellipse laid under standing objects.
Canvas paintObjectShadow(int width, int height);
// The soft silhouette of the island (top face and both sides) that shades the ground around it.
Canvas paintIslandShadow(int width, int height);
// Soil strata for the island's sides; repeats left to right.
Canvas paintSoil(int width, int height);
// Hanging grass strands; only a thin band along the island's rim is shown.
Canvas paintGrassLip(int width, int height);
// Distant tree lines behind the island; transparent sky above them.
Canvas paintCanopyBackdrop(int width, int height);

} // namespace orvane::art
