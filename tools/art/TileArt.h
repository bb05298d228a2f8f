#pragma once

#include "art/Canvas.h"

#include <string>

namespace orvane::art {

// Isometric ground tiles. The top face is the diamond in the picture's top half (the part the
// renderer keeps); its texture repeats with a period of one cell, so neighbouring tiles meet
// without seams. The bottom half shows the tile's soil sides, for a tile seen on its own.
constexpr int tileSize = 512;

// The plain grass (number 1) and its five detail variants (2 … 6).
Canvas paintGrassTile(int number);
// A pond cell; `shores` holds the sides of the pond on which the cell lies ("north", "east", …).
Canvas paintWaterTile(const std::string& variant);

} // namespace orvane::art
