/*
 * Builds outlines as plain values and turns them into paths or view nodes. The modifying methods
 * return a changed copy and leave the original as it was, so calls can be chained. Nothing is
 * drawn until path() is given a frame: it applies the inset first, then the outline of the kind,
 * then the trim. The fill and stroke calls wrap a copy of the shape in a ShapeNode.
 */
#include "platform/ui/Shape.h"

#include "platform/ui/nodes/ShapeNode.h"

#include <algorithm>

namespace orvane::platform::ui {

Shape Shape::roundedRectangle(double radius, RoundedCornerStyle style) {
    Shape s(Kind::roundedRectangle);
    s.radius_ = std::max(0.0, finiteOr(radius, 0));
    s.style_ = style;
    return s;
}

Shape Shape::custom(std::function<Path(const Rect&)> build) {
    Shape s(Kind::custom);
    static std::uint64_t made = 0;
    s.custom_ = std::make_shared<const std::function<Path(const Rect&)>>(std::move(build));
    // Counting starts at 1, so 0 stays the identity of shapes without a path function; copies
    // share both function and number.
    s.customIdentity_ = ++made;
    return s;
}

Shape Shape::withTrim(double from, double to) const {
    Shape s = *this;
    s.trimFrom_ = std::clamp(finiteOr(from, 0), 0.0, 1.0);
    s.trimTo_ = std::clamp(finiteOr(to, 1), 0.0, 1.0);
    return s;
}

Shape Shape::trim(double from, double to) const {
    // Trimming a trimmed shape takes the fractions of the part already kept.
    Shape s = *this;
    from = std::clamp(finiteOr(from, 0), 0.0, 1.0);
    to = std::clamp(finiteOr(to, 0), 0.0, 1.0);
    double span = trimTo_ - trimFrom_;
    // With 0.2 to 0.6 already kept, trim(0.5, 1) has a span of 0.4 and keeps 0.4 to 0.6.
    s.trimFrom_ = trimFrom_ + span * from;
    s.trimTo_ = trimFrom_ + span * to;
    return s;
}

Shape Shape::inset(double amount) const {
    Shape s = *this;
    // Insets add up: inset(2).inset(3) draws 5 inside the frame.
    s.inset_ += finiteOr(amount, 0);
    return s;
}

Path Shape::path(const Rect& frame) const {
    Rect r = frame.insetBy(inset_, inset_);
    // An inset larger than half the frame must not hand a negative size to the outline builders.
    r.width = std::max(0.0, r.width);
    r.height = std::max(0.0, r.height);
    Path p;
    switch (kind_) {
    case Kind::rectangle: p.addRect(r); break;
    case Kind::roundedRectangle: p.addRoundedRect(r, radius_, style_); break;
    case Kind::capsule: p.addCapsule(r); break;
    case Kind::circle: {
        double d = std::min(r.width, r.height);
        p.addEllipse(Rect(r.midX() - d / 2, r.midY() - d / 2, d, d));
        break;
    }
    case Kind::ellipse: p.addEllipse(r); break;
    case Kind::custom:
        if (custom_ && *custom_) p = (*custom_)(r);
        break;
    }
    // Trimmed last, so the fractions measure the outline after its inset.
    if (trimFrom_ > 0 || trimTo_ < 1) p = p.trimmed(trimFrom_, trimTo_);
    return p;
}

View Shape::fill(const Paint& paint) const { return View(std::make_shared<ShapeNode>(*this, paint, std::nullopt)); }

View Shape::stroke(const Paint& paint, const StrokeStyle& style) const {
    return View(std::make_shared<ShapeNode>(*this, std::nullopt, ShapeNode::Stroke{paint, style, false}));
}

View Shape::stroke(const Paint& paint, double lineWidth) const { return stroke(paint, StrokeStyle{.lineWidth = lineWidth}); }

View Shape::strokeBorder(const Paint& paint, const StrokeStyle& style) const {
    return View(std::make_shared<ShapeNode>(*this, std::nullopt, ShapeNode::Stroke{paint, style, true}));
}

View Shape::strokeBorder(const Paint& paint, double lineWidth) const {
    return strokeBorder(paint, StrokeStyle{.lineWidth = lineWidth});
}

Shape::operator View() const { return View(std::make_shared<ShapeNode>(*this, std::nullopt, std::nullopt)); }

} // namespace orvane::platform::ui
