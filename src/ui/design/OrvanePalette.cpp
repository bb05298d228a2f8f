/*
 * Defines each named colour as an accessor around a function-local static. Dynamic entries pair a
 * dark and a light value through the helpers, fixed entries hold a single colour, and second names
 * take their value from another accessor. Because an accessor builds what it reads on demand, the
 * order of the definitions does not matter.
 */
#include "ui/design/OrvanePalette.h"

#include "ui/design/ColorFromHex.h"

#include <string_view>

namespace orvane {

using platform::ui::Color;
using platform::ui::RGBA;

namespace {

// The opacity replaces the alpha of the parsed colour instead of multiplying it, so the number
// passed in is the final one: 0.62 with "#F5EAD8" gives that cream at 62 %.
RGBA withOpacity(std::string_view hex, double opacity) {
    RGBA c = nsColorFromHex(hex);
    c.a = opacity;
    return c;
}

// The dark value comes first; a swapped pair still compiles, since both are strings. The opacities
// are separate because the looks can differ: textSecondary is cream at 0.62 in the dark look and a
// solid "#55503F" in the light one.
Color dynamic(std::string_view darkHex, double darkOpacity, std::string_view lightHex, double lightOpacity) {
    return Color::dynamic(Color(withOpacity(darkHex, darkOpacity)), Color(withOpacity(lightHex, lightOpacity)));
}
// For entries that are opaque in both looks. A translucent one needs the four-argument form.
Color dynamic(std::string_view darkHex, std::string_view lightHex) { return dynamic(darkHex, 1, lightHex, 1); }

} // namespace

// Function-local statics: built on first read, thread-safe, then shared.
#define ORVANE_COLOR(name, ...)                  \
    const Color& OrvanePalette::name() {         \
        static const Color value = (__VA_ARGS__); \
        return value;                            \
    }

// A change here also reaches the second names built from the entry: a new moss changes actionTint,
// chartAccent and highlight, but not accentControl, selectionBorder or fixedMoss, which spell out
// their own hex values.
ORVANE_COLOR(canvas, dynamic("#101510", "#F5EAD8"))
ORVANE_COLOR(surface, dynamic("#1A221A", "#FDF9F1"))
ORVANE_COLOR(surfaceRaised, dynamic("#263021", "#EEE7DB"))
ORVANE_COLOR(textPrimary, dynamic("#F5EAD8", "#201E1D"))
ORVANE_COLOR(textSecondary, dynamic("#F5EAD8", 0.62, "#55503F", 1))
ORVANE_COLOR(textTertiary, dynamic("#F5EAD8", 0.42, "#6B6458", 1))
ORVANE_COLOR(moss, dynamic("#AEBF92", "#7A8A5E"))
ORVANE_COLOR(teal, dynamic("#6E9F98", "#56633F"))
ORVANE_COLOR(dialFace, dynamic("#1D271D", "#FAF7EA"))
ORVANE_COLOR(illustrationGreen, dynamic("#2B3C29", "#DCE9C8"))
ORVANE_COLOR(illustrationGreenDeep, dynamic("#3B5333", "#C6DBAB"))
ORVANE_COLOR(border, dynamic("#F5EAD8", 0.11, "#201E1D", 0.12))
ORVANE_COLOR(borderStrong, dynamic("#F5EAD8", 0.17, "#201E1D", 0.20))
ORVANE_COLOR(alert, dynamic("#E8927F", "#B3372B"))
ORVANE_COLOR(selectionFill, dynamic("#2B3826", "#E1EECC"))
ORVANE_COLOR(heading, dynamic("#F5EAD8", "#3D472B"))
ORVANE_COLOR(accentControl, dynamic("#AEBF92", "#56633F"))
ORVANE_COLOR(onAccent, dynamic("#101510", "#FDF9F1"))
ORVANE_COLOR(fieldFill, dynamic("#1F281E", "#FFFFFF"))
ORVANE_COLOR(sidebar, dynamic("#151C15", "#F0E5D1"))
ORVANE_COLOR(selectionBorder, dynamic("#AEBF92", "#7A8A5E"))
ORVANE_COLOR(accentText, dynamic("#AEBF92", "#3D472B"))
ORVANE_COLOR(controlBorder, dynamic("#F5EAD8", 0.14, "#201E1D", 0.14))
ORVANE_COLOR(hairline, dynamic("#F5EAD8", 0.08, "#201E1D", 0.08))
ORVANE_COLOR(mutedFill, dynamic("#F5EAD8", 0.12, "#EEE7DB", 1))

ORVANE_COLOR(amber, Color::rgb(182 / 255.0, 139 / 255.0, 86 / 255.0))
ORVANE_COLOR(gold, Color::rgb(195 / 255.0, 163 / 255.0, 93 / 255.0))
ORVANE_COLOR(coral, Color::rgb(214 / 255.0, 126 / 255.0, 111 / 255.0))
ORVANE_COLOR(fixedForest, colorFromHex("#2E3A26"))
ORVANE_COLOR(fixedInk, colorFromHex("#101510"))
ORVANE_COLOR(fixedCream, colorFromHex("#F5EAD8"))
ORVANE_COLOR(fixedMoss, colorFromHex("#AEBF92"))

// A second name reads its entry (building it first when needed) and keeps a copy of its own.
ORVANE_COLOR(gridLine, border())
ORVANE_COLOR(cardBorder, border())
ORVANE_COLOR(pageBackground, surface())
ORVANE_COLOR(cardFill, surface())
ORVANE_COLOR(chipFill, surfaceRaised())
ORVANE_COLOR(controlFill, surfaceRaised())
ORVANE_COLOR(controlFillActive, selectionFill())
ORVANE_COLOR(textEmphasis, heading())
ORVANE_COLOR(actionTint, moss())
ORVANE_COLOR(chartAccent, moss())
ORVANE_COLOR(highlight, moss())
ORVANE_COLOR(success, teal())

#undef ORVANE_COLOR

} // namespace orvane
