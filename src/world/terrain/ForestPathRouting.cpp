/*
 * Finds the winding route of a forest path over grid cells, and trims needless detours from a list
 * of cells. The search is Dijkstra's algorithm over states that join a cell with the direction and
 * length of the current run, since the price of a turn depends on the run it ends. Costs favour
 * runs of two to four steps close to the anchor line. States leave a queue cheapest first, and the
 * links in cameFrom are followed back from the best arrival to build the route. removingShortcuts
 * works on its own on a finished route.
 */
#include "world/terrain/ForestTerrainBlueprint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <unordered_map>

namespace orvane {

namespace {

using Direction = ForestTerrainDirection;

// How far a route may stray from the anchor polyline, in cells (Chebyshev), with room for rounding.
constexpr double corridorReach = 1.000001;
constexpr double penaltyForShortRun = 110.0; // a turn straight after a single step
constexpr double penaltyForShortFinalRun = 100.0;
constexpr double penaltyPerCellAway = 5.0;
constexpr double costPerStep = 1.0;

// Visits to a cell count as the same state only if run and turn history match too; merging them by
// cell alone would lose routes whose next turn is cheaper.
struct NaturalRasterState {
    ForestGridCoordinate coordinate;
    std::optional<Direction> direction; // of the step that reached the cell; none at the start
    std::int64_t runLength = 0;         // steps in a row in that direction
    // Set by the first east step and never cleared along a route; from then on west is closed.
    bool hasTurnedEast = false;

    bool operator==(const NaturalRasterState&) const = default;
};

// The search only looks states up, never walks them in order, so a hash table serves.
struct NaturalRasterStateHash {
    std::size_t operator()(const NaturalRasterState& s) const noexcept {
        std::uint64_t h = std::hash<ForestGridCoordinate>()(s.coordinate);
        // The flag takes bit 0, the direction starts at bit 1 and the run length at bit 4. No
        // direction packs as 0, so a real one is stored plus one to stay distinct.
        std::uint64_t extra = static_cast<std::uint64_t>(s.runLength) << 4 |
                              (s.direction ? static_cast<std::uint64_t>(*s.direction) + 1 : 0) << 1 |
                              (s.hasTurnedEast ? 1 : 0);
        return static_cast<std::size_t>((h ^ extra) * 0x9E3779B97F4A7C15ULL);
    }
};

struct NaturalRasterCost {
    double value = 0;
    std::int64_t steps = 0;

    bool operator==(const NaturalRasterCost&) const = default;
    bool operator<(const NaturalRasterCost& other) const {
        return value != other.value ? value < other.value : steps < other.steps;
    }
};

struct NaturalRasterQueueEntry {
    NaturalRasterState state;
    NaturalRasterCost cost;
    std::int64_t insertionOrder = 0;
};

// The queue yields the smallest cost, then the fewest steps, then the earliest push.
struct YieldsLater {
    // std::priority_queue puts its greatest element on top, so the test is reversed: true means a
    // leaves after b. insertionOrder differs for each push, which leaves no ties and makes the
    // chosen route repeatable.
    bool operator()(const NaturalRasterQueueEntry& a, const NaturalRasterQueueEntry& b) const {
        if (a.cost.value != b.cost.value) return a.cost.value > b.cost.value;
        if (a.cost.steps != b.cost.steps) return a.cost.steps > b.cost.steps;
        return a.insertionOrder > b.insertionOrder;
    }
};

// Chebyshev distance of a cell to the segment a → b, measured at the nearest point of the segment.
double segmentDistance(ForestGridCoordinate cell, ForestGridCoordinate a, ForestGridCoordinate b) {
    double ax = static_cast<double>(a.column), ay = static_cast<double>(a.row);
    double dx = static_cast<double>(b.column) - ax;
    double dy = static_cast<double>(b.row) - ay;
    double px = static_cast<double>(cell.column) - ax;
    double py = static_cast<double>(cell.row) - ay;
    // This is the squared length, as the projection needs. For cell (2, 1) and segment (0, 0) →
    // (4, 0) it is 16, t is 8 ÷ 16 = 0.5 and the distance is max(0, 1) = 1.
    double length = dx * dx + dy * dy;
    if (length > 0) {
        double t = (px * dx + py * dy) / length;
        if (t < 0) t = 0;
        if (t > 1) t = 1;
        return std::max(std::abs(px - t * dx), std::abs(py - t * dy));
    }
    // Both ends are the same cell, as when two anchors fall together; dividing by the zero length
    // would give NaN.
    return std::max(std::abs(px), std::abs(py));
}

double polylineDistance(ForestGridCoordinate cell, const std::vector<ForestGridCoordinate>& anchors) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k + 1 < anchors.size(); ++k)
        best = std::min(best, segmentDistance(cell, anchors[k], anchors[k + 1]));
    return best;
}

// Runs of up to four steps are free and each further step adds 20, so a run of 6 gives (6 − 4) ×
// 20 = 40.
double runPenalty(std::int64_t runLength) { return static_cast<double>(std::max<std::int64_t>(0, runLength - 4) * 20); }

} // namespace

