#pragma once

// The dashboard window's request channel. The popover, the quick focus panel and the main menu
// never reach into the window: they hand a destination to the window's owner, which posts it here,
// and the dashboard view, which observes `revision`, moves to the requested place. The owner makes
// one for the life of the process; it outlives the window, which may close and open again.

#include "platform/observe/Published.h"
#include "ui/design/DashboardSection.h"
#include "ui/design/DashboardSettingsSection.h"

#include <cstdint>
#include <optional>

namespace orvane {

class DashboardNavigationState {
public:
    enum class Destination { dashboard, today, settings, timerSettings, soundSettings, newProject };

    // How many requests have been posted; each adds exactly 1. The one published field: a change
    // of `destination` alone tells nobody.
    const platform::Published<std::int64_t>& revision() const { return revision_; }
    // The most recent request.
    Destination destination() const { return destination_; }

    // Assigns the destination, then counts the request, which tells the observers. The same
    // destination twice is two requests. `dashboard` only brings the window forward: it is never
    // posted.
    void post(Destination destination);

    DashboardNavigationState() = default;
    DashboardNavigationState(const DashboardNavigationState&) = delete;
    DashboardNavigationState& operator=(const DashboardNavigationState&) = delete;

private:
    platform::Published<std::int64_t> revision_{0};
    Destination destination_ = Destination::dashboard;
};

// Where the dashboard stands: the section shown (none reads as today) and the page of its Settings
// section, which it keeps while other sections are shown.
struct DashboardPlace {
    std::optional<DashboardSection> section;
    DashboardSettingsSection settingsSection = DashboardSettingsSection::timer;
    bool operator==(const DashboardPlace&) const = default;
};

// The place after a request: `settings` keeps the page shown last, `timerSettings`,
// `soundSettings` and `newProject` open their page, `dashboard` changes nothing. Applying a
// request again gives the same place.
DashboardPlace applying(DashboardNavigationState::Destination destination, DashboardPlace place);

} // namespace orvane
