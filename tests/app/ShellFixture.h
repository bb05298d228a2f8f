#pragma once

// The session engine over a real store, a headless display and the main loop the engine's tests
// drive by hand: the ground on which the shell's windows open.

#include "session/ControllerFixture.h"

#include "platform/display/HeadlessHost.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewDriver.h"
#include "ui/design/OrvaneAppearanceTheme.h"

#include <filesystem>
#include <memory>
#include <string>

namespace orvane::testing {

struct ShellFixture : ControllerFixture {
    std::unique_ptr<platform::display::HeadlessHost> host;

    void SetUp() override {
        platform::UserDefaults::setStandardForTesting(&defaults);
        launch();
        host = std::make_unique<platform::display::HeadlessHost>(engine.loop);
    }
    void TearDown() override { platform::UserDefaults::setStandardForTesting(nullptr); }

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

    // Draws a window and writes it where a person can look at it: <build>/tests/app-screenshots.
    static void screenshot(platform::display::Window& window, const std::string& name) {
        auto folder = std::filesystem::current_path() / "app-screenshots";
        std::filesystem::create_directories(folder);
        window.displayIfNeeded();
        ASSERT_TRUE(window.writePNG(folder / (name + ".png"))) << name;
    }
};

} // namespace orvane::testing
