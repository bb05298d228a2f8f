#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <variant>
#include <vector>

namespace orvane::platform::ui {

struct GradientStop {
    Color color{};
    double location = 0;  // 0…1 along the gradient
    bool operator==(const GradientStop&) const = default;
};

struct Gradient {
    std::vector<GradientStop> stops{};
    bool operator==(const Gradient&) const = default;
    // Colours spread evenly from 0 to 1.
    static Gradient evenly(std::vector<Color> colors);
};

// Start and end are unit points of the filled shape's bounding box.
struct LinearGradient {
    Gradient gradient{};
    UnitPoint start = UnitPoint::top();
    UnitPoint end = UnitPoint::bottom();
    bool operator==(const LinearGradient&) const = default;
};

struct RadialGradient {
    Gradient gradient{};
    UnitPoint center = UnitPoint::center();
    double startRadius = 0;
    double endRadius = 50;
    bool operator==(const RadialGradient&) const = default;
};

// A sweep around the centre, clockwise from `start` to `end` (0° points to the trailing edge).
struct AngularGradient {
    Gradient gradient{};
    UnitPoint center = UnitPoint::center();
    Angle start = Angle::degrees(0);
    Angle end = Angle::degrees(360);
    bool operator==(const AngularGradient&) const = default;
};

// What fills or strokes a shape and colours text: a colour or a gradient.
class Paint {
public:
    using Value = std::variant<Color, LinearGradient, RadialGradient, AngularGradient>;

    Paint() = default;
    Paint(Color c) : value_(std::move(c)) {}
    Paint(LinearGradient g) : value_(std::move(g)) {}
    Paint(RadialGradient g) : value_(std::move(g)) {}
    Paint(AngularGradient g) : value_(std::move(g)) {}
    bool operator==(const Paint&) const = default;

    const Value& value() const { return value_; }
    const Color* color() const { return std::get_if<Color>(&value_); }
    // The same paint with every colour's opacity multiplied.
    Paint opacity(double factor) const;
    // False when nothing would be drawn in either appearance (every colour fully transparent).
    bool isVisible() const;

private:
    Value value_{Color::clear()};
};

} // namespace orvane::platform::ui
