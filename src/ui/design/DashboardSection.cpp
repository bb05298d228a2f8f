/*
 * Maps each sidebar section to its raw value, title and symbol through one switch apiece, and
 * finds a section again from its raw value.
 */
#include "ui/design/DashboardSection.h"

namespace orvane {

std::string_view toString(DashboardSection section) {
    switch (section) {
    case DashboardSection::today: return "today";
    case DashboardSection::world: return "world";
    case DashboardSection::progress: return "progress";
    case DashboardSection::history: return "history";
    case DashboardSection::settings: return "settings";
    }
    // Reached only by a value outside the enum's cases, which then reads as today here, in title()
    // and in systemImage().
    return "today";
}

std::optional<DashboardSection> dashboardSectionFromString(std::string_view text) {
    // Searching through toString() keeps the spellings in one place, but a new section is found
    // only once it is also in allDashboardSections.
    for (DashboardSection section : allDashboardSections)
        if (toString(section) == text) return section;
    return std::nullopt;
}

std::string_view title(DashboardSection section) {
    switch (section) {
    case DashboardSection::today: return "Today";
    case DashboardSection::world: return "World";
    case DashboardSection::progress: return "Progress";
    case DashboardSection::history: return "History";
    case DashboardSection::settings: return "Settings";
    }
    return "Today";
}

std::string_view systemImage(DashboardSection section) {
    switch (section) {
    case DashboardSection::today: return "sun.max";
    case DashboardSection::world: return "leaf";
    case DashboardSection::progress: return "chart.bar";
    case DashboardSection::history: return "clock";
    case DashboardSection::settings: return "slider.horizontal.3";
    }
    return "sun.max";
}

} // namespace orvane
