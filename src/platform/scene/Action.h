#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace orvane::platform::scene {

struct ActionSpec;

// How an action's progress follows its time, p being the elapsed fraction (0…1):
enum class TimingMode {
    linear,        // p
    easeIn,        // p²: starts slowly
    easeOut,       // 1 − (1 − p)²: ends slowly
    easeInEaseOut, // p²(3 − 2p): starts and ends slowly
};

// The eased fraction for a timing mode; `fraction` is clamped to 0…1 (not a number gives 0).
double applyTiming(TimingMode mode, double fraction);

// A description of a change over time, run on a node with `Node::run`. Actions are values: one
// action may run on many nodes at once. Times are seconds of the scene's clock; negative or
// non-finite durations count as 0.
class Action {
public:
    static Action wait(double duration);
    static Action fadeAlphaTo(double alpha, double duration);
    static Action fadeIn(double duration) { return fadeAlphaTo(1, duration); }
    static Action fadeOut(double duration) { return fadeAlphaTo(0, duration); }
    // Both x and y scale to `scale` (a mirrored node therefore stops being mirrored).
    static Action scaleTo(double scale, double duration);
    static Action moveBy(double dx, double dy, double duration);
    // All run together; the group ends when the longest ends.
    static Action group(std::vector<Action> actions);
    // One after another.
    static Action sequence(std::vector<Action> actions);
    // Calls `block` once, taking no time.
    static Action run(std::function<void()> block);
    static Action removeFromParent();

    // The same action with another timing mode; on a group or sequence it bends the time that
    // its parts see.
    Action withTiming(TimingMode mode) const;
    double duration() const;
    // Whether running it changes a node's appearance (a fade, scale or move somewhere inside).
    bool animates() const;

    const std::shared_ptr<const ActionSpec>& spec() const { return spec_; }

private:
    explicit Action(std::shared_ptr<const ActionSpec> spec) : spec_(std::move(spec)) {}
    std::shared_ptr<const ActionSpec> spec_;
};

} // namespace orvane::platform::scene
