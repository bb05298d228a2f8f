#pragma once

// Running actions; internal to the scene layer.

#include "platform/scene/Action.h"
#include "platform/scene/Point.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::platform::scene {

class Node;

struct ActionSpec {
    enum class Kind { wait, fadeAlphaTo, scaleTo, moveBy, group, sequence, block, removeFromParent };
    Kind kind = Kind::wait;
    double duration = 0;
    double x = 0, y = 0; // target alpha (x), target scale (x), move delta (x, y)
    std::vector<std::shared_ptr<const ActionSpec>> children;
    std::function<void()> block;
    TimingMode timing = TimingMode::linear;
    bool animates = false;
};

// One action in progress, evaluated at absolute times since it started, so that a rebuilt or
// paused timeline lands on the same values as an uninterrupted one.
class ActionRunner {
public:
    explicit ActionRunner(std::shared_ptr<const ActionSpec> spec);
    // Brings the action to `time` seconds after its start; true once it has finished.
    bool advanceTo(Node& node, double time);

private:
    std::shared_ptr<const ActionSpec> spec_;
    bool started_ = false;
    bool finished_ = false;
    double fromX_ = 0, fromY_ = 0;
    double applied_ = 0; // moveBy: the fraction already added
    std::vector<ActionRunner> children_;
    size_t current_ = 0;        // sequence: the part running
    double currentStart_ = 0;   // sequence: when it started
};

// An action run on a node, with its key ("" for none) and the time it has run.
struct RunningAction {
    RunningAction(std::shared_ptr<const ActionSpec> spec, std::string key)
        : runner(spec), key(std::move(key)), animates(spec->animates) {}
    ActionRunner runner;
    std::string key;
    bool animates;
    double elapsed = 0;
    bool fresh = true;     // not evaluated yet: its clock starts at the next scene update
    bool cancelled = false;
};

} // namespace orvane::platform::scene
