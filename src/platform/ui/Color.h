#pragma once

#include <string>
#include <string_view>

namespace orvane::platform::ui {

// The appearance a view is drawn in.
enum class ColorScheme { light, dark };

// Straight (not premultiplied) sRGB components in 0…1.
struct RGBA {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;
    bool operator==(const RGBA&) const = default;
};

// A colour, either fixed or dynamic: a dynamic colour holds one value for the dark appearance and
// one for the light appearance and is resolved while drawing, against the appearance of the view
// that draws it. So an appearance change only needs a redraw.
class Color {
public:
    Color() = default;  // clear
    explicit Color(RGBA fixed);
    static Color rgb(double r, double g, double b, double opacity = 1);
    static Color white(double white, double opacity = 1) { return rgb(white, white, white, opacity); }
    // "#RRGGBB", "RRGGBB" or "#RRGGBBAA"; anything else is opaque black.
    static Color hex(std::string_view text, double opacity = 1);
    static Color dynamic(const Color& dark, const Color& light);

    static Color clear() { return Color(RGBA{0, 0, 0, 0}); }
    static Color black() { return Color(RGBA{0, 0, 0, 1}); }
    static Color white() { return Color(RGBA{1, 1, 1, 1}); }
    static Color red() { return Color(RGBA{1, 0.23, 0.19, 1}); }
    // Text colours that follow the appearance.
    static Color primary();
    static Color secondary();

    // The same colour with its opacity multiplied (both values of a dynamic colour).
    Color opacity(double factor) const;
    RGBA resolve(ColorScheme scheme) const { return scheme == ColorScheme::dark ? dark_ : light_; }
    bool isDynamic() const { return !(dark_ == light_); }
    bool operator==(const Color&) const = default;
    // "#RRGGBB" or "#RRGGBBAA" of the value in that scheme (for tests and logs).
    std::string hexString(ColorScheme scheme = ColorScheme::light) const;

private:
    RGBA dark_{0, 0, 0, 0};
    RGBA light_{0, 0, 0, 0};
};

} // namespace orvane::platform::ui
