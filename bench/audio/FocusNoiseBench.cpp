// One second of focus noise at 48 kHz, rendered in 512-frame calls into buffers made beforehand,
// as the audio thread asks for it. Target: at least 200× real time, so one second in at most 5 ms.

#include "audio/FocusSoundRenderer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using orvane::FocusSoundKind;
using orvane::FocusSoundPlayback;
using orvane::FocusSoundRenderer;

constexpr std::size_t rate = 48000;
constexpr std::size_t call = 512;

FocusSoundPlayback playback(FocusSoundKind kind) {
    FocusSoundPlayback p;
    p.remainingSeconds = 1e9;
    p.level = 0.7;
    p.noiseKind = kind;
    return p;
}

// Arguments: the kind (0…3), the voice count, and whether the kind changes every 0.25 s (a
// fade lasts 0.3 s, so one always runs).
void renderOneSecond(benchmark::State& state) {
    const auto kind = orvane::allFocusSoundKinds[static_cast<std::size_t>(state.range(0))];
    const bool crossFading = state.range(2) != 0;
    FocusSoundRenderer renderer(0x5eed, static_cast<int>(state.range(1)), rate, 880);
    std::vector<float> left(call), right(call);
    renderer.apply(playback(kind));
    // Past the 20 s fade-in and the opening cross-fade: the steady state.
    for (std::size_t done = 0; done < 25 * rate; done += call) renderer.render(call, left.data(), right.data());

    std::size_t changes = 0;
    for (auto _ : state) {
        for (std::size_t done = 0; done < rate; done += call) {
            if (crossFading && done % (rate / 4) < call) {
                renderer.apply(playback(orvane::allFocusSoundKinds[++changes % 4]));
            }
            renderer.render(std::min(call, rate - done), left.data(), right.data());
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "voices", "crossfade"});
    for (int voices : {1, 4}) {
        for (int kind = 0; kind < 4; ++kind) b->Args({kind, voices, 0});
        b->Args({0, voices, 1});
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(renderOneSecond)->Apply(arguments);

} // namespace
