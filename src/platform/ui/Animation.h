#pragma once

#include "platform/ui/Geometry.h"

#include <functional>
#include <optional>
#include <vector>

namespace orvane::platform::ui {

enum class AnimationCurve { linear, easeIn, easeOut, easeInOut, spring };

// How a change moves from the old value to the new one, timed by the environment's clock. Under
// reduce motion every change lands at once.
struct Animation {
    AnimationCurve curve = AnimationCurve::easeInOut;
    double duration = 0.35;  // seconds
    double delay = 0;

    static Animation linear(double duration = 0.35) { return {AnimationCurve::linear, duration}; }
    static Animation easeIn(double duration = 0.35) { return {AnimationCurve::easeIn, duration}; }
    static Animation easeOut(double duration = 0.35) { return {AnimationCurve::easeOut, duration}; }
    static Animation easeInOut(double duration = 0.35) { return {AnimationCurve::easeInOut, duration}; }
    // A critically damped spring that settles within `duration`.
    static Animation spring(double duration = 0.5) { return {AnimationCurve::spring, duration}; }
    static Animation standard() { return easeInOut(0.35); }
    Animation delayed(double seconds) const;

    // The eased fraction (0…1) of the way done after `elapsed` seconds (delay included).
    double progress(double elapsed) const;
    bool isFinished(double elapsed) const;
    bool operator==(const Animation&) const = default;
};

// Runs `changes` (state writes) so that the views they affect animate with `animation`; none
// makes the changes land at once even inside an animated subtree.
void withAnimation(std::optional<Animation> animation, const std::function<void()>& changes);
inline void withAnimation(const std::function<void()>& changes) { withAnimation(Animation::standard(), changes); }

// The animation of the state writes being made now (inside `withAnimation`), if any.
std::optional<Animation> currentAnimation();

// How a view enters and leaves the tree when that happens under an animation. Effects combine;
// an asymmetric transition uses one list for insertion and another for removal.
class Transition {
public:
    struct Effect {
        enum class Kind { opacity, scale, offset, move } kind;
        double scale = 1;     // scale: the size it grows from / shrinks to
        Point offset{};       // offset: where it comes from / goes to
        Edges edge = Edges::leading;  // move: the edge it slides in from / out to
        bool operator==(const Effect&) const = default;
    };

    Transition() = default;  // identity: appears and vanishes at once
    static Transition opacity();
    static Transition scale(double from = 0);
    static Transition offset(double x, double y);
    // Slides in from (and out to) an edge of its own frame.
    static Transition move(Edges edge);
    static Transition asymmetric(const Transition& insertion, const Transition& removal);
    Transition combined(const Transition& other) const;

    const std::vector<Effect>& insertion() const { return insertion_; }
    const std::vector<Effect>& removal() const { return removal_; }
    bool isIdentity() const { return insertion_.empty() && removal_.empty(); }
    bool operator==(const Transition&) const = default;

private:
    std::vector<Effect> insertion_;
    std::vector<Effect> removal_;
};

} // namespace orvane::platform::ui
