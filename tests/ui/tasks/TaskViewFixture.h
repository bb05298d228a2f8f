#pragma once

// The task sync fixture for views: the views drawn through the driver on the fixture's loop, the
// user defaults as the standard ones (the picker and the settings page follow the stored theme),
// and a few helpers to find what a view shows.

#include "tasks/TaskSyncFixture.h"

#include "model/projects/FocusProject.h"
#include "platform/ui/ViewDriver.h"
#include "support/ProcessSettings.h"
#include "support/ScopedAppearance.h"
#include "support/SnapshotSupport.h"
#include "ui/design/OrvaneAppearanceTheme.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::testing {

struct TaskViewFixture : TaskSyncFixture {
    ScopedAppearance appearance;
    ScopedStandardDefaults standard{defaults};

    // The view in a driver on the loop, built and with every answer it asked for given.
    std::unique_ptr<platform::ui::ViewDriver> show(platform::ui::View view, platform::ui::Size size) {
        auto d = std::make_unique<platform::ui::ViewDriver>(std::move(view), size, platform::ui::Environment{}.withRunLoop(loop));
        d->update();
        settle();
        return d;
    }
    // Views that follow the stored theme draw in it; the others in the driver's scheme.
    void snapshotInBothThemes(platform::ui::ViewDriver& d, const std::string& name) {
        for (platform::ui::ColorScheme scheme : {platform::ui::ColorScheme::light, platform::ui::ColorScheme::dark}) {
            const bool dark = scheme == platform::ui::ColorScheme::dark;
            defaults.set(orvaneAppearanceThemeKey, dark ? "dark" : "cream");
            d.setColorScheme(scheme);
            settle();
            snapshot(d, name + (dark ? "-dark" : "-light"));
        }
    }

    static FocusProject project(std::string name, std::string colorHex) {
        FocusProject p;
        p.id = UUID::random();
        p.name = std::move(name);
        p.colorHex = std::move(colorHex);
        return p;
    }
    static bool has(platform::ui::ViewDriver& d, std::string_view text) { return !d.texts(text).empty(); }
    static bool hasElement(platform::ui::ViewDriver& d, const std::string& label) {
        std::function<bool(const std::vector<platform::ui::AccessibilityElement>&)> any =
            [&](const std::vector<platform::ui::AccessibilityElement>& elements) {
                for (const auto& e : elements)
                    if (e.label == label || any(e.children)) return true;
                return false;
            };
        return any(d.accessibilityElements());
    }
    static platform::ui::RGBA resolved(const platform::ui::Color& color, const platform::ui::Inspected& node) {
        return color.resolve(node.colorScheme());
    }
};

} // namespace orvane::testing
