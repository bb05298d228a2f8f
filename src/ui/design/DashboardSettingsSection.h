#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The pages of the dashboard's Settings section. The raw value is the case's own name and is also
// its identity. The declared order begins with `legal`; the settings list shows them by group
// (`dashboardSettingsGroups`), where `legal` comes last.
enum class DashboardSettingsSection { legal, timer, sound, notifications, look, projects, integrations, privacy, updates };

inline constexpr std::array<DashboardSettingsSection, 9> allDashboardSettingsSections{
    DashboardSettingsSection::legal,        DashboardSettingsSection::timer,   DashboardSettingsSection::sound,
    DashboardSettingsSection::notifications, DashboardSettingsSection::look,   DashboardSettingsSection::projects,
    DashboardSettingsSection::integrations, DashboardSettingsSection::privacy, DashboardSettingsSection::updates};

std::string_view toString(DashboardSettingsSection section);
// Exact, case-sensitive match of a raw value.
std::optional<DashboardSettingsSection> dashboardSettingsSectionFromString(std::string_view text);

// The page's name in the list and in its header ("Wallpaper & look").
std::string_view title(DashboardSettingsSection section);
// The one line under the page's header.
std::string_view subtitle(DashboardSettingsSection section);
// Fixed lower-case words that find the page in the settings search, in their order.
const std::vector<std::string>& searchKeywords(DashboardSettingsSection section);
// What the search matches: the lower-cased title first, then the keywords.
std::vector<std::string> searchTerms(DashboardSettingsSection section);

// A heading of the settings list with its pages; the title is also its identity.
struct DashboardSettingsSectionGroup {
    std::string title;
    std::vector<DashboardSettingsSection> sections;
    bool operator==(const DashboardSettingsSectionGroup&) const = default;
};

// "Focus" (timer, sound, notifications), "World" (look, projects) and "App" (integrations,
// privacy, updates, legal), always in this order.
const std::vector<DashboardSettingsSectionGroup>& dashboardSettingsGroups();

} // namespace orvane
