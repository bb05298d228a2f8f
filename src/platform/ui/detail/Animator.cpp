#include "platform/ui/detail/Animator.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui::detail {

Animator::Values Animator::valueAt(const Track& t, double time) {
    if (!t.animation || t.animation->isFinished(time - t.start)) return t.to;
    double p = t.animation->progress(time - t.start);
    Values v = t.to;
    for (std::size_t i = 0; i < t.count; ++i) v[i] = t.from[i] + (t.to[i] - t.from[i]) * p;
    return v;
}

void Animator::target(std::uint64_t key, const Values& target, std::size_t count, const std::optional<Animation>& animation, double now,
                      std::uint64_t pass, std::uint64_t scope) {
    count = std::min(count, maxValues);
    auto [it, inserted] = tracks_.try_emplace(key);
    Track& t = it->second;
    t.touched = pass;
    t.scope = scope;
    bool same = !inserted && t.count == count;
    for (std::size_t i = 0; same && i < count; ++i) same = t.to[i] == target[i] || (std::isnan(t.to[i]) && std::isnan(target[i]));
    if (same) return;
    Values current = inserted ? target : valueAt(t, now);
    t.count = count;
    t.to = target;
    bool finite = true;
    for (std::size_t i = 0; i < count; ++i) finite = finite && std::isfinite(current[i]) && std::isfinite(target[i]);
    // A first value, a jump without animation or a value that cannot be interpolated lands at once.
    if (inserted || !animation || !finite || animation->duration + animation->delay <= 0) {
        t.animation.reset();
        t.from = target;
        return;
    }
    t.from = current;
    t.start = now;
    t.animation = animation;
}

void Animator::start(std::uint64_t key, const Values& from, const Values& to, std::size_t count, const Animation& animation, double now,
                     std::uint64_t pass, std::uint64_t scope) {
    Track& t = tracks_[key];
    t.touched = pass;
    t.scope = scope;
    t.count = std::min(count, maxValues);
    t.from = from;
    t.to = to;
    t.start = now;
    t.animation = animation;
}

Animator::Values Animator::sample(std::uint64_t key, double time, const Values& fallback) const {
    auto it = tracks_.find(key);
    return it == tracks_.end() ? fallback : valueAt(it->second, time);
}

bool Animator::isRunning(double time) const {
    for (auto& [key, t] : tracks_)
        if (t.animation && !t.animation->isFinished(time - t.start)) return true;
    for (auto& r : removals_)
        if (!r.animation.isFinished(time - r.start)) return true;
    return false;
}

void Animator::endBuild(const std::function<bool(std::uint64_t, std::uint64_t)>& survives, double now) {
    std::erase_if(tracks_, [&](const auto& entry) { return !survives(entry.second.touched, entry.second.scope); });
    std::erase_if(removals_, [&](const Removal& r) { return r.animation.isFinished(now - r.start); });
}

} // namespace orvane::platform::ui::detail
