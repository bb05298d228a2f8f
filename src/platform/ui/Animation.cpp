/*
 * Turns elapsed seconds into an eased fraction, carries the animation chosen for a batch of state
 * writes, and builds the effect lists of transitions. withAnimation fills a thread-local slot
 * while its callback runs and currentAnimation reads it, so the answer holds only on that thread
 * and inside that call. Transitions are plain values: factories fill an insertion and a removal
 * list, which asymmetric and combined copy into new ones.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui {

namespace {
// The outer optional tells whether a withAnimation call is running, the inner one whether that
// call asked for an animation or for none.
thread_local std::optional<std::optional<Animation>> activeTransaction;
}

Animation Animation::delayed(double seconds) const {
    Animation a = *this;
    a.delay = std::max(0.0, finiteOr(seconds, 0));
    return a;
}

double Animation::progress(double elapsed) const {
    // An infinite or NaN duration counts as zero, so the change lands as soon as the delay is
    // over.
    double d = std::isfinite(duration) ? std::max(0.0, duration) : 0;
    double t = finiteOr(elapsed, 0) - (std::isfinite(delay) ? std::max(0.0, delay) : 0);
    if (t <= 0) return 0;
    if (d <= 0 || t >= d) return 1;
    double x = t / d;
    switch (curve) {
    case AnimationCurve::linear: return x;
    case AnimationCurve::easeIn: return x * x * x;
    case AnimationCurve::easeOut: return 1 - std::pow(1 - x, 3);
    // Two cubic halves meet at 0.5: x = 0.25 gives 4 * 0.015625 = 0.0625, and x = 0.75 gives 1 -
    // 0.125 / 2 = 0.9375.
    case AnimationCurve::easeInOut: return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
    case AnimationCurve::spring: {
        // Critically damped: within 0.3 % of the target at the end, then snapped onto it.
        double w = 8.0 * x;
        return 1 - (1 + w) * std::exp(-w);
    }
    }
    return x;
}

bool Animation::isFinished(double elapsed) const {
    double d = std::isfinite(duration) ? std::max(0.0, duration) : 0;
    double wait = std::isfinite(delay) ? std::max(0.0, delay) : 0;
    return !(finiteOr(elapsed, 0) < d + wait);
}

void withAnimation(std::optional<Animation> animation, const std::function<void()>& changes) {
    // Put back on both ways out, so a nested call returns the outer animation even when `changes`
    // throws.
    auto saved = activeTransaction;
    activeTransaction = animation;
    try {
        if (changes) changes();
    } catch (...) {
        activeTransaction = saved;
        throw;
    }
    activeTransaction = saved;
}

std::optional<Animation> currentAnimation() { return activeTransaction ? *activeTransaction : std::nullopt; }

Transition Transition::opacity() {
    Transition t;
    t.insertion_ = t.removal_ = {Effect{Effect::Kind::opacity}};
    return t;
}

Transition Transition::scale(double from) {
    Transition t;
    Effect e{Effect::Kind::scale};
    e.scale = std::max(0.0, finiteOr(from, 0));
    t.insertion_ = t.removal_ = {e};
    return t;
}

Transition Transition::offset(double x, double y) {
    Transition t;
    Effect e{Effect::Kind::offset};
    e.offset = {finiteOr(x, 0), finiteOr(y, 0)};
    t.insertion_ = t.removal_ = {e};
    return t;
}

Transition Transition::move(Edges edge) {
    Transition t;
    Effect e{Effect::Kind::move};
    e.edge = edge;
    t.insertion_ = t.removal_ = {e};
    return t;
}

Transition Transition::asymmetric(const Transition& insertion, const Transition& removal) {
    Transition t;
    t.insertion_ = insertion.insertion_;
    t.removal_ = removal.removal_;
    return t;
}

Transition Transition::combined(const Transition& other) const {
    Transition t = *this;
    t.insertion_.insert(t.insertion_.end(), other.insertion_.begin(), other.insertion_.end());
    t.removal_.insert(t.removal_.end(), other.removal_.begin(), other.removal_.end());
    return t;
}

} // namespace orvane::platform::ui
