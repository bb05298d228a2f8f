#pragma once

// The controller over a store in a temporary folder on a manual run loop, memory user defaults as
// the standard ones (the stored theme, the card's dismissal), and a fake updater that the update
// controller can be built on.

#include "diagnostics/AppDiagnostics.h"
#include "persistence/WorldStore.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/ManualRunLoop.h"
#include "session/FocusAppController.h"
#include "support/ProcessSettings.h"
#include "support/ScopedAppearance.h"
#include "support/TempDirectory.h"
#include "support/UtcDate.h"
#include "updates/UpdateController.h"
#include "updates/UpdateFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::testing {

struct AppFixture : ::testing::Test {
    platform::ManualRunLoop loop{utc(2026, 10, 20, 9, 0, 0)};
    platform::CapturingSystemLog log;
    AppDiagnostics diagnostics{nullptr, false, &loop.fakeClock(), &log};
    TempDirectory folder;
    platform::UserDefaults defaults;
    ScopedStandardDefaults standard{defaults};
    ScopedAppearance appearance;
    bool writesFail = false;
    std::unique_ptr<WorldStore> store;
    std::unique_ptr<FocusAppController> controller;
    RecordingAlerts alerts;
    FakeUpdater::Record updater;

    AppFixture() {
        WorldStoreEnvironment environment;
        environment.diagnostics = &diagnostics;
        environment.clock = &loop.fakeClock();
        environment.setupDefaults = &defaults;
        environment.writeValidator = [this] {
            if (writesFail) throw std::runtime_error("disk full");
        };
        store = std::make_unique<WorldStore>(folder.path(), std::move(environment));
        FocusAppController::Collaborators c;
        c.loop = &loop;
        c.diagnostics = &diagnostics;
        controller = std::make_unique<FocusAppController>(*store, std::move(c));
    }
    ~AppFixture() override {
        controller.reset();
        store.reset();
    }

    FocusAppController& c() { return *controller; }

    // An update controller whose updater started (available), or none when `starts` is false.
    std::unique_ptr<UpdateController> updates(bool starts = true, std::function<bool()> isSessionActive = [] { return false; }) {
        UpdaterFactory make = [this](UpdaterDelegate& delegate) { return std::make_unique<FakeUpdater>(delegate, updater); };
        auto made = std::make_unique<UpdateController>(defaults, std::move(isSessionActive), alerts, loop, starts ? make : UpdaterFactory{},
                                                       validUpdateInfo());
        made->start();
        loop.runUntilIdle();
        return made;
    }
};

} // namespace orvane::testing
