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
    explicit AnimatedValue(Animator::Values target, std::size_t count = 1) : target_(target), count_(count) {}

    void setTarget(Animator::Values target) { target_ = target; }
    const Animator::Values& target() const { return target_; }
    // Registers the target for the node `identity`, property `slot`.
    void bind(ResolveContext& context, std::uint64_t identity, std::uint64_t slot);
    Animator::Values value() const;
    double first() const { return value()[0]; }

private:
    Animator::Values target_{};
    std::size_t count_ = 1;
    const GraphState* graph_ = nullptr;
    std::uint64_t key_ = 0;
};

} // namespace orvane::platform::ui::detail
