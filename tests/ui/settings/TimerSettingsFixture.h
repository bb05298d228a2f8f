#pragma once

// The engine's controller with the view driver: views under test see the engine's run loop and
// clock, in en_US and in New York's zone, and links open as the program opens them, with the
// xdg-open requests recorded instead of run.

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DefaultApplication.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/display/InputEvent.h"
#include "platform/ui/KeyboardShortcut.h"
#include "platform/ui/Context.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/nodes/MenuNodes.h"
#include "session/ControllerFixture.h"
#include "support/ControlLookup.h"
#include "support/ScopedAppearance.h"
#include "ui/settings/TimerSettingsView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::testing {

struct TimerSettingsFixture : ControllerFixture {
    // Windows apply the stored theme to the whole application.
    ScopedAppearance appearance;
    platform::FakeProcessRunner processes;

    platform::ui::Environment environment() {
        platform::ui::Environment e = platform::ui::Environment{}.withRunLoop(engine.loop);
        e.localeID = "en_US";
        e.calendar = std::make_shared<const platform::Calendar>("America/New_York", 0, "en_US");
        e.openURL = [this](const std::string& target) { processes.run(platform::defaultApplicationRequest(target)); };
        return e;
    }

    std::unique_ptr<platform::ui::ViewDriver> drive(platform::ui::View view, platform::ui::Size size = {480, 200}) {
        return std::make_unique<platform::ui::ViewDriver>(std::move(view), size, environment());
    }

    // What each link handed to the desktop, in order.
    std::vector<std::string> openedTargets() const {
        std::vector<std::string> targets;
        for (const auto& request : processes.requests) targets.push_back(request.arguments.back());
        return targets;
    }

    // One whole-number field of the settings, as the Timer page binds it.
    static platform::ui::Binding<std::int64_t> settingsBinding(FocusAppController& c, std::int64_t PomodoroSettings::*field) {
        return TimerSettingsView::settingsBinding(&c, field);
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

// --- Reading controls through the driver.

inline platform::ui::Inspected toggle(platform::ui::ViewDriver& d, std::string_view label) { return control(d, "Toggle", label); }
inline bool isOn(platform::ui::ViewDriver& d, std::string_view label) { return toggle(d, label).accessibility().value == "on"; }

// Types `text` over whatever the number field labelled `label` holds, and commits it with Return.
inline void typeInto(platform::ui::ViewDriver& d, std::string_view label, std::string_view text) {
    d.tap(control(d, "TextField", label));
    d.key('a', platform::ui::command);
    d.type(text);
    d.key(platform::display::keys::returnKey);
    d.update();
}

// The first view explicitly labelled for assistive technology as `matches` says.
inline platform::ui::Inspected labelled(platform::ui::ViewDriver& d, const std::function<bool(const std::string&)>& matches) {
    return d.root().find([&matches](const platform::ui::Node& n) { return n.accessibility.label && matches(*n.accessibility.label); });
}
inline platform::ui::MenuButtonNode& menuButtonIn(const platform::ui::Inspected& view) {
    auto found = view.find([](const platform::ui::Node& n) { return dynamic_cast<const platform::ui::MenuButtonNode*>(&n) != nullptr; });
    return dynamic_cast<platform::ui::MenuButtonNode&>(found.node());
}

// The view labelled exactly `label` (a control given a label of its own).
inline platform::ui::Inspected named(platform::ui::ViewDriver& d, std::string_view label) {
    return labelled(d, [label](const std::string& l) { return l == label; });
}

// A pop-up picker by its label, and the title of its choice.
inline platform::ui::MenuButtonNode& popUp(platform::ui::ViewDriver& d, std::string_view label) {
    return menuButtonIn(named(d, label));
}
inline std::string choiceIn(platform::ui::ViewDriver& d, std::string_view label) {
    return named(d, label).accessibility().value.value_or("");
}

// A launch menu by its title: it reads "<title>: <value>" ("Tree: Oak").
inline platform::ui::Inspected launchMenuView(platform::ui::ViewDriver& d, std::string_view title) {
    return labelled(d, [title](const std::string& l) { return l.starts_with(std::string(title) + ": "); });
}
inline platform::ui::MenuButtonNode& launchMenu(platform::ui::ViewDriver& d, std::string_view title) { return menuButtonIn(launchMenuView(d, title)); }
inline std::string launchMenuLabel(platform::ui::ViewDriver& d, std::string_view title) { return launchMenuView(d, title).accessibilityLabel(); }

// The titles of a menu's checked items.
inline std::vector<std::string> checkedItems(platform::ui::MenuButtonNode& menu) {
    std::vector<std::string> titles;
    for (const auto& item : menu.items())
        if (item.checked) titles.push_back(item.title);
    return titles;
}

} // namespace orvane::testing
