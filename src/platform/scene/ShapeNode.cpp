/*
 * Holds a path with its fill, stroke and blend settings and works out the rectangle they cover.
 * Each setter leaves early when the value is the same, and otherwise stores it and calls
 * changed(), so repeating a value announces nothing. The factories write to a node nobody else has
 * seen yet, so they skip that call.
 */
#include "platform/scene/ShapeNode.h"

#include <cmath>

namespace orvane::platform::scene {

ShapeNode::ShapeNode() : Node(NodeKind::shape) {}

std::shared_ptr<ShapeNode> ShapeNode::make(Path path) {
    auto shape = std::make_shared<ShapeNode>();
    shape->path_ = std::move(path);
    return shape;
}

std::shared_ptr<ShapeNode> ShapeNode::ellipse(Size size) {
    // A size of 40 by 20 gives a rectangle from (-20, -10) to (20, 10).
    return make(Path::ellipse(Rect(-size.width / 2, -size.height / 2, size.width, size.height)));
}

void ShapeNode::setPath(Path path) {
    if (path == path_) return;
    path_ = std::move(path);
    changed();
}

void ShapeNode::setFillColor(Color color) {
    if (color == fillColor_) return;
    fillColor_ = color;
    changed();
}

void ShapeNode::setStrokeColor(Color color) {
    if (color == strokeColor_) return;
    strokeColor_ = color;
    changed();
}

void ShapeNode::setLineWidth(double width) {
    if (width == lineWidth_) return;
    lineWidth_ = width;
    changed();
}

void ShapeNode::setLineCap(LineCap cap) {
    if (cap == lineCap_) return;
    lineCap_ = cap;
    changed();
}

void ShapeNode::setLineJoin(LineJoin join) {
    if (join == lineJoin_) return;
    lineJoin_ = join;
    changed();
}

void ShapeNode::setBlendMode(BlendMode mode) {
    if (mode == blendMode_) return;
    blendMode_ = mode;
    changed();
}

bool ShapeNode::isStroked() const { return strokeColor_.alpha > 0 && lineWidth_ > 0 && std::isfinite(lineWidth_); }

Rect ShapeNode::localBounds() const {
    Rect bounds = path_.bounds();
    if (!isStroked()) return bounds;
    // A straight line has no area but its stroke has.
    if (path_.isEmpty()) return bounds;
    // The stroke straddles the path, so a width of 4 adds 2 on each side.
    return bounds.outset(lineWidth_ / 2, lineWidth_ / 2);
}

} // namespace orvane::platform::scene
