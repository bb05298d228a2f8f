#pragma once

// A home for the built program as a test starts it: the XDG folders in a folder of the test's, a
// store that holds the wallpaper settings a person made, and the environment that points the
// program at them, at a display and at a bus.

#include "diagnostics/AppDiagnostics.h"
#include "model/settings/WallpaperSettings.h"
#include "persistence/WorldStore.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TempDirectory.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace orvane::testing {

// The program of this build, beside the test programs' folder.
inline std::filesystem::path programPath() {
    return platform::paths::executablePath().parent_path().parent_path() / "bin" / "orvane";
}

struct ProgramHome {
    TempDirectory home;
    std::filesystem::path data = home / "data", config = home / "config", runtime = home / "runtime", cache = home / "cache";
    std::filesystem::path log = home / "orvane.log";

    ProgramHome() {
        for (const auto& folder : {data, config, runtime, cache}) std::filesystem::create_directories(folder);
        chmod(runtime.c_str(), 0700);
    }
    // Changes the wallpaper settings in the store, as the settings page would have.
    void changeWallpaperSettings(const std::function<void(WallpaperSettings&)>& change) {
        changeStore([&](WorldStore& store) {
            auto settings = store.loadWallpaperSettings();
            change(settings);
            store.saveWallpaperSettings(settings);
        });
    }
    void showForestOnAllDisplays() {
        changeWallpaperSettings([](WallpaperSettings& s) { s.displayMode = WallpaperDisplayMode::allScreens; });
    }
    // The first run behind it (the display chosen, the welcome done): the program starts without a
    // window.
    void completeFirstRun() {
        changeStore([](WorldStore& store) {
            store.markDisplaySetupCompleted();
            store.completeOnboarding(true);
        });
    }
    // Changes the store as the program would have. The store's outside flags (the wallpaper's
    // hidden flag among them) go to the program's user defaults once it has run, and stay in memory
    // before: a first launch writes them itself.
    void changeStore(const std::function<void(WorldStore&)>& change) {
        auto defaultsFile = config / "Kestrune" / "defaults.json";
        std::unique_ptr<platform::UserDefaults> stored;
        if (std::filesystem::exists(defaultsFile)) stored = std::make_unique<platform::UserDefaults>(defaultsFile);
        platform::UserDefaults memory;
        platform::UserDefaults& flags = stored ? *stored : memory;
        AppDiagnostics diagnostics(nullptr, false);
        WorldStoreEnvironment environment;
        environment.diagnostics = &diagnostics;
        environment.setupDefaults = &flags;
        WorldStore store(data, std::move(environment));
        change(store);
    }
    // The program's folders in this home, for a program composed in the test's own process: test
    // programs point them at a scratch place of their own whatever the environment says.
    static void useFolders(const std::filesystem::path& data, const std::filesystem::path& config) {
        platform::paths::setApplicationSupportDirectory(data / "Kestrune");
        platform::paths::setConfigDirectory(config / "Kestrune");
    }
    // What points a program at this home and at `bus`.
    std::map<std::string, std::string> variables(const std::string& bus) const {
        return {{"DBUS_SESSION_BUS_ADDRESS", bus},
                {"DBUS_SYSTEM_BUS_ADDRESS", bus.empty() ? "unix:path=/nonexistent" : bus},
                {"HOME", home.path()},
                {"XDG_DATA_HOME", data},
                {"XDG_CONFIG_HOME", config},
                {"XDG_RUNTIME_DIR", runtime},
                {"XDG_CACHE_HOME", cache}};
    }
    // The same, and the display, for the built program started as a child.
    std::map<std::string, std::string> environment(const std::string& display, const std::string& bus) const {
        auto all = variables(bus);
        all["DISPLAY"] = display;
        return all;
    }
};

} // namespace orvane::testing
