#pragma once

// The session engine over a real store, a headless display and the main loop the engine's tests
// drive by hand: the ground on which the shell's windows open.

#include "session/ControllerFixture.h"

#include "platform/display/HeadlessHost.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewDriver.h"
#include "support/ProcessSettings.h"
#include "support/ScopedAppearance.h"
#include "support/SnapshotSupport.h"
#include "ui/design/OrvaneAppearanceTheme.h"

#include <filesystem>
#include <memory>
#include <string>

namespace orvane::testing {

struct ShellFixture : ControllerFixture {
    ScopedStandardDefaults standard{defaults};
    ScopedAppearance appearance;   // `useTheme` sets the application's
    std::unique_ptr<platform::display::HeadlessHost> host;

    void SetUp() override {
        launch();
        host = std::make_unique<platform::display::HeadlessHost>(engine.loop);
    }

    // Runs what the last changes queued (draws, deferred resizes), as the next turns would.
    void turn() { engine.loop.runUntilIdle(); }

    // The text a window's view shows under an accessibility identifier ("" when there is none).
    static std::string shown(platform::display::Window& window, const std::string& identifier) {
        auto content = std::dynamic_pointer_cast<platform::ui::ViewContent>(window.content());
        if (!content) return "";
        content->graph().update();
        auto found = platform::ui::Inspected(content->graph().root()).find([&](const platform::ui::Node& n) {
            return n.accessibility.identifier && *n.accessibility.identifier == identifier;
        });
        return found ? found.text() : "";
    }

    // The look the user chose, for the windows made from now on.
    void useTheme(OrvaneAppearanceTheme theme) {
        defaults.set(orvaneAppearanceThemeKey, std::string(toString(theme)));
        applyToApplication(theme);
    }

    // Draws a window and compares it with its committed snapshot (tests/app/snapshots).
    static void snapshotWindow(platform::display::Window& window, const std::string& name) {
        window.displayIfNeeded();
        snapshotImage([&](const std::filesystem::path& file) { ASSERT_TRUE(window.writePNG(file)) << name; }, name);
    }
};

} // namespace orvane::testing
