/*
 * Builds evenly spaced gradients and works on paints whatever they hold: a visitor handles a plain
 * colour directly and reaches the stops of the three gradient kinds through their shared
 * `gradient` member.
 */
#include "platform/ui/Paint.h"

namespace orvane::platform::ui {

Gradient Gradient::evenly(std::vector<Color> colors) {
    Gradient g;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Three colours land at 0, 0.5 and 1; a single colour sits at 0, which avoids dividing by
        // zero.
        double location = colors.size() > 1 ? static_cast<double>(i) / static_cast<double>(colors.size() - 1) : 0;
        g.stops.push_back({colors[i], location});
    }
    return g;
}

namespace {
void scale(Gradient& g, double factor) {
    for (auto& stop : g.stops) stop.color = stop.color.opacity(factor);
}
// A colour may resolve differently per appearance, so alpha above zero in either one counts.
bool visible(const Color& c) { return c.resolve(ColorScheme::dark).a > 0 || c.resolve(ColorScheme::light).a > 0; }
bool visible(const Gradient& g) {
    for (auto& stop : g.stops)
        if (visible(stop.color)) return true;
    return false;
}
} // namespace

Paint Paint::opacity(double factor) const {
    Paint p = *this;
    std::visit(
        [&](auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Color>)
                v = v.opacity(factor);
            else
                scale(v.gradient, factor);
        },
        p.value_);
    return p;
}

bool Paint::isVisible() const {
    return std::visit(
        [](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Color>)
                return visible(v);
            else
                return visible(v.gradient);
        },
        value_);
}

} // namespace orvane::platform::ui
