/*
 * Posts requests for the dashboard and works out the place each one leads to, as a pure step from
 * the old place to the new.
 */
#include "ui/design/DashboardNavigationState.h"

namespace orvane {

using Destination = DashboardNavigationState::Destination;

void DashboardNavigationState::post(Destination destination) {
    if (destination == Destination::dashboard) return;
    // Stored before the count goes up: an observer told of the new revision would otherwise read
    // the previous destination.
    destination_ = destination;
    revision_.set(revision_.get() + 1);
}

DashboardPlace applying(Destination destination, DashboardPlace place) {
    switch (destination) {
    case Destination::dashboard: break;
    case Destination::today: place.section = DashboardSection::today; break;
    // With the World section shown and the sound page kept, `settings` opens sound while
    // `timerSettings` opens timer.
    case Destination::settings: place.section = DashboardSection::settings; break;
    case Destination::timerSettings:
        place.section = DashboardSection::settings;
        place.settingsSection = DashboardSettingsSection::timer;
        break;
    case Destination::soundSettings:
        place.section = DashboardSection::settings;
        place.settingsSection = DashboardSettingsSection::sound;
        break;
    case Destination::newProject:
        place.section = DashboardSection::settings;
        place.settingsSection = DashboardSettingsSection::projects;
        break;
    }
    return place;
}

} // namespace orvane
