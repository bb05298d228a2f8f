#pragma once

#include "platform/ui/Node.h"
#include "platform/ui/View.h"
#include "platform/ui/detail/AnimatedValue.h"

#include <functional>
#include <optional>

namespace orvane::platform::ui {

// Insets the child; negative insets let it reach past the frame.
class PaddingNode final : public NodeBase<PaddingNode, ModifierNode> {
public:
    PaddingNode(NodePtr child, EdgeInsets insets) : NodeBase(std::move(child)), insets_(insets) {}
    const char* kindName() const override { return "Padding"; }
    const EdgeInsets& insets() const { return insets_; }
    std::optional<double> explicitGuide(VerticalAlignment a, Size s) override;
    std::optional<double> explicitGuide(HorizontalAlignment a, Size s) override;

protected:
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    ProposedSize inner(ProposedSize p) const;
    Size innerSize(Size s) const;
    EdgeInsets insets_;
};

// A wrapper that offers its child an adjusted proposal and aligns it inside its own frame.
class AligningNode : public ModifierNode {
public:
    AligningNode(NodePtr child, Alignment alignment) : ModifierNode(std::move(child)), alignment_(alignment) {}
    std::optional<double> explicitGuide(VerticalAlignment a, Size s) override;
    std::optional<double> explicitGuide(HorizontalAlignment a, Size s) override;

protected:
    virtual ProposedSize childProposal(ProposedSize p) const = 0;
    void placeContent(const Rect& frame, ProposedSize proposal) override;
    // Where the child sits in a frame of `size`, at the size it chooses there.
    Rect childFrame(Size size);
    Alignment alignment_;
};

// Fixed width and/or height; the child is offered them and aligned inside.
class FrameNode final : public NodeBase<FrameNode, AligningNode> {
public:
    FrameNode(NodePtr child, std::optional<double> width, std::optional<double> height, Alignment alignment);
    const char* kindName() const override { return "Frame"; }

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override;
    ProposedSize childProposal(ProposedSize p) const override;

private:
    // The lengths as shown now (they animate).
    std::optional<double> width() const;
    std::optional<double> height() const;
    std::optional<double> width_, height_;
    detail::AnimatedValue animated_;
};

// Minimum, ideal and maximum lengths: the frame follows the proposal clamped to its bounds (a
// maximum of infinity takes all that is offered), and never gets smaller than its minimum.
class FlexibleFrameNode final : public NodeBase<FlexibleFrameNode, AligningNode> {
public:
    FlexibleFrameNode(NodePtr child, const Frame& frame);
    const char* kindName() const override { return "FlexibleFrame"; }

protected:
    Size measure(ProposedSize proposal) override;
    ProposedSize childProposal(ProposedSize p) const override;

private:
    struct Bounds {
        std::optional<double> min, ideal, max;
    };
    Bounds w_, h_;
};

// Offers the child nothing (its ideal size) on the fixed axes.
class FixedSizeNode final : public NodeBase<FixedSizeNode, ModifierNode> {
public:
    FixedSizeNode(NodePtr child, bool horizontal, bool vertical) : NodeBase(std::move(child)), h_(horizontal), v_(vertical) {}
    const char* kindName() const override { return "FixedSize"; }

protected:
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    ProposedSize childProposal(ProposedSize p) const;
    bool h_, v_;
};

// A view behind (or over) the content, offered the content's size and aligned to it.
class BackgroundNode final : public NodeBase<BackgroundNode> {
public:
    BackgroundNode(NodePtr content, NodePtr decoration, Alignment alignment, bool overlay);
    NodeKind kind() const override { return NodeKind::modifier; }
    const char* kindName() const override { return overlay_ ? "Overlay" : "Background"; }
    Node& content() const { return *children_[0]; }
    Node& decoration() const { return *children_[1]; }
    bool isOverlay() const { return overlay_; }
    double effectiveLayoutPriority() const override;
    std::optional<double> explicitGuide(VerticalAlignment a, Size s) override { return content().explicitGuide(a, s); }
    std::optional<double> explicitGuide(HorizontalAlignment a, Size s) override { return content().explicitGuide(a, s); }
    void draw(DrawContext& context) const override;
    Node* hitTest(Point point) override;

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override { return content().sizeThatFits(proposal); }
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    Alignment alignment_;
    bool overlay_;
};

class AspectRatioNode final : public NodeBase<AspectRatioNode, ModifierNode> {
public:
    AspectRatioNode(NodePtr child, std::optional<double> ratio, ContentMode mode) : NodeBase(std::move(child)), ratio_(ratio), mode_(mode) {}
    const char* kindName() const override { return "AspectRatio"; }

protected:
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    ProposedSize childProposal(ProposedSize p);
    std::optional<double> ratio_;
    ContentMode mode_;
};

class AlignmentGuideNode final : public NodeBase<AlignmentGuideNode, ModifierNode> {
public:
    using Compute = std::function<double(const ViewDimensions&)>;
    AlignmentGuideNode(NodePtr child, std::optional<HorizontalAlignment> h, std::optional<VerticalAlignment> v, Compute compute)
        : NodeBase(std::move(child)), h_(h), v_(v), compute_(std::move(compute)) {}
    const char* kindName() const override { return "AlignmentGuide"; }
    std::optional<double> explicitGuide(VerticalAlignment a, Size s) override;
    std::optional<double> explicitGuide(HorizontalAlignment a, Size s) override;

private:
    std::optional<HorizontalAlignment> h_;
    std::optional<VerticalAlignment> v_;
    Compute compute_;
};

// Changes the environment for its subtree (font, foreground, appearance, custom keys…).
class EnvironmentNode final : public NodeBase<EnvironmentNode, ModifierNode> {
public:
    EnvironmentNode(NodePtr child, std::function<void(Environment&)> change)
        : NodeBase(std::move(child)), change_(std::make_shared<const std::function<void(Environment&)>>(std::move(change))) {}
    const char* kindName() const override { return "Environment"; }

protected:
    void resolveContent(ResolveContext& context) override;

private:
    // Shared by the node's copies: the same change of the same environment gives the same one.
    std::shared_ptr<const std::function<void(Environment&)>> change_;
};

// Reports its size after layout (see `onSizeChange`).
class SizeReaderNode final : public NodeBase<SizeReaderNode, ModifierNode> {
public:
    SizeReaderNode(NodePtr child, std::function<void(Size)> action) : NodeBase(std::move(child)), action_(std::move(action)) {}
    const char* kindName() const override { return "SizeReader"; }

protected:
    void resolveContent(ResolveContext& context) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    std::function<void(Size)> action_;
    detail::GraphState* graph_ = nullptr;
    std::uint64_t scope_ = 0;
};

} // namespace orvane::platform::ui
