// How long the forest's geometry takes to build from nothing: the terrain of every clearing on
// every square grid the catalog and the decorations use, their placement maps, and a dense fill.

#include "world/layout/ForestDensePlacement.h"
#include "world/layout/ForestLayoutCatalog.h"
#include "world/layout/ForestSeededKey.h"
#include "world/terrain/ForestPlacementMap.h"
#include "world/terrain/ForestTerrainBlueprint.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

// Every layout gets the same landmark, picture and numbers alike; only the id differs, such as
// "twin-groves/landmark" for the layout "twin-groves".
ForestLandmarkSlot well(const std::string& layoutID) {
    return {
        layoutID + "/landmark", "assets/focus-forest-cozy-v2/landmarks/water-well.png", 5.0 / 7, 479.0 / 840, 0.052, 0};
}

// The order matters to callers: layouts follow one another as in the catalog, each with its 29
// grids from 12 to 40. The map of layout t at size s is therefore at t * 29 + (s - 12); layout 1
// at size 20 is at 37.
std::vector<ForestPlacementMap> allMaps() {
    std::vector<ForestPlacementMap> maps;
    for (const auto& layout : ForestLayoutCatalog::templates())
        for (std::int64_t size = 12; size <= 40; ++size)
            maps.push_back(ForestPlacementMap::forLayout(layout.id, size, size, layout.reservedAreas,
                                                         layout.growableAreas, well(layout.id)));
    return maps;
}

// The terrain of 4 clearings × 29 grids, each routed from scratch.
void BM_TerrainOfEveryGrid(benchmark::State& state) {
    for (auto _ : state) {
        // The cell counts are summed and handed to the benchmark so that the compiler cannot drop
        // the calls.
        std::size_t cells = 0;
        for (const auto& blueprint : ForestTerrainBlueprint::all())
            for (std::int64_t size = 12; size <= 40; ++size) cells += blueprint.terrainCells(size, size).size();
        benchmark::DoNotOptimize(cells);
    }
}
BENCHMARK(BM_TerrainOfEveryGrid)->Unit(benchmark::kMillisecond);

void BM_TerrainOneRoute40(benchmark::State& state) {
    const auto& blueprint = ForestTerrainBlueprint::all()[0];
    for (auto _ : state) benchmark::DoNotOptimize(blueprint.terrainCells(40, 40));
}
BENCHMARK(BM_TerrainOneRoute40)->Unit(benchmark::kMicrosecond);

// The slot generation's heaviest probe: a 48 × 48 lattice tested as shrubs against all 29 maps.
void BM_LatticeAgainstValidationMaps(benchmark::State& state) {
    // Built before the timed loop, so only the queries are measured.
    auto maps = allMaps();
    for (auto _ : state) {
        std::size_t clear = 0;
        for (std::size_t t = 0; t < 4; ++t) {
            for (int i = 0; i < 48 * 48; ++i) {
                // Points are the centres of the lattice cells, so none lies on an edge: i = 49 is
                // column 1, row 1, which gives 1.5 / 48 = 0.03125 for both. The row needs the
                // integer division.
                double x = (i % 48 + 0.5) / 48, y = (i / 48 + 0.5) / 48;
                bool ok = true;
                // Takes the 29 maps of layout t, for t = 1 those from 29 to 57, and stops at the
                // first refusal. A clear point costs 29 queries, a blocked one possibly a single
                // query. The bounds must change together with the sizes in allMaps().
                for (std::size_t m = t * 29; ok && m < (t + 1) * 29; ++m)
                    ok = maps[m].canPlace(ForestPlacementRole::shrub, x, y, 0.018);
                clear += ok;
            }
        }
        benchmark::DoNotOptimize(clear);
    }
}
BENCHMARK(BM_LatticeAgainstValidationMaps)->Unit(benchmark::kMillisecond);

// Only the fitting is timed; the one 20 × 20 map and the slots are made beforehand and reused by
// every iteration.
void BM_FitTwoHundredSlots(benchmark::State& state) {
    const auto& layout = ForestLayoutCatalog::templates()[1];
    auto map =
        ForestPlacementMap::forLayout(layout.id, 20, 20, layout.reservedAreas, layout.growableAreas, well(layout.id));
    std::vector<ForestSpawnPoint> slots;
    for (std::int64_t n = 1; n <= 200; ++n) {
        // The keys 2n and 2n + 1 give each coordinate an input of its own: slot 1 uses 2 and 3,
        // slot 2 uses 4 and 5. A remainder of 0 lands on 0.05 and one of 10000 on 0.95.
        double x = 0.05 + 0.9 * static_cast<double>(forestSeededKey(2 * n, 11) % 10001) / 10000;
        double y = 0.05 + 0.9 * static_cast<double>(forestSeededKey(2 * n + 1, 11) % 10001) / 10000;
        slots.push_back({"s", x, y, "z", {ObjectType::tree}, 0.025, ForestSpawnCoordinateSpace::surface, n, 1.0});
    }
    for (auto _ : state) benchmark::DoNotOptimize(map.fittedSpawnPoints(slots, std::nullopt));
}
BENCHMARK(BM_FitTwoHundredSlots)->Unit(benchmark::kMillisecond);

// A dense fill of 300 picks out of about two thousand candidates beside 200 existing points.
void BM_DenseSelection(benchmark::State& state) {
    std::vector<ForestDensePlacement::Candidate> candidates;
    for (std::int64_t i = 0; i < 48 * 48; ++i) {
        double x = (static_cast<double>(i % 48) + 0.5) / 48, y = (static_cast<double>(i / 48) + 0.5) / 48;
        // The bounds drop the outermost ring, whose centres lie at 0.0104 and 0.9896, leaving 46 ×
        // 46 = 2116 points; the test on 7 then removes about a seventh, so some 1,800 remain.
        if (x >= 0.02 && x <= 0.98 && y >= 0.02 && y <= 0.98 && (i % 7) != 3) candidates.push_back({i, {x, y}, i % 4});
    }
    std::vector<ForestThemePoint> existing;
    for (std::int64_t n = 0; n < 200; ++n)
        existing.push_back({0.03 + 0.94 * static_cast<double>(forestSeededKey(n, 3) % 1000) / 1000,
                            0.03 + 0.94 * static_cast<double>(forestSeededKey(n, 5) % 1000) / 1000});
    const auto& layout = ForestLayoutCatalog::templates()[0];
    // Selecting and ordering are timed together.
    for (auto _ : state) {
        auto picks = ForestDensePlacement::select(candidates, 300, 11, existing, 0.022);
        benchmark::DoNotOptimize(ForestDensePlacement::orderedByArea(picks, layout));
    }
}
BENCHMARK(BM_DenseSelection)->Unit(benchmark::kMillisecond);

} // namespace
