#include "platform/ui/nodes/ShapeNode.h"

#include "platform/ui/DrawContext.h"

#include <cmath>

namespace orvane::platform::ui {

ShapeNode::ShapeNode(Shape shape, std::optional<Paint> fill, std::optional<Stroke> stroke)
    : shape_(std::move(shape)), fill_(std::move(fill)), stroke_(std::move(stroke)) {}

std::optional<Paint> ShapeNode::fill() const {
    if (fill_) return fill_;
    if (!stroke_) return environment().foreground;
    return std::nullopt;
}

Size ShapeNode::measure(ProposedSize p) { return p.replacingUnspecified({10, 10}); }

Path ShapeNode::fillPath() const { return shape_.path(frame()); }

Path ShapeNode::strokePath() const {
    if (!stroke_) return {};
    double half = stroke_->inside ? finiteOr(stroke_->style.lineWidth, 0) / 2 : 0;
    return shape_.inset(half).path(frame());
}

void ShapeNode::draw(DrawContext& context) const {
    ColorScheme scheme = environment().colorScheme;
    if (auto paint = fill()) context.fill(fillPath(), *paint, scheme, frame());
    if (stroke_) context.stroke(strokePath(), stroke_->paint, stroke_->style, scheme, frame());
}

Node* ShapeNode::hitTest(Point point) {
    auto paint = fill();
    if (paint && paint->isVisible() && fillPath().contains(point)) return this;
    if (stroke_ && stroke_->paint.isVisible()) {
        double reach = std::max(0.5, finiteOr(stroke_->style.lineWidth, 0) / 2);
        if (strokePath().distanceTo(point) <= reach) return this;
    }
    return nullptr;
}

} // namespace orvane::platform::ui
