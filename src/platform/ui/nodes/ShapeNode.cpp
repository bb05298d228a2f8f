/*
 * Paints a shape as a fill, a stroke or both, and tests hits against the same paths. The trim
 * animates: the constructor gives its end values, resolveContent() binds it to the node's
 * identity, and shown() puts its present value into the shape. Fill path, stroke path and
 * signature start from shown(), so they agree on one trim at each moment of an animation.
 */
#include "platform/ui/nodes/ShapeNode.h"
#include "platform/ui/detail/DrawSignature.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/ResolveContext.h"

#include <cmath>

namespace orvane::platform::ui {

ShapeNode::ShapeNode(Shape shape, std::optional<Paint> fill, std::optional<Stroke> stroke)
    : shape_(std::move(shape)),
      trim_({shape_.trimFrom(), shape_.trimTo()}, 2, detail::AnimatedValue::Changes::drawing),
      fill_(std::move(fill)),
      stroke_(std::move(stroke)) {}

void ShapeNode::resolveContent(ResolveContext& context) { trim_.bind(context, identity(), 1); }

Shape ShapeNode::shown() const {
    auto t = trim_.value();
    // With the animated value at its target the shape is returned as it was given, without a
    // trimmed copy.
    if (t[0] == shape_.trimFrom() && t[1] == shape_.trimTo()) return shape_;
    return shape_.withTrim(t[0], t[1]);
}

std::optional<Paint> ShapeNode::fill() const {
    if (fill_) return fill_;
    if (!stroke_) return environment().foreground;
    return std::nullopt;
}

Size ShapeNode::measure(ProposedSize p) { return p.replacingUnspecified({10, 10}); }

Path ShapeNode::fillPath() const { return shown().path(frame()); }

Path ShapeNode::strokePath() const {
    if (!stroke_) return {};
    // An inside stroke is centred on an outline moved inwards by half its width: a width of 4
    // insets by 2, so its outer edge runs along the original outline.
    double half = stroke_->inside ? finiteOr(stroke_->style.lineWidth, 0) / 2 : 0;
    return shown().inset(half).path(frame());
}

void ShapeNode::draw(DrawContext& context) const {
    ColorScheme scheme = environment().colorScheme;
    // A clear shape (one that only takes clicks or hovers) is not even outlined.
    if (auto paint = fill(); paint && !context.isClear(*paint, scheme)) context.fill(fillPath(), *paint, scheme, frame());
    if (stroke_ && !context.isClear(stroke_->paint, scheme)) context.stroke(strokePath(), stroke_->paint, stroke_->style, scheme, frame());
}

Node* ShapeNode::hitTest(Point point) {
    auto paint = fill();
    if (paint && paint->isVisible() && fillPath().contains(point)) return this;
    if (stroke_ && stroke_->paint.isVisible()) {
        // A thin line can still be hit: a width of 0.4 would reach 0.2, but gets 0.5. A width that
        // is not finite counts as 0 and gets 0.5 too.
        double reach = std::max(0.5, finiteOr(stroke_->style.lineWidth, 0) / 2);
        if (strokePath().distanceTo(point) <= reach) return this;
    }
    return nullptr;
}

std::optional<std::uint64_t> ShapeNode::drawSignature() const {
    Shape drawn = shown();
    const Environment& env = environment();
    detail::DrawSignature signature;
    signature.add(static_cast<int>(drawn.kind())).add(drawn.cornerRadius()).add(static_cast<int>(drawn.cornerStyle())).add(drawn.insetAmount());
    signature.add(drawn.customIdentity());
    signature.add(drawn.trimFrom()).add(drawn.trimTo()).add(static_cast<int>(env.colorScheme));
    // Uses fill() rather than the stored paint, so a shape that falls back to the foreground
    // changes its signature when the foreground changes. A paint that cannot be added leaves the
    // node without a signature.
    if (auto f = fill()) {
        if (!signature.add(*f, env.colorScheme)) return std::nullopt;
    }
    if (stroke_) {
        if (!signature.add(stroke_->paint, env.colorScheme)) return std::nullopt;
        signature.add(stroke_->style).add(stroke_->inside);
    }
    return signature.value();
}

Rect ShapeNode::drawExtent() const {
    // A stroke is centred on the outline: half its width lies outside, more at caps and mitred
    // corners, and its antialiased edge a little beyond. A fill stays inside the frame.
    double reach = stroke_ && !stroke_->inside ? stroke_->style.lineWidth : 0;
    return frame().insetBy(-reach, -reach);
}

} // namespace orvane::platform::ui
