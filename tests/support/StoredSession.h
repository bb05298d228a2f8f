#pragma once

// The session controller over a store in a temporary folder, on a given run loop, with its own
// diagnostics and memory user defaults: what a test of a window that shows the session needs
// when the loop is not a manual one (a real X server's, say).

#include "diagnostics/AppDiagnostics.h"
#include "persistence/WorldStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/RunLoop.h"
#include "session/FocusAppController.h"
#include "support/TempDirectory.h"

#include <memory>

namespace orvane::testing {

struct StoredSession {
    TempDirectory folder;
    platform::UserDefaults defaults;
    AppDiagnostics diagnostics;
    std::unique_ptr<WorldStore> store;
    std::unique_ptr<FocusAppController> controller;

    explicit StoredSession(platform::RunLoop& loop) : diagnostics(nullptr, false, &loop.clock()) {
        WorldStoreEnvironment environment;
        environment.diagnostics = &diagnostics;
        environment.clock = &loop.clock();
        environment.setupDefaults = &defaults;
        store = std::make_unique<WorldStore>(folder.path(), std::move(environment));
        FocusAppController::Collaborators collaborators;
        collaborators.loop = &loop;
        collaborators.diagnostics = &diagnostics;
        controller = std::make_unique<FocusAppController>(*store, std::move(collaborators));
    }
    ~StoredSession() {
        controller.reset();
        store.reset();
    }
    StoredSession(const StoredSession&) = delete;
    StoredSession& operator=(const StoredSession&) = delete;
};

} // namespace orvane::testing
