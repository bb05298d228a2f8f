#pragma once

#include "platform/ui/detail/Animator.h"

#include <cstdint>

namespace orvane::platform::ui {
class ResolveContext;
}

namespace orvane::platform::ui::detail {

class GraphState;

// A numeric property of a node that follows its target under the animation of the build that
// changed it (none under reduce motion). Bound again on every resolve; read at the frame time.
class AnimatedValue {
public:
    AnimatedValue() = default;
    // What the value changes of its node: its drawing only (how much of a stroke shows), or maybe
    // where and how large things are.
    enum class Changes { geometry, drawing };
    explicit AnimatedValue(Animator::Values target, std::size_t count = 1, Changes changes = Changes::geometry)
        : target_(target), count_(count), changes_(changes) {}

    void setTarget(Animator::Values target) { target_ = target; }
    const Animator::Values& target() const { return target_; }
    // Registers the target for the node `identity`, property `slot`.
    void bind(ResolveContext& context, std::uint64_t identity, std::uint64_t slot);
    Animator::Values value() const;
    double first() const { return value()[0]; }

private:
    Animator::Values target_{};
    std::size_t count_ = 1;
    Changes changes_ = Changes::geometry;
    const GraphState* graph_ = nullptr;
    std::uint64_t key_ = 0;
};

} // namespace orvane::platform::ui::detail
