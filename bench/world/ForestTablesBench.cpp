// The forest's constant tables built the way a process builds them on first use, and the
// statistics rebuilt from a long history.

#include "model/world/FocusStats.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "world/layout/ForestLayoutCatalog.h"
#include "world/theme/ForestTheme.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

using namespace orvane;

namespace {

// A resource folder holding a valid theme file, so that loading it runs the whole chain: decoding,
// the validity rules and, through them, the templates with their terrain and placement maps.
class ThemeFolder {
public:
    ThemeFolder() : path_(std::filesystem::temp_directory_path() / ("orvane-bench-" + std::to_string(::getpid()))) {
        Json document = ForestTheme::builtIn().toJSON();
        document["id"] = "bench-theme";
        platform::paths::writeFileAtomically(path_ / "Resources/Themes/forest.theme.json", document.dump());
    }
    ~ThemeFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Registered first, so that it meets the tables unbuilt: the first species lookup of a process
// with a theme file in place pays for all of this.
void BM_ForestChainFirstUse(benchmark::State& state) {
    ThemeFolder folder;
    for (auto _ : state) {
        auto theme = ForestTheme::load(folder.path());
        if (theme.id != "bench-theme") state.SkipWithError("the theme file was not taken");
        benchmark::DoNotOptimize(theme);
    }
}
BENCHMARK(BM_ForestChainFirstUse)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same work repeatably: the theme file read, decoded and validated, and the 2,000 slots built
// from nothing (terrain of every grid, validation and fitting maps, lattice, dense fill).
void BM_ForestChain(benchmark::State& state) {
    ThemeFolder folder;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ForestTheme::load(folder.path()));
        benchmark::DoNotOptimize(ForestLayoutCatalog::makeTemplates());
    }
}
BENCHMARK(BM_ForestChain)->Unit(benchmark::kMillisecond);

// 60,000 sessions over six years, one in twelve a break or cancelled, and a tree for every
// completed focus session, rebuilt in a zone with summer time.
void BM_FocusStatsRebuild(benchmark::State& state) {
    std::vector<FocusSession> sessions;
    std::vector<WorldObject> objects;
    Date start = Date::fromUnixSeconds(1.5e9);
    for (int i = 0; i < 60000; ++i) {
        FocusSession s;
        s.startedAt = start + i * 3150.0;
        s.endedAt = s.startedAt + 1500;
        s.actualDurationSeconds = 1500;
        s.status = i % 12 == 5 ? SessionStatus::cancelled : SessionStatus::completed;
        s.kind = i % 12 == 7 ? SessionKind::shortBreak : SessionKind::focus;
        if (s.status == SessionStatus::completed && s.kind == SessionKind::focus) {
            WorldObject o;
            o.createdAt = *s.endedAt;
            objects.push_back(o);
        }
        sessions.push_back(std::move(s));
    }
    platform::Calendar calendar("Europe/Berlin");
    for (auto _ : state) benchmark::DoNotOptimize(FocusStats::rebuild(sessions, objects, calendar));
}
BENCHMARK(BM_FocusStatsRebuild)->Unit(benchmark::kMillisecond);

} // namespace
