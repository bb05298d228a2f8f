#include "ReaderProperties.h"

#include "diagnostics/AppDiagnostics.h"
#include "model/presets/ActiveTimerPresetRun.h"
#include "model/presets/TimerPreset.h"
#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/settings/AppPreferences.h"
#include "model/settings/PomodoroSettings.h"
#include "model/settings/WallpaperSettings.h"
#include "model/tasks/ExternalTaskReference.h"
#include "model/tasks/TaskIntegrationState.h"
#include "model/world/WorldObject.h"
#include "persistence/WorldStore.h"
#include "persistence/WorldStoreReadError.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdlib>
#include <fstream>
#include <typeinfo>

namespace orvane::fuzz {

namespace {

namespace fs = std::filesystem;

// A folder of its own for the store of one input, on a memory file system where there is one
// (every save syncs the file, which a disk makes slow), gone once the input is read.
struct ScratchFolder {
    fs::path path = [] {
        std::error_code error;
        const bool memory = fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0;
        std::string pattern = ((memory ? fs::path("/dev/shm") : fs::temp_directory_path()) / "orvane-store-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// The log the store writes its failures to, in place of the system's while an input is read.
struct QuietLog {
    platform::CapturingSystemLog log;
    platform::SystemLog* before = platform::SystemLog::setSharedForTesting(&log);
    QuietLog() = default;
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
    ~QuietLog() { platform::SystemLog::setSharedForTesting(before); }
};

// Reads back what `load` gives once `save` has written it, when the write is allowed: a store
// that found damage refuses writes, as a disk full or locked may.
template <class Load, class Save> Broken roundTrip(const char* what, Load load, Save save) {
    const auto before = load();
    try {
        save(before);
    } catch (const StoreError&) {
        return std::nullopt;
    } catch (const WorldStoreReadError&) {
        return std::nullopt;
    }
    if (load() != before) return std::string(what) + " read back otherwise once saved";
    return std::nullopt;
}

// Writes each row of a list back with `upsert`, then saves them together.
template <class Upsert> auto everyRow(WorldStore& store, Upsert upsert) {
    return [&store, upsert](const auto& rows) {
        for (const auto& row : rows) upsert(row);
        store.save();
    };
}

Broken readAndWriteBack(WorldStore& store) {
    // Every load the launch and the controller make gives its fallback rather than throwing.
    store.loadSessions();
    store.loadWorldObjects();
    store.loadProjects(true);
    store.loadOnboardingState();
    store.loadTimerPresets();
    store.loadActiveTimerPresetRun();
    store.loadTaskIntegrationState();
    store.loadSessionTasks();
    try {
        store.loadActiveSession(std::nullopt, false, Date{});
    } catch (const StoreError&) {
    } catch (const WorldStoreReadError&) {
    }
    if (store.readErrorMessage()) return std::nullopt;

    const Broken broken[] = {
        roundTrip("the preferences", [&] { return store.loadAppPreferences(); },
                  [&](const AppPreferences& p) { store.saveAppPreferences(p); }),
        roundTrip("the timer settings", [&] { return store.loadPomodoroSettings(); },
                  [&](const PomodoroSettings& s) { store.savePomodoroSettings(s); }),
        roundTrip("the wallpaper settings", [&] { return store.loadWallpaperSettings(); },
                  [&](const WallpaperSettings& s) { store.saveWallpaperSettings(s); }),
        roundTrip("the task state", [&] { return store.loadTaskIntegrationState(); },
                  [&](const TaskIntegrationState& s) { store.saveTaskIntegrationState(s); }),
        roundTrip("the sessions", [&] { return store.loadSessions(); },
                  everyRow(store, [&](const FocusSession& row) { store.upsertSession(row); })),
        roundTrip("the world's objects", [&] { return store.loadWorldObjects(); },
                  everyRow(store, [&](const WorldObject& row) { store.upsertWorldObject(row); })),
        roundTrip("the projects", [&] { return store.loadProjects(true); },
                  everyRow(store, [&](const FocusProject& row) { store.upsertProject(row); })),
        roundTrip("the presets", [&] { return store.loadTimerPresets(); },
                  everyRow(store, [&](const TimerPreset& row) { store.upsertTimerPreset(row); })),
        roundTrip("the preset run", [&] { return store.loadActiveTimerPresetRun(); },
                  [&](const std::optional<ActiveTimerPresetRun>& run) {
                      store.replaceActiveTimerPresetRun(run);
                      store.save();
                  }),
    };
    for (const Broken& each : broken)
        if (each) return each;
    return std::nullopt;
}

} // namespace

Broken storeFileHolds(std::string_view bytes) {
    QuietLog quiet;
    const ScratchFolder scratch;
    const fs::path folder = scratch.path / WorldStore::storeFolderName;
    fs::create_directories(folder);
    std::ofstream(folder / WorldStore::storeFileName, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    AppDiagnostics diagnostics(nullptr, false);
    platform::UserDefaults flags;
    WorldStoreEnvironment environment;
    environment.diagnostics = &diagnostics;
    environment.setupDefaults = &flags;
    environment.busyTimeout = 0;
    std::unique_ptr<WorldStore> store;
    try {
        store = std::make_unique<WorldStore>(scratch.path, std::move(environment));
    } catch (const std::exception& failure) {
        // The launch says why in its alert, and quits: a store that cannot be opened is said.
        if (std::string(failure.what()).empty()) return std::string("opening failed without a word: ") + typeid(failure).name();
        return std::nullopt;
    }
    // The check of the indexes the program runs once it is up; writes come after it.
    store->checkIndexes();
    if (auto broken = readAndWriteBack(*store)) return broken;
    store.reset();
    // What was written is a store the next launch opens.
    try {
        WorldStore again(scratch.path, WorldStoreEnvironment{&diagnostics, nullptr, {}, {}, &flags, 0});
    } catch (const std::exception& failure) {
        return std::string("the store written back cannot be opened again: ") + failure.what();
    }
    return std::nullopt;
}

} // namespace orvane::fuzz
