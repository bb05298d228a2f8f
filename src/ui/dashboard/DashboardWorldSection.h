#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// The two views of the dashboard's World section: the live world, or the chapters of the world
// archive. The raw value is the case's own name and is also its identity.
enum class DashboardWorldSection { live, archive };

inline constexpr std::array<DashboardWorldSection, 2> allDashboardWorldSections{DashboardWorldSection::live,
                                                                              DashboardWorldSection::archive};

// "live", "archive".
std::string_view toString(DashboardWorldSection section);
// Exact, case-sensitive match of a raw value.
std::optional<DashboardWorldSection> dashboardWorldSectionFromString(std::string_view text);
// The segment's label: "Live", "Chapters".
std::string_view segmentLabel(DashboardWorldSection section);

} // namespace orvane
