#pragma once

// The whole content of the tray popover. It shows one of three faces: the welcome page on the
// first run (until onboarding is done or a session runs), the start panel while nothing runs
// (with the release-notice bar above it when there is a notice and room), and the session panel
// otherwise. It reports the size of the face it shows; everything else goes to the host.

#include "platform/display/Geometry.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "ui/design/DashboardNavigationState.h"

#include <functional>

namespace orvane {

class FocusAppController;
class ReleaseNotice;
class TimerSurfaceLimits;

// The welcome page's focusable controls.
enum class PopoverFocusTarget { intention, primaryAction };

struct ContentView {
    // Posted by the shell, without an object, a turn after it has shown the popover.
    static constexpr const char* popoverDidOpenNotification = "orvane.popover.didOpen";

    FocusAppController& controller;
    TimerSurfaceLimits& surfaceLimits;
    ReleaseNotice& releaseNotice;
    std::function<void(DashboardNavigationState::Destination)> onNavigate;
    std::function<void()> onOpenDashboard;
    std::function<void()> onToggleFennolux;
    // The size the content would like; reported when a face appears and whenever it changes.
    std::function<void(platform::display::Size)> onPreferredSizeChange;

    platform::ui::View body(platform::ui::Context& context) const;

    bool showsWelcome() const;
    // A notice, and room for its bar: 644 points of height with a connected task integration,
    // 600 without.
    bool showsReleaseNotice() const;
    // The start panel's size as it asks for it, with the release bar above it where one shows.
    platform::display::Size startSurfaceSize(platform::display::Size panel) const;
    platform::display::Size welcomeSize(const platform::ui::Environment& environment) const;
    static bool usesStandardTextSize(const platform::ui::Environment& environment);
};

} // namespace orvane
