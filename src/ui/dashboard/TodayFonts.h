#pragma once

// The Figtree faces the Today page uses beyond the shared ones, each made once, at fixed sizes.

#include "platform/ui/Font.h"

namespace orvane::TodayFonts {

#define ORVANE_TODAY_FONT(fn, face, size)                                  \
    inline const platform::ui::Font& fn() {                               \
        static const platform::ui::Font font = platform::ui::Font::named(face, size); \
        return font;                                                       \
    }
ORVANE_TODAY_FONT(bold14, "Figtree-Bold", 14)
ORVANE_TODAY_FONT(medium14, "Figtree-Medium", 14)
ORVANE_TODAY_FONT(semibold13, "Figtree-SemiBold", 13)
ORVANE_TODAY_FONT(regular11, "Figtree-Regular", 11)
#undef ORVANE_TODAY_FONT

} // namespace orvane::TodayFonts
