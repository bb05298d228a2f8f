#pragma once

// The engine's controller with the view driver: views under test see the engine's run loop and
// clock, and a binding to one field of the timer settings saves the whole record the way the
// Timer page does.

#include "platform/ui/Context.h"
#include "platform/ui/ViewDriver.h"
#include "session/ControllerFixture.h"

#include <cstdint>
#include <memory>

namespace orvane::testing {

struct TimerSettingsFixture : ControllerFixture {
    platform::ui::Environment environment() { return platform::ui::Environment{}.withRunLoop(engine.loop); }

    std::unique_ptr<platform::ui::ViewDriver> drive(platform::ui::View view, platform::ui::Size size = {480, 200}) {
        auto driver = std::make_unique<platform::ui::ViewDriver>(std::move(view), size, environment());
        driver->changeEnvironment([](platform::ui::Environment& e) { e.localeID = "en_US"; });
        return driver;
    }

    // One whole-number field of the settings: reading gives the published value, writing saves
    // a copy of the record with that field replaced.
    static platform::ui::Binding<std::int64_t> settingsBinding(FocusAppController& c, std::int64_t PomodoroSettings::*field) {
        FocusAppController* controller = &c;
        return platform::ui::Binding<std::int64_t>([controller, field] { return controller->settings().get().*field; },
                                                   [controller, field](std::int64_t v) {
                                                       PomodoroSettings copy = controller->settings().get();
                                                       copy.*field = v;
                                                       controller->saveTimerSettings(copy);
                                                   });
    }
};

// Rebuilds its content whenever the controller publishes a change of the settings.
struct ObservingSettings {
    FocusAppController* controller;
    std::function<platform::ui::View()> content;
    platform::ui::View body(platform::ui::Context& context) const {
        context.observe(controller->settings());
        return content();
    }
};

} // namespace orvane::testing
