/*
 * Builds actions as trees of shared specs and plays them on a node. The factories only describe
 * the work; a runner copies the shape of the tree, one runner for each part, and keeps the
 * progress of one play. `advanceTo` takes the time since the action began, not since the last
 * call, and is called until it returns true. Groups and sequences turn that time into the time of
 * their parts.
 */
#include "platform/scene/Action.h"

#include "platform/scene/ActionRunner.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::platform::scene {

namespace {

// A duration that is not finite counts as 0, so such an action ends on its first step.
double sanitizedDuration(double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

std::shared_ptr<ActionSpec> leaf(ActionSpec::Kind kind, double duration, double x = 0, double y = 0) {
    auto spec = std::make_shared<ActionSpec>();
    spec->kind = kind;
    spec->duration = sanitizedDuration(duration);
    spec->x = x;
    spec->y = y;
    spec->animates = kind == ActionSpec::Kind::fadeAlphaTo || kind == ActionSpec::Kind::scaleTo ||
                     kind == ActionSpec::Kind::moveBy;
    return spec;
}

constexpr double forever = std::numeric_limits<double>::infinity();

} // namespace

double applyTiming(TimingMode mode, double fraction) {
    // NaN is caught first because `clamp` would let it through.
    double p = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    // At 0.25 the modes give 0.25, 0.0625, 0.4375 and 0.15625, in this order; all of them map 0 to
    // 0 and 1 to 1.
    switch (mode) {
    case TimingMode::linear: return p;
    case TimingMode::easeIn: return p * p;
    case TimingMode::easeOut: return 1 - (1 - p) * (1 - p);
    case TimingMode::easeInEaseOut: return p * p * (3 - 2 * p);
    }
    return p;
}

Action Action::wait(double duration) { return Action(leaf(ActionSpec::Kind::wait, duration)); }

Action Action::fadeAlphaTo(double alpha, double duration) {
    return Action(leaf(ActionSpec::Kind::fadeAlphaTo, duration, alpha));
}

Action Action::scaleTo(double scale, double duration) { return Action(leaf(ActionSpec::Kind::scaleTo, duration, scale)); }

Action Action::moveBy(double dx, double dy, double duration) {
    return Action(leaf(ActionSpec::Kind::moveBy, duration, dx, dy));
}

Action Action::group(std::vector<Action> actions) {
    auto spec = std::make_shared<ActionSpec>();
    spec->kind = ActionSpec::Kind::group;
    for (const Action& a : actions) {
        spec->duration = std::max(spec->duration, a.duration());
        spec->animates = spec->animates || a.animates();
        spec->children.push_back(a.spec_);
    }
    return Action(spec);
}

Action Action::sequence(std::vector<Action> actions) {
    auto spec = std::make_shared<ActionSpec>();
    spec->kind = ActionSpec::Kind::sequence;
    for (const Action& a : actions) {
        spec->duration += a.duration();
        spec->animates = spec->animates || a.animates();
        spec->children.push_back(a.spec_);
    }
    return Action(spec);
}

Action Action::run(std::function<void()> block) {
    auto spec = leaf(ActionSpec::Kind::block, 0);
    spec->block = std::move(block);
    return Action(spec);
}

Action Action::removeFromParent() { return Action(leaf(ActionSpec::Kind::removeFromParent, 0)); }

Action Action::withTiming(TimingMode mode) const {
    // A copy, so the action it was called on keeps its own timing; the children are shared between
    // both.
    auto spec = std::make_shared<ActionSpec>(*spec_);
    spec->timing = mode;
    return Action(spec);
}

double Action::duration() const { return spec_->duration; }
bool Action::animates() const { return spec_->animates; }

ActionRunner::ActionRunner(std::shared_ptr<const ActionSpec> spec) : spec_(std::move(spec)) {
    for (const auto& child : spec_->children) children_.emplace_back(child);
}

bool ActionRunner::advanceTo(Node& node, double time) {
    // Further calls after the end change nothing on the node.
    if (finished_) return true;
    const ActionSpec& s = *spec_;
    const double d = s.duration;
    const bool done = time >= d;
    // The timing mode bends the time the action (or its parts) sees.
    double local = time;
    // A sequence of 4 seconds with easeIn, at time 2, sees 4 * 0.25 = 1 second, so its parts run
    // slowly at first.
    if (d > 0) local = done ? d : d * applyTiming(s.timing, time / d);
    const double fraction = d > 0 ? local / d : 1;

    switch (s.kind) {
    case ActionSpec::Kind::wait:
        break;
    case ActionSpec::Kind::fadeAlphaTo:
        // Read on the first step rather than at construction, so a fade later in a sequence starts
        // from the alpha the earlier parts left.
        if (!started_) fromX_ = node.alpha();
        node.setAlpha(done ? s.x : fromX_ + (s.x - fromX_) * fraction);
        break;
    case ActionSpec::Kind::scaleTo:
        if (!started_) {
            fromX_ = node.xScale();
            fromY_ = node.yScale();
        }
        node.setXScale(done ? s.x : fromX_ + (s.x - fromX_) * fraction);
        node.setYScale(done ? s.x : fromY_ + (s.x - fromY_) * fraction);
        break;
    case ActionSpec::Kind::moveBy: {
        // Moves add up, so a node may run other moves at the same time.
        double p = done ? 1 : fraction;
        // Only the part not yet applied is added: a move by 100 at fractions 0.25 and then 0.6
        // adds 25 and then 35.
        double step = p - applied_;
        applied_ = p;
        if (step != 0) node.setPosition(node.position() + Point{s.x * step, s.y * step});
        break;
    }
    case ActionSpec::Kind::block:
        if (!started_ && s.block) {
            // Set before the call, so a block that steps this runner again does not run twice.
            started_ = true;
            s.block();
        }
        break;
    case ActionSpec::Kind::removeFromParent:
        if (!started_) {
            started_ = true;
            node.removeFromParent();
        }
        break;
    case ActionSpec::Kind::sequence:
        // One step can finish several parts, and the time left over goes to the next: with parts
        // of 1 and 2 seconds, 1.5 ends the first and brings the second to 0.5. An unfinished part
        // stops the loop and is resumed on the next call.
        while (current_ < children_.size()) {
            // Once the whole sequence is due, every part is brought to its end, whatever rounding
            // the sum of the durations suffered.
            double childTime = done ? forever : local - currentStart_;
            ActionRunner& child = children_[current_];
            if (!child.advanceTo(node, childTime)) break;
            currentStart_ += child.spec_->duration;
            ++current_;
        }
        started_ = true;
        finished_ = current_ == children_.size();
        return finished_;
    case ActionSpec::Kind::group: {
        bool all = true;
        // Every part is stepped even after one turns out unfinished, since they run side by side.
        for (ActionRunner& child : children_)
            if (!child.advanceTo(node, done ? forever : local)) all = false;
        started_ = true;
        finished_ = all;
        return finished_;
    }
    }
    started_ = true;
    finished_ = done;
    return finished_;
}

} // namespace orvane::platform::scene
