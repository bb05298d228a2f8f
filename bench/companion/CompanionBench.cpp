// The companion's per-event and per-redraw costs: a pointer location handed to the mouse-look
// tracker (at most 50 ns, no allocation), a pose's playback (at most 2 µs) and the pet's reading
// of the timer (at most 2 µs).

#include "companion/FennoluxPetAnimation.h"
#include "companion/FennoluxPetMouseLookTracker.h"
#include "companion/FennoluxPetPresentation.h"
#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements below pair malloc with free; GCC 12 sees the library's own new/delete pairs in
// this file through them and reports each as mismatched.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<long> allocations{0};

} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace orvane;

void BM_PetPointerEnqueue(benchmark::State& state) {
    platform::ManualRunLoop loop;
    platform::display::HeadlessHost host(loop);
    FennoluxPetMouseLookTracker tracker(host, loop);
    tracker.start(28, [] { return std::optional<platform::display::Point>(platform::display::Point{640, 400}); });
    // The first location arms the period's timer; every later one within the period only replaces it.
    tracker.enqueueLocation({0, 0});
    double x = 0;
    long before = allocations.load();
    for (auto _ : state) {
        tracker.enqueueLocation({x, 300});
        x += 1;
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = double(allocations.load() - before);
}
BENCHMARK(BM_PetPointerEnqueue);

void BM_PetPlayback(benchmark::State& state) {
    const FennoluxPetAnimation poses[] = {FennoluxPetAnimation::review(), FennoluxPetAnimation::jumping(),
                                          FennoluxPetAnimation::idle(), FennoluxPetAnimation::look(5)};
    std::size_t i = 0;
    for (auto _ : state) {
        auto playback = poses[i++ % 4].playback(false, true);
        benchmark::DoNotOptimize(playback);
    }
}
BENCHMARK(BM_PetPlayback);

void BM_PetPresentation(benchmark::State& state) {
    FloatingTimerPresentation timer;
    timer.mode = FloatingTimerPresentation::Mode::focusRunning();
    timer.eyebrow = "Focus";
    timer.headline = "24:59";
    timer.detail = "Deep work on the chapter draft";
    timer.primaryAction = FloatingTimerPresentation::PrimaryAction::pause();
    timer.secondaryAction = FloatingTimerPresentation::SecondaryAction::cancelFocus;
    for (auto _ : state) {
        auto pet = FennoluxPetPresentation::make(timer);
        benchmark::DoNotOptimize(pet);
    }
}
BENCHMARK(BM_PetPresentation);

} // namespace
