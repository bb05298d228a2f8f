#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// The places of the dashboard's sidebar, in their order. The raw value is the case's own name and
// is also its identity.
enum class DashboardSection { today, world, progress, history, settings };

inline constexpr std::array<DashboardSection, 5> allDashboardSections{
    DashboardSection::today, DashboardSection::world, DashboardSection::progress, DashboardSection::history, DashboardSection::settings};

std::string_view toString(DashboardSection section);
// Exact, case-sensitive match of a raw value: "Today" or "" is no section.
std::optional<DashboardSection> dashboardSectionFromString(std::string_view text);

// "Today", "World", "Progress", "History", "Settings".
std::string_view title(DashboardSection section);
// The symbol before the title in the sidebar.
std::string_view systemImage(DashboardSection section);

} // namespace orvane