// Anchors should be cells of the grid after clamping, as pathCells supplies them. Gives none for
// no anchors, for a goal south of the start, or when the corridor offers no way through; a single
// anchor gives just that cell.
std::optional<std::vector<ForestGridCoordinate>>
ForestTerrainBlueprint::naturalRasterPath(const std::vector<ForestGridCoordinate>& anchors, std::int64_t columns,
                                          std::int64_t rows) {
    if (anchors.empty()) return std::nullopt;
    const ForestGridCoordinate start = anchors.front();
    const ForestGridCoordinate goal = anchors.back();
    if (start.row < goal.row) return std::nullopt; // the route only climbs
    columns = clampedGridSize(columns);
    rows = clampedGridSize(rows);

    // Polyline distance of every corridor cell; NaN marks cells outside the corridor.
    std::vector<double> corridor(static_cast<std::size_t>(columns * rows), std::nan(""));
    auto slot = [&](ForestGridCoordinate c) { return static_cast<std::size_t>(c.row * columns + c.column); };
    if (anchors.size() >= 2) {
        // No move goes south, so rows below the start or above the goal cannot belong to a route
        // and stay NaN.
        for (std::int64_t row = std::max<std::int64_t>(goal.row, 0); row <= std::min(start.row, rows - 1); ++row) {
            for (std::int64_t column = 0; column < columns; ++column) {
                double d = polylineDistance({column, row}, anchors);
                if (d <= corridorReach) corridor[slot({column, row})] = d;
            }
        }
    }

    std::unordered_map<NaturalRasterState, NaturalRasterCost, NaturalRasterStateHash> bestCost;
    std::unordered_map<NaturalRasterState, NaturalRasterState, NaturalRasterStateHash> cameFrom;
    std::priority_queue<NaturalRasterQueueEntry, std::vector<NaturalRasterQueueEntry>, YieldsLater> queue;
    std::int64_t pushed = 0;

    const NaturalRasterState startState{start, std::nullopt, 0, false};
    bestCost[startState] = {0.0, 0};
    queue.push({startState, {0.0, 0}, pushed++});

    std::optional<NaturalRasterState> bestArrival;
    double bestTotal = 0;
    std::int64_t bestSteps = 0;

    while (!queue.empty()) {
        // Copied, because the pushes below may move the queue's storage while `state` still refers
        // to this entry.
        NaturalRasterQueueEntry entry = queue.top();
        queue.pop();
        const NaturalRasterState& state = entry.state;
        auto stored = bestCost.find(state);
        if (stored == bestCost.end() || !(stored->second == entry.cost)) continue; // superseded by a cheaper push

        if (state.coordinate == goal) {
            // The final run's penalty is not part of the queued cost, so the first arrival need
            // not be the best and the search goes on until the queue is empty. A last run of 1
            // step adds 100, one of 6 adds 40.
            double total =
                entry.cost.value + (state.runLength < 2 ? penaltyForShortFinalRun : runPenalty(state.runLength));
            if (!bestArrival || total < bestTotal || (total == bestTotal && entry.cost.steps < bestSteps)) {
                bestArrival = state;
                bestTotal = total;
                bestSteps = entry.cost.steps;
            }
            continue;
        }

        for (Direction move : {Direction::north, Direction::west, Direction::east}) {
            // West is ruled out for good after any east step, and east straight after west needs a
            // north step between, so a route cannot double back along a row.
            if (move == Direction::west && state.hasTurnedEast) continue;
            if (state.direction == Direction::west && move == Direction::east) continue;
            if (state.direction == Direction::east && move == Direction::west) continue;
            ForestGridCoordinate next = stepped(state.coordinate, move);
            // Must come before the corridor lookup, since `slot` gives a valid index only inside
            // the grid.
            if (next.column < 0 || next.column >= columns || next.row < 0 || next.row >= rows) continue;
            double d = corridor[slot(next)];
            if (std::isnan(d)) continue;

            std::int64_t runLength = 1;
            double penalty = 0;
            if (state.direction == move) {
                runLength = state.runLength + 1;
            } else if (state.direction) {
                // A run is priced when it ends: turning after 3 steps costs 10, after 6 steps 40 +
                // 10 = 50, after a single step 110.
                penalty = state.runLength >= 2 ? runPenalty(state.runLength) + 10 : penaltyForShortRun;
            }
            NaturalRasterCost cost{penalty + ((entry.cost.value + costPerStep) + penaltyPerCellAway * d),
                                   entry.cost.steps + 1};
            NaturalRasterState nextState{next, move, runLength, state.hasTurnedEast || move == Direction::east};

            auto known = bestCost.find(nextState);
            // Only a strictly lower cost replaces the link, so among equals the first one found
            // stays.
            if (known == bestCost.end() || cost < known->second) {
                bestCost[nextState] = cost;
                cameFrom[nextState] = state;
                queue.push({nextState, cost, pushed++});
            }
        }
    }

    if (!bestArrival) return std::nullopt;
    std::vector<ForestGridCoordinate> route{bestArrival->coordinate};
    NaturalRasterState current = *bestArrival;
    // Costs grow along every link, so the chain cannot loop; the bound only guards a broken one.
    for (std::size_t guard = 0; !(current == startState); ++guard) {
        auto previous = cameFrom.find(current);
        if (previous == cameFrom.end() || guard > cameFrom.size()) return std::nullopt;
        current = previous->second;
        route.push_back(current.coordinate);
    }
    std::reverse(route.begin(), route.end());
    return route;
}

// Where a cell can step directly to one at least two places later, the cells between are erased
// and the scan restarts from the front. West, north, east from (5, 5) visits (4, 5), (4, 4) and
// (5, 4); the last lies one step north of the first, so the two between go. Each cut removes at
// least one cell, so the loop ends.
void ForestTerrainBlueprint::removingShortcuts(std::vector<ForestGridCoordinate>& cells) {
    bool cut = true;
    while (cut) {
        cut = false;
        for (std::size_t i = 0; i < cells.size() && !cut; ++i) {
            for (std::size_t k = i + 2; k < cells.size(); ++k) {
                if (directionOfStep(cells[i], cells[k])) {
                    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                cells.begin() + static_cast<std::ptrdiff_t>(k));
                    cut = true;
                    break;
                }
            }
        }
    }
}

} // namespace orvane
