#pragma once

// The engine's controller with the view driver on its run loop, and the dashboard window's two
// editor states.

#include "platform/ui/ViewDriver.h"
#include "session/ControllerFixture.h"
#include "support/ScopedAppearance.h"
#include "ui/editors/ProjectEditorState.h"
#include "ui/editors/TimerPresetEditorState.h"

#include <memory>

namespace orvane::testing {

struct EditorsFixture : ControllerFixture {
    // Windows apply the stored theme to the whole application.
    ScopedAppearance appearance;
    ProjectEditorState projectEditor;
    TimerPresetEditorState presetEditor;

    std::unique_ptr<platform::ui::ViewDriver> drive(platform::ui::View view, platform::ui::Size size) {
        auto driver = std::make_unique<platform::ui::ViewDriver>(std::move(view), size, platform::ui::Environment{}.withRunLoop(engine.loop));
        driver->changeEnvironment([](platform::ui::Environment& e) { e.localeID = "en_US"; });
        return driver;
    }
    const FocusProject& projectNamed(const std::string& name) {
        for (const auto& p : controller->projects().get())
            if (p.name == name) return p;
        throw std::logic_error("no project " + name);
    }
};

} // namespace orvane::testing
