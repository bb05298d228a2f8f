// The dressing of the clearings: the decoration scatter of one layout from scratch (built once per
// run, before the first frame with decorations), and the Halloween placements, which are pure and
// recomputed on every call, so a renderer that asks per frame pays this each time.

#include "world/dressing/ForestEnvironmentCatalog.h"
#include "world/dressing/HalloweenDecorations.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

void BM_DecorationScatterOneLayout(benchmark::State& state) {
    ForestLayoutCatalog::templates();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ForestEnvironmentCatalog::makeEnvironment("winding-path", 229, ForestEnvironmentCatalog::waterWell(), {}));
}
BENCHMARK(BM_DecorationScatterOneLayout)->Unit(benchmark::kMillisecond);

void BM_HalloweenLandmarks(benchmark::State& state) {
    ForestEnvironmentCatalog::environments();
    auto size = state.range(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(HalloweenDecorations::landmarkPlacements("woodland-clearing", size, size));
}
BENCHMARK(BM_HalloweenLandmarks)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_HalloweenScatter(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(HalloweenDecorations::scatterPoints("twin-groves", 40, 40));
}
BENCHMARK(BM_HalloweenScatter)->Unit(benchmark::kMicrosecond);

} // namespace
