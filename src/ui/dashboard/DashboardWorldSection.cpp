/*
 * Converts a World section to its raw value, back again, and to its segment label; parsing
 * compares against toString for each listed section, so both directions share one spelling.
 */
#include "ui/dashboard/DashboardWorldSection.h"

namespace orvane {

std::string_view toString(DashboardWorldSection section) {
    return section == DashboardWorldSection::archive ? "archive" : "live";
}

std::optional<DashboardWorldSection> dashboardWorldSectionFromString(std::string_view text) {
    for (DashboardWorldSection section : allDashboardWorldSections)
        if (toString(section) == text) return section;
    return std::nullopt;
}

std::string_view segmentLabel(DashboardWorldSection section) {
    return section == DashboardWorldSection::archive ? "Chapters" : "Live";
}

} // namespace orvane
