/*
 * Keeps one track per property key and computes its value on demand from the track's start time,
 * so nothing is stepped from frame to frame. New targets and explicit starts write tracks;
 * sampling and the queries about movement only read them. A shared upper time bound lets those
 * queries skip the scan once every track has ended.
 */
#include "platform/ui/detail/Animator.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui::detail {

Animator::Values Animator::valueAt(const Track& t, double time) {
    if (!t.animation || t.animation->isFinished(time - t.start)) return t.to;
    double p = t.animation->progress(time - t.start);
    // Starting from the target fills the slots past the count, which are not interpolated. Moving
    // from 10 to 20 at progress 0.25 gives 12.5.
    Values v = t.to;
    for (std::size_t i = 0; i < t.count; ++i) v[i] = t.from[i] + (t.to[i] - t.from[i]) * p;
    return v;
}

void Animator::target(std::uint64_t key, const Values& target, std::size_t count, const std::optional<Animation>& animation, double now,
                      std::uint64_t pass, std::uint64_t scope, std::uint64_t drawnBy) {
    count = std::min(count, maxValues);
    auto [it, inserted] = tracks_.try_emplace(key);
    Track& t = it->second;
    t.touched = pass;
    t.scope = scope;
    t.drawnBy = drawnBy;
    bool same = !inserted && t.count == count;
    // Two NaN targets count as equal here; otherwise such a property would look changed at every
    // build.
    for (std::size_t i = 0; same && i < count; ++i) same = t.to[i] == target[i] || (std::isnan(t.to[i]) && std::isnan(target[i]));
    // An unchanged target leaves the running animation and its start alone, so rebuilding midway
    // does not restart it.
    if (same) return;
    // Must be read before the track is overwritten: a value at 40 on its way from 0 to 100 turns
    // back from 40, without a jump.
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
    notePlaying(t);
}

void Animator::notePlaying(const Track& track) {
    const Animation& a = *track.animation;
    // A start of 2 with duration 0.3 and delay 0.1 gives a bound just past 2.4. The bound only
    // grows, so a replaced longer animation merely costs some extra scans.
    double length = (std::isfinite(a.duration) ? std::max(0.0, a.duration) : 0) + (std::isfinite(a.delay) ? std::max(0.0, a.delay) : 0);
    // A hair beyond the end: past it, no rounding can leave the track unfinished.
    runningUntil_ = std::max(runningUntil_, track.start + length + 1e-6);
}

void Animator::start(std::uint64_t key, const Values& from, const Values& to, std::size_t count, const Animation& animation, double now,
                     std::uint64_t pass, std::uint64_t scope) {
    // Unlike a new target, this replaces the track without comparing, so calling it again restarts
    // the movement.
    Track& t = tracks_[key];
    t.touched = pass;
    t.scope = scope;
    t.drawnBy = 0;
    t.count = std::min(count, maxValues);
    t.from = from;
    t.to = to;
    t.start = now;
    t.animation = animation;
    notePlaying(t);
}

Animator::Values Animator::sample(std::uint64_t key, double time, const Values& fallback) const {
    auto it = tracks_.find(key);
    return it == tracks_.end() ? fallback : valueAt(it->second, time);
}

bool Animator::isRunning(double time) const {
    // Removals are not part of the time bound, so they must be empty too before the scan can be
    // skipped.
    if (time >= runningUntil_ && removals_.empty()) return false;
    for (auto& [key, t] : tracks_)
        if (runs(t, time)) return true;
    for (auto& r : removals_)
        if (!r.animation.isFinished(time - r.start)) return true;
    return false;
}

bool Animator::movesGeometry(double time) const {
    if (time >= runningUntil_ && removals_.empty()) return false;
    for (auto& [key, t] : tracks_)
        if (!t.drawnBy && runs(t, time)) return true;
    // A removal still playing counts as geometry, whatever it draws.
    for (auto& r : removals_)
        if (!r.animation.isFinished(time - r.start)) return true;
    return false;
}

std::vector<std::uint64_t> Animator::movingDrawings(double time) const {
    std::vector<std::uint64_t> nodes;
    if (time >= runningUntil_) return nodes;
    for (auto& [key, t] : tracks_)
        if (t.drawnBy && runs(t, time)) nodes.push_back(t.drawnBy);
    return nodes;
}

void Animator::endBuild(const std::function<bool(std::uint64_t, std::uint64_t)>& survives, double now) {
    std::erase_if(tracks_, [&](const auto& entry) { return !survives(entry.second.touched, entry.second.scope); });
    std::erase_if(removals_, [&](const Removal& r) { return r.animation.isFinished(now - r.start); });
}

} // namespace orvane::platform::ui::detail
