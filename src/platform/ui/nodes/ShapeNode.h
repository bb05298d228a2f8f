#pragma once

#include "platform/ui/Node.h"
#include "platform/ui/Shape.h"
#include "platform/ui/detail/AnimatedValue.h"

#include <optional>

namespace orvane::platform::ui {

// A shape filled and/or stroked in its frame. Takes the whole proposed size (10 × 10 when
// asked for its ideal size). Takes hits where it paints anything, even nearly transparent.
class ShapeNode final : public NodeBase<ShapeNode> {
public:
    struct Stroke {
        Paint paint;
        StrokeStyle style;
        bool inside = false;
    };

    ShapeNode(Shape shape, std::optional<Paint> fill, std::optional<Stroke> stroke);
    NodeKind kind() const override { return NodeKind::shape; }
    const char* kindName() const override { return "Shape"; }

    const Shape& shape() const { return shape_; }
    // The fill as drawn: the given one, or the foreground for a shape neither filled nor stroked.
    std::optional<Paint> fill() const;
    const std::optional<Stroke>& stroke() const { return stroke_; }
    Path fillPath() const;
    Path strokePath() const;

    void draw(DrawContext& context) const override;
    std::optional<std::uint64_t> drawSignature() const override;
    Rect drawExtent() const override;
    Node* hitTest(Point point) override;

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override;

private:
    // The shape as drawn now (its trim animates).
    Shape shown() const;
    Shape shape_;
    detail::AnimatedValue trim_;
    std::optional<Paint> fill_;
    std::optional<Stroke> stroke_;
};

} // namespace orvane::platform::ui
