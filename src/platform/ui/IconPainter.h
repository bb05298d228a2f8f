#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::ui {

class DrawContext;

// Our own vector glyphs for the system symbol names the program uses. Each is drawn on a 24-unit
// grid, stroked with round ends at a width that follows the font weight; ".fill" forms are solid.
class IconPainter {
public:
    static bool has(std::string_view name);
    static std::vector<std::string> names();
    // Width over height of the symbol's box (most are square).
    static double aspect(std::string_view name);
    // Draws the symbol into `box` with the current source of the context (a missing name draws a
    // crossed box, so it is noticed).
    static void paint(DrawContext& context, std::string_view name, const Rect& box, FontWeight weight);
};

} // namespace orvane::platform::ui
