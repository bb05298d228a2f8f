#pragma once

#include "platform/ui/Node.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>

namespace orvane::platform::ui {

// Nothing: no size, no spacing, no drawing.
class EmptyNode final : public NodeBase<EmptyNode> {
public:
    NodeKind kind() const override { return NodeKind::empty; }
    const char* kindName() const override { return "Empty"; }
    bool isEmpty() const override { return true; }

protected:
    Size measure(ProposedSize) override { return {}; }
};

// A view of the program: its body is called while the tree is resolved, with the state kept for
// its identity (position and explicit ids above, plus its type).
class ComponentNode final : public NodeBase<ComponentNode> {
public:
    ComponentNode(std::size_t type, const char* name, std::function<View(Context&)> body);
    NodeKind kind() const override { return NodeKind::component; }
    const char* kindName() const override { return name_; }

    bool isEmpty() const override { return children_.empty() || children_.front()->isEmpty(); }
    bool isSpacer() const override { return !children_.empty() && children_.front()->isSpacer(); }
    double effectiveLayoutPriority() const override;
    std::optional<double> explicitGuide(VerticalAlignment a, Size s) override;
    std::optional<double> explicitGuide(HorizontalAlignment a, Size s) override;
    // The identity its state and what it made are kept under (its place joined with its type).
    std::uint64_t recordIdentity() const { return recordIdentity_; }

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;
    bool answersAsBefore() override;

private:
    // How a stack sees a content: whether it takes a place, whether it stretches, its priority.
    struct Traits {
        bool empty = false;
        bool spacer = false;
        double priority = 0;
        bool operator==(const Traits&) const = default;
    };
    static Traits traitsOf(const Node& content) { return {content.isEmpty(), content.isSpacer(), content.effectiveLayoutPriority()}; }

    std::size_t type_;
    // The build in which its body last ran, and how the content it replaced then was seen.
    std::uint64_t bodyRanIn_ = 0;
    std::optional<Traits> replacedTraits_;
    std::uint64_t recordIdentity_ = 0;
    const char* name_;
    // Shared by the copies of the node, so a later build can tell that it meets the same view.
    std::shared_ptr<const std::function<View(Context&)>> body_;
};

// Flexible space along the axis of the stack it is in (both axes elsewhere).
class SpacerNode final : public NodeBase<SpacerNode> {
public:
    explicit SpacerNode(std::optional<double> minLength) : minLength_(minLength) {}
    NodeKind kind() const override { return NodeKind::spacer; }
    const char* kindName() const override { return "Spacer"; }
    bool isSpacer() const override { return true; }
    double minLength() const { return minLength_.value_or(8); }

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override;

private:
    std::optional<double> minLength_;
    std::optional<Axis> axis_;
};

// A one-point line across the stack it is in.
class DividerNode final : public NodeBase<DividerNode> {
public:
    NodeKind kind() const override { return NodeKind::divider; }
    const char* kindName() const override { return "Divider"; }
    void draw(DrawContext& context) const override;
    std::optional<std::uint64_t> drawSignature() const override;

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override;

private:
    std::optional<Axis> axis_;
};

// The top of a graph's tree: centres the root view in the space it is given.
class RootNode final : public NodeBase<RootNode, ModifierNode> {
public:
    using NodeBase::NodeBase;
    const char* kindName() const override { return "Root"; }

protected:
    void placeContent(const Rect& frame, ProposedSize proposal) override;
};

} // namespace orvane::platform::ui
