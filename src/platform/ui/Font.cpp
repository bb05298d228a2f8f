/*
 * Builds fonts by face name, system size or text style, and derives changed copies from them.
 * Styles go through system(), so their face stays empty. The modifiers copy the font and leave the
 * original as it was, which lets calls be chained.
 */
#include "platform/ui/Font.h"

#include <cmath>

namespace orvane::platform::ui {

namespace {
// NaN, infinity, zero and negative sizes become 13, the size a default Font has.
double sane(double size) { return std::isfinite(size) && size > 0 ? size : 13; }
} // namespace

Font Font::named(std::string face, double size) {
    Font f;
    f.face = std::move(face);
    f.size = sane(size);
    return f;
}

Font Font::system(double size, FontWeight weight) {
    Font f;
    f.size = sane(size);
    // Regular leaves the override unset, so system(13) equals a default Font, while
    // weight(FontWeight::regular) sets it and compares unequal.
    if (weight != FontWeight::regular) f.weightOverride = weight;
    return f;
}

Font Font::style(TextStyle style) {
    switch (style) {
    case TextStyle::largeTitle: return system(26);
    case TextStyle::title: return system(22);
    case TextStyle::title2: return system(17);
    case TextStyle::title3: return system(15);
    case TextStyle::headline: return system(13, FontWeight::bold);
    case TextStyle::body: return system(13);
    case TextStyle::callout: return system(12);
    case TextStyle::subheadline: return system(11);
    case TextStyle::footnote: return system(10);
    case TextStyle::caption: return system(10);
    case TextStyle::caption2: return system(10);
    }
    return system(13);
}

Font Font::weight(FontWeight w) const {
    Font f = *this;
    f.weightOverride = w;
    return f;
}

Font Font::italicized() const {
    Font f = *this;
    f.italic = true;
    return f;
}

Font Font::monospacedDigit() const {
    Font f = *this;
    f.monospacedDigits = true;
    return f;
}

Font Font::sized(double points) const {
    Font f = *this;
    f.size = sane(points);
    return f;
}

} // namespace orvane::platform::ui
