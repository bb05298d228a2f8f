/*
 * Picks spaced points greedily from shuffled candidates. spreadOrder deals candidates out of a
 * grid so that the greedy walk in select jumps about the island, and select repeats the walk with
 * other seeds until it has enough or runs out of attempts. orderedByArea is a separate step that
 * arranges finished picks so that the groves take turns. Seeds are summed as unsigned numbers, so
 * they wrap round instead of overflowing.
 */
#include "world/layout/ForestDensePlacement.h"

#include "world/layout/ForestSeededKey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace orvane {

namespace {

constexpr int gridSize = 8;
constexpr int bucketCount = gridSize * gridSize;
constexpr int attemptCount = 64;

// trunc(v × 8) limited to the grid. Out-of-range input is a caller's fault; it lands on an edge
// (NaN on the first) instead of being converted undefinedly.
std::int64_t gridCell(double v) {
    double scaled = std::trunc(v * gridSize);
    // Written as a negation because NaN fails every ordered comparison and must end here, before
    // the cast.
    if (!(scaled >= 0)) return 0;
    if (scaled > gridSize - 1) return gridSize - 1;
    return static_cast<std::int64_t>(scaled);
}

// Ascending by the seeded key, ties by the smaller number, with keys computed once.
template <class T, class Number> void sortBySeededKey(std::vector<T>& items, std::uint64_t seed, Number number) {
    std::vector<std::pair<std::uint64_t, T>> keyed;
    keyed.reserve(items.size());
    for (auto& item : items) keyed.emplace_back(forestSeededKey(static_cast<std::uint64_t>(number(item)), seed), item);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return number(a.second) < number(b.second);
    });
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = keyed[i].second;
}

double squaredDistance(ForestThemePoint p, ForestThemePoint e) {
    double dx = e.x - p.x;
    double dy = e.y - p.y;
    return dx * dx + dy * dy;
}

// The minimum is a squared distance, which saves the square roots; a point exactly at the limit
// still passes.
bool isClear(ForestThemePoint p, const std::vector<ForestThemePoint>& others, double minimum) {
    for (const auto& e : others)
        if (squaredDistance(p, e) < minimum) return false;
    return true;
}

// Spacing × 1000 to the nearest integer, halves away from zero; a value beyond the integers is a
// caller's fault and is held at the edge.
std::int64_t thousandths(double spacing) {
    double scaled = std::round(spacing * 1000);
    if (std::isnan(scaled)) return 0;
    // Just below 2 to the 63rd (about 9.22e18), so the cast stays in range.
    constexpr double limit = 9.0e18;
    return static_cast<std::int64_t>(std::clamp(scaled, -limit, limit));
}

} // namespace

// The point (0.4, 0.9) gives column 3 and row 7, hence bucket 59.
std::int64_t ForestDensePlacement::spreadBucket(ForestThemePoint point) {
    return gridCell(point.y) * gridSize + gridCell(point.x);
}

std::vector<ForestDensePlacement::Candidate> ForestDensePlacement::spreadOrder(const std::vector<Candidate>& candidates,
                                                                               std::int64_t seed) {
    std::array<std::vector<Candidate>, bucketCount> buckets;
    for (const auto& candidate : candidates) buckets[spreadBucket(candidate.point)].push_back(candidate);
    auto s = static_cast<std::uint64_t>(seed);
    for (auto& bucket : buckets) sortBySeededKey(bucket, s, [](const Candidate& c) { return c.id; });

    std::vector<std::int64_t> visiting(bucketCount);
    for (int b = 0; b < bucketCount; ++b) visiting[b] = b;
    // The seed is offset so that bucket b does not get the same key as the candidate with id b.
    sortBySeededKey(visiting, s + 313, [](std::int64_t b) { return b; });

    std::vector<Candidate> out;
    out.reserve(candidates.size());
    // Pass k takes the k-th candidate of each bucket that still has one: buckets holding 3, 1 and
    // 2 candidates give passes of 3, 2 and 1.
    for (std::size_t pass = 0; out.size() < candidates.size(); ++pass) {
        bool any = false;
        for (auto b : visiting) {
            if (pass < buckets[b].size()) {
                out.push_back(buckets[b][pass]);
                any = true;
            }
        }
        if (!any) break;
    }
    return out;
}

std::vector<ForestDensePlacement::Candidate>
ForestDensePlacement::select(const std::vector<Candidate>& candidates, std::int64_t count, std::int64_t seed,
                             const std::vector<ForestThemePoint>& existingPoints, double spacing) {
    std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
    double minimum = spacing * spacing;
    // The spacing goes into the seed so that another spacing tries other orders: seed 11 and
    // spacing 0.036 give 11 + 36 × 997 = 35903, and the second attempt uses 43822.
    std::uint64_t base = static_cast<std::uint64_t>(seed) + static_cast<std::uint64_t>(thousandths(spacing)) * 997;

    std::optional<std::vector<Candidate>> kept;
    for (std::uint64_t attempt = 0; attempt < attemptCount; ++attempt) {
        auto order = spreadOrder(candidates, static_cast<std::int64_t>(base + 7919 * attempt));
        std::vector<Candidate> picks;
        std::vector<ForestThemePoint> picked;
        for (const auto& candidate : order) {
            if (picks.size() >= wanted) break;
            // An accepted point is never taken back, so an unlucky start can block several others;
            // hence the repeated attempts.
            if (isClear(candidate.point, existingPoints, minimum) && isClear(candidate.point, picked, minimum)) {
                picks.push_back(candidate);
                picked.push_back(candidate.point);
            }
        }
        // Only strictly more picks replace an earlier result. The first attempt always fills kept,
        // even with no picks, and the dereference at the end relies on that.
        if (!kept || picks.size() > kept->size()) kept = std::move(picks);
        if (kept->size() == wanted) break;
    }
    return *kept;
}

std::vector<ForestDensePlacement::Candidate>
ForestDensePlacement::orderedByArea(const std::vector<Candidate>& picks, const ForestLayoutTemplate& layoutTemplate) {
    const auto& groves = layoutTemplate.growableAreas;
    std::vector<std::vector<std::pair<double, Candidate>>> byGrove(groves.size());
    for (const auto& pick : picks) {
        if (pick.areaIndex < 0 || static_cast<std::uint64_t>(pick.areaIndex) >= groves.size()) continue;
        const auto& grove = groves[pick.areaIndex];
        double distance = grove.normalizedDistanceSquared(pick.point.x, pick.point.y);
        // A point off the island by NaN sorts last rather than breaking the order.
        if (std::isnan(distance)) distance = std::numeric_limits<double>::infinity();
        byGrove[pick.areaIndex].emplace_back(distance, pick);
    }
    for (auto& list : byGrove) {
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            return a.second.id < b.second.id;
        });
    }
    std::vector<Candidate> out;
    out.reserve(picks.size());
    // Groves with 2, 0 and 1 picks come out in the order first, third, first.
    for (std::size_t pass = 0; out.size() < picks.size(); ++pass) {
        bool any = false;
        for (const auto& list : byGrove) {
            if (pass < list.size()) {
                out.push_back(list[pass].second);
                any = true;
            }
        }
        // Picks dropped above leave out shorter than picks, so the loop condition alone would
        // never end the loop.
        if (!any) break;
    }
    return out;
}

} // namespace orvane
