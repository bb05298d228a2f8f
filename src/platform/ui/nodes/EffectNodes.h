#pragma once

#include "platform/ui/Node.h"
#include "platform/ui/Shape.h"
#include "platform/ui/detail/AnimatedValue.h"

#include <memory>
#include <optional>

namespace orvane::platform::ui {

// Offset, rotation and scale at draw time; layout is untouched. Hits follow what is drawn.
class TransformNode final : public NodeBase<TransformNode, ModifierNode> {
public:
    TransformNode(NodePtr child, double dx, double dy, Angle angle, double scale, UnitPoint anchor);
    const char* kindName() const override { return "Transform"; }
    // Where a point of the child's space is drawn, and back.
    Point map(Point p) const;
    Point unmap(Point p) const;
    // The bounding box of a rectangle after the transform.
    Rect mapRect(const Rect& r) const;
    void draw(DrawContext& context) const override;
    std::optional<std::uint64_t> drawSignature() const override;
    bool drawsSubtree() const override { return true; }
    Rect mapSubtreeRect(const Rect& r) const override { return mapRect(r); }
    Node* hitTest(Point point) override;

protected:
    void resolveContent(ResolveContext& context) override;

private:
    struct Parts {
        double dx, dy, radians, scale;
    };
    // The offset, rotation and scale as shown now (they animate).
    Parts parts() const;
    detail::AnimatedValue animated_;
    UnitPoint anchor_;
};

// Group opacity: the subtree is drawn, then faded as one. At 0 it takes no hits.
class OpacityNode final : public NodeBase<OpacityNode, ModifierNode> {
public:
    OpacityNode(NodePtr child, double opacity);
    const char* kindName() const override { return "Opacity"; }
    // As shown now (it animates).
    double opacity() const;
    void draw(DrawContext& context) const override;
    std::optional<std::uint64_t> drawSignature() const override;
    bool drawsSubtree() const override { return true; }
    bool hidesSubtree() const override { return opacity() <= 0; }
    Node* hitTest(Point point) override;

protected:
    void resolveContent(ResolveContext& context) override;

private:
    detail::AnimatedValue animated_;
};

// Draws and takes hits only inside a shape (the frame when none is given).
class ClipNode final : public NodeBase<ClipNode, ModifierNode> {
public:
    ClipNode(NodePtr child, std::optional<Shape> shape) : NodeBase(std::move(child)), shape_(std::move(shape)) {}
    const char* kindName() const override { return "Clip"; }
    void draw(DrawContext& context) const override;
    std::optional<std::uint64_t> drawSignature() const override;
    bool drawsSubtree() const override { return true; }
    Node* hitTest(Point point) override;

private:
    Path clipPath() const;
    std::optional<Shape> shape_;
};

class ShadowNode final : public NodeBase<ShadowNode, ModifierNode> {
public:
    ShadowNode(NodePtr child, Color color, double radius, double x, double y);
    const char* kindName() const override { return "Shadow"; }
    const Color& color() const { return color_; }
    double radius() const { return radius_; }
    void draw(DrawContext& context) const override;
    std::optional<std::uint64_t> drawSignature() const override;
    bool drawsSubtree() const override { return true; }
    Rect mapSubtreeRect(const Rect& r) const override;

protected:
    // A shadow built again in the same place (its view's body ran again for a change elsewhere,
    // as a hover does) takes the blur kept there: each use checks that it still fits.
    void takeOver(const Node& previous) override;

private:
    struct KeptBlur;
    // Whether the clip shows the kept shadow only, unchanged: none of the shape, which is as it
    // was when its blur was kept.
    bool showsOnlyKeptShadow(DrawContext& context, double sigma, double margin) const;
    Color color_;
    double radius_, x_, y_;
    // The blurred alpha of the last drawing and the alpha it came from: redrawing the same
    // shadow (the pet's eyes following the pointer redraw the views beneath them many times a
    // second) takes it from here instead of blurring again.
    mutable std::shared_ptr<const KeptBlur> kept_;
};

class BlurNode final : public NodeBase<BlurNode, ModifierNode> {
public:
    BlurNode(NodePtr child, double radius);
    const char* kindName() const override { return "Blur"; }
    void draw(DrawContext& context) const override;
    std::optional<std::uint64_t> drawSignature() const override;
    bool drawsSubtree() const override { return true; }
    Rect mapSubtreeRect(const Rect& r) const override;

private:
    double radius_;
};

// Keeps its place; draws nothing and takes no hits.
class HiddenNode final : public NodeBase<HiddenNode, ModifierNode> {
public:
    using NodeBase::NodeBase;
    const char* kindName() const override { return "Hidden"; }
    void draw(DrawContext&) const override {}
    std::optional<std::uint64_t> drawSignature() const override { return 1; }
    bool drawsSubtree() const override { return true; }
    Node* hitTest(Point) override { return nullptr; }
};

// Present whether hits are on or off, so that switching them keeps the views below (and their
// state) where they are.
class HitTestingNode final : public NodeBase<HitTestingNode, ModifierNode> {
public:
    HitTestingNode(NodePtr child, bool enabled) : NodeBase(std::move(child)), enabled_(enabled) {}
    const char* kindName() const override { return enabled_ ? "AllowsHitTesting(true)" : "AllowsHitTesting(false)"; }
    Node* hitTest(Point point) override { return enabled_ ? ModifierNode::hitTest(point) : nullptr; }

private:
    bool enabled_;
};

// Hits inside the shape land on the deepest child hit there, else on this node; hits outside
// it land nowhere.
class ContentShapeNode final : public NodeBase<ContentShapeNode, ModifierNode> {
public:
    ContentShapeNode(NodePtr child, Shape shape) : NodeBase(std::move(child)), shape_(std::move(shape)) {}
    const char* kindName() const override { return "ContentShape"; }
    Node* hitTest(Point point) override;

private:
    Shape shape_;
};

} // namespace orvane::platform::ui
