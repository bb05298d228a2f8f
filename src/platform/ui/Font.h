#pragma once

#include <optional>
#include <string>

namespace orvane::platform::ui {

enum class FontWeight {
    ultraLight = 100,
    thin = 200,
    light = 300,
    regular = 400,
    medium = 500,
    semibold = 600,
    bold = 700,
    heavy = 800,
    black = 900,
};

// The desktop's relative text styles, each pinned to one fixed size so text never follows a
// system text-size setting.
enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2 };

// A face at an absolute size in points (logical pixels). `face` is a face name such as
// "Figtree-SemiBold" or "Caprasimo-Regular" (see FontLibrary), or a family name; an empty face is
// the system face. A face that is not available falls back to the system face at the same size.
struct Font {
    std::string face;
    double size = 13;
    std::optional<FontWeight> weightOverride;
    bool italic = false;
    bool monospacedDigits = false;

    static Font named(std::string face, double size);
    static Font system(double size, FontWeight weight = FontWeight::regular);
    static Font style(TextStyle style);

    Font weight(FontWeight w) const;
    Font bold() const { return weight(FontWeight::bold); }
    Font italicized() const;
    // Digits of equal width (tabular figures).
    Font monospacedDigit() const;
    Font sized(double points) const;

    bool operator==(const Font&) const = default;
};

} // namespace orvane::platform::ui
