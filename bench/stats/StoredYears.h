/*
 * Writes the generated history into a WorldStore in a temporary folder and starts a
 * FocusAppController on it, so pages read data that went through storage. storedYears() does this
 * on its first call, and later callers share the same controller and run loop.
 */
#pragma once

// The ten years (TenYears.h) stored as the program keeps them, and the controller that loaded
// them: what the page benchmarks draw from. Made once per program.

#include "TenYears.h"

#include "persistence/WorldStore.h"
#include "platform/foundation/Paths.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/FontLibrary.h"
#include "session/FocusAppController.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace orvane {

struct StoredYears {
    // The process id keeps benchmark programs running at the same time out of each other's folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("orvane-page-bench-" + std::to_string(::getpid()));
    platform::ManualRunLoop loop{tenYears().now};
    std::unique_ptr<WorldStore> store;
    std::unique_ptr<FocusAppController> controller;

    StoredYears() {
        if (const char* dir = std::getenv("ORVANE_RESOURCE_DIR")) platform::paths::setResourceDirectory(dir);
        platform::ui::FontLibrary::shared().registerBundledFonts();
        TenYears& years = tenYears();
        platform::Calendar::setCurrentForTesting(years.calendar);
        std::filesystem::remove_all(folder);
        store = std::make_unique<WorldStore>(folder);
        for (std::size_t i = 0; i < years.allProjects.size(); ++i) {
            FocusProject p = years.allProjects[i];
            // Projects past the length of the current list count as archived, one day (86,400
            // seconds) before now. With 10 current ones, index 10 is the first.
            if (i >= years.projects.get().size()) p.archivedAt = years.now - 86400;
            store->upsertProject(p);
        }
        for (const auto& s : years.sessions.get()) {
            store->upsertSession(s);
            if (auto title = years.tasks.find(s.id); title != years.tasks.end())
                store->saveSessionTask(ExternalTaskReference{TaskProviderID::reminders, s.id.string(), "inbox", title->second, "Inbox", std::nullopt}, s);
        }
        for (const auto& o : years.world.get().objects) store->upsertWorldObject(o);
        store->save();
        FocusAppController::Collaborators collaborators;
        collaborators.loop = &loop;
        controller = std::make_unique<FocusAppController>(*store, std::move(collaborators));
    }
    ~StoredYears() {
        // The controller was made on the store, so it goes first, and the folder is removed only
        // after both.
        controller.reset();
        store.reset();
        // With an error code, a failed removal is reported here instead of thrown out of the
        // destructor, which would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

inline StoredYears& storedYears() {
    static StoredYears years;
    return years;
}

} // namespace orvane
