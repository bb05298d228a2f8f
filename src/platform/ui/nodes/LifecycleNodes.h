#pragma once

#include "platform/ui/Animation.h"
#include "platform/ui/ChangeValue.h"
#include "platform/ui/Node.h"
#include "platform/ui/TaskToken.h"
#include "platform/ui/detail/AnimatedValue.h"

#include <functional>
#include <optional>

namespace orvane::platform::ui {

// `.onAppear` / `.onDisappear`.
class LifecycleNode final : public NodeBase<LifecycleNode, ModifierNode> {
public:
    LifecycleNode(NodePtr child, std::function<void()> onAppear, std::function<void()> onDisappear)
        : NodeBase(std::move(child)), onAppear_(std::move(onAppear)), onDisappear_(std::move(onDisappear)) {}
    const char* kindName() const override { return "Lifecycle"; }
    // Nothing with an appear action is still nothing to the stack around it (no spacing).
    bool isEmpty() const override { return child().isEmpty(); }

protected:
    void resolveContent(ResolveContext& context) override;

private:
    std::function<void()> onAppear_, onDisappear_;
};

// `.onChange`.
class ChangeNode final : public NodeBase<ChangeNode, ModifierNode> {
public:
    ChangeNode(NodePtr child, ChangeValue value, std::function<void(const void*, const void*)> action)
        : NodeBase(std::move(child)), value_(std::move(value)), action_(std::move(action)) {}
    const char* kindName() const override { return "OnChange"; }
    bool isEmpty() const override { return child().isEmpty(); }

protected:
    void resolveContent(ResolveContext& context) override;

private:
    ChangeValue value_;
    std::function<void(const void*, const void*)> action_;
};

// `.task`.
class TaskNode final : public NodeBase<TaskNode, ModifierNode> {
public:
    TaskNode(NodePtr child, std::optional<ChangeValue> id, std::function<void(TaskToken)> work)
        : NodeBase(std::move(child)), id_(std::move(id)), work_(std::move(work)) {}
    const char* kindName() const override { return "Task"; }

protected:
    void resolveContent(ResolveContext& context) override;

private:
    std::optional<ChangeValue> id_;
    std::function<void(TaskToken)> work_;
};

// `.animation(animation, value)`: the subtree's changes animate in builds where `value` changed.
class AnimationNode final : public NodeBase<AnimationNode, ModifierNode> {
public:
    AnimationNode(NodePtr child, std::optional<Animation> animation, ChangeValue value)
        : NodeBase(std::move(child)), animation_(animation), value_(std::move(value)) {}
    const char* kindName() const override { return "Animation"; }

protected:
    void resolveContent(ResolveContext& context) override;

private:
    std::optional<Animation> animation_;
    ChangeValue value_;
};

// `.transition`: plays the insertion when the view joins the tree under an animation; the graph
// keeps drawing it through `drawRemoval` after it left under one.
class TransitionNode final : public NodeBase<TransitionNode, ModifierNode> {
public:
    TransitionNode(NodePtr child, Transition transition) : NodeBase(std::move(child)), transition_(std::move(transition)) {}
    const char* kindName() const override { return "Transition"; }
    void draw(DrawContext& context) const override;
    // Draws the view `amount` (0…1) of the way out.
    void drawRemoval(DrawContext& context, double amount) const;

protected:
    void resolveContent(ResolveContext& context) override;

private:
    void drawWith(DrawContext& context, const std::vector<Transition::Effect>& effects, double amount) const;
    Transition transition_;
    detail::AnimatedValue presence_;
};

} // namespace orvane::platform::ui
