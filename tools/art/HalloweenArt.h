#pragma once

#include "art/Canvas.h"

namespace orvane::art {

Canvas paintMoon(int size);
Canvas paintAutumnLeaves(int width, int height);
Canvas paintScarecrow(int width, int height);
// The lamp's centre sits at 75.5 % of the width and 49 % of the height from the bottom, where the
// wallpaper puts its glow.
Canvas paintLanternPost(int width, int height);
Canvas paintPumpkinLantern(int width, int height);

} // namespace orvane::art
