#pragma once

#include "platform/ui/Animation.h"
#include "platform/ui/Node.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvane::platform::ui::detail {

// The animated properties of one graph: each property of a node (by its identity and a slot)
// heads for the value its last build gave it, and moves there under the animation in force when
// that value changed. Values are sampled at the graph's frame time, so layout and drawing of one
// frame agree.
class Animator {
public:
    static constexpr std::size_t maxValues = 4;
    using Values = std::array<double, maxValues>;

    // The property `key` heads for `target` (its first `count` values) from `now` (monotonic).
    // `scope`: the view it was made under, for the sweep at the end of the build. `drawnBy`: the
    // node whose drawing alone the property changes (how much of a stroke shows), none for a
    // property that may move or resize something.
    void target(std::uint64_t key, const Values& target, std::size_t count, const std::optional<Animation>& animation, double now,
                std::uint64_t pass, std::uint64_t scope, std::uint64_t drawnBy = 0);
    // The property `key` moves from `from` to `to` (an entering view's transition).
    void start(std::uint64_t key, const Values& from, const Values& to, std::size_t count, const Animation& animation, double now,
               std::uint64_t pass, std::uint64_t scope);
    // The value at `time`, or `fallback` for a property never targeted.
    Values sample(std::uint64_t key, double time, const Values& fallback) const;
    // Whether anything is still moving at `time`.
    bool isRunning(double time) const;
    // Whether anything that may move or resize something is still moving at `time`: otherwise
    // what moves only changes how some nodes draw, and nothing needs laying out.
    bool movesGeometry(double time) const;
    // The nodes whose drawing alone is still moving at `time`.
    std::vector<std::uint64_t> movingDrawings(double time) const;
    // Drops the properties that are no longer there (`survives(touched, scope)` false), and
    // finished removals.
    void endBuild(const std::function<bool(std::uint64_t touched, std::uint64_t scope)>& survives, double now);

    // A view with a transition left the tree under an animation: it is still drawn by the node
    // `parent` (identity) until the removal has played.
    struct Removal {
        NodePtr keepAlive;  // the tree the view was part of
        const Node* node = nullptr;
        std::uint64_t parent = 0;
        double start = 0;
        Animation animation;
    };
    void addRemoval(Removal removal) { removals_.push_back(std::move(removal)); }
    const std::vector<Removal>& removals() const { return removals_; }

private:
    struct Track {
        Values from{};
        Values to{};
        std::size_t count = 1;
        double start = 0;
        std::optional<Animation> animation;
        std::uint64_t touched = 0;
        std::uint64_t scope = 0;
        std::uint64_t drawnBy = 0;
    };
    static bool runs(const Track& track, double time) { return track.animation && !track.animation->isFinished(time - track.start); }
    static Values valueAt(const Track& track, double time);
    std::unordered_map<std::uint64_t, Track> tracks_;
    std::vector<Removal> removals_;
    // No track runs at or after this moment: a graph full of still values (every frame has one)
    // answers whether anything moves without looking at each.
    double runningUntil_ = -std::numeric_limits<double>::infinity();
    void notePlaying(const Track& track);
};

} // namespace orvane::platform::ui::detail
