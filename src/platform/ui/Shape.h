#pragma once

#include "platform/ui/Paint.h"
#include "platform/ui/Path.h"
#include "platform/ui/StrokeStyle.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace orvane::platform::ui {

// An outline that fills whatever frame it is given: the geometry of shape views, clip shapes
// and content shapes. As a view it fills with the foreground unless filled or stroked.
class Shape : public ViewModifiers<Shape> {
public:
    enum class Kind { rectangle, roundedRectangle, capsule, circle, ellipse, custom };

    static Shape rectangle() { return Shape(Kind::rectangle); }
    static Shape roundedRectangle(double radius, RoundedCornerStyle style = RoundedCornerStyle::continuous);
    static Shape capsule() { return Shape(Kind::capsule); }
    // The largest circle centred in the frame.
    static Shape circle() { return Shape(Kind::circle); }
    static Shape ellipse() { return Shape(Kind::ellipse); }
    // Any outline, built for the frame it is drawn in. The outline follows only from the frame and
    // what `build` holds: a shape kept from one build to the next draws as it did at the same frame.
    static Shape custom(std::function<Path(const Rect&)> build);

    // Only the part between two fractions of the outline's length (progress rings, gauges). The
    // outline of circles and ellipses starts at the trailing edge and runs clockwise.
    Shape trim(double from, double to) const;
    // The outline drawn that much inside the frame.
    Shape inset(double amount) const;

    Path path(const Rect& frame) const;
    Kind kind() const { return kind_; }
    // The kept part of the outline (0 and 1 when untrimmed), and the same shape kept between
    // other fractions (animated trims).
    double trimFrom() const { return trimFrom_; }
    double trimTo() const { return trimTo_; }
    Shape withTrim(double from, double to) const;
    double cornerRadius() const { return radius_; }
    RoundedCornerStyle cornerStyle() const { return style_; }
    double insetAmount() const { return inset_; }
    // Built from a path function.
    bool isCustom() const { return custom_ != nullptr; }
    // Which path function, told apart from every other made in the process (an address could be
    // used again by the next one): the same one at the same frame draws the same outline.
    std::uint64_t customIdentity() const { return customIdentity_; }

    View fill(const Paint& paint) const;
    View stroke(const Paint& paint, const StrokeStyle& style = {}) const;
    View stroke(const Paint& paint, double lineWidth) const;
    // A stroke kept inside the frame (inset by half the line width).
    View strokeBorder(const Paint& paint, const StrokeStyle& style = {}) const;
    View strokeBorder(const Paint& paint, double lineWidth) const;
    operator View() const;

private:
    explicit Shape(Kind kind) : kind_(kind) {}
    Kind kind_;
    double radius_ = 0;
    RoundedCornerStyle style_ = RoundedCornerStyle::continuous;
    double trimFrom_ = 0;
    double trimTo_ = 1;
    double inset_ = 0;
    std::shared_ptr<const std::function<Path(const Rect&)>> custom_;
    std::uint64_t customIdentity_ = 0;
};

inline Shape Rectangle() { return Shape::rectangle(); }
inline Shape RoundedRectangle(double cornerRadius, RoundedCornerStyle style = RoundedCornerStyle::continuous) {
    return Shape::roundedRectangle(cornerRadius, style);
}
inline Shape Capsule() { return Shape::capsule(); }
inline Shape Circle() { return Shape::circle(); }
inline Shape Ellipse() { return Shape::ellipse(); }

} // namespace orvane::platform::ui
