#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "ui/design/DashboardSettingsSection.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The left column of the dashboard's Settings section: the title, a search field, the pages in
// their groups, a line when the search finds nothing, and a footer about local data. It shows the
// open page but does not own it: choices go out through `onSelect` (also for the page already
// open), and the dashboard decides. The pages are one list of tabs, as a toolkit's notebook has:
// the open page's tab is where the keyboard lands in it, and a tab the keyboard moves to opens
// its page. The search text is the column's own and starts empty.
struct DashboardSettingsNavigation {
    platform::ui::Binding<DashboardSettingsSection> selection;   // only read
    std::set<DashboardSettingsSection> availableSections;
    std::map<DashboardSettingsSection, std::string> badges;
    std::function<void(DashboardSettingsSection)> onSelect;
    // Asks that the open page's tab take the keyboard (Settings opened from elsewhere); the tab
    // writes false once the keyboard leaves it.
    platform::ui::Binding<bool> openPageTakesKeyboard = platform::ui::Binding<bool>::constant(false);

    platform::ui::View body(platform::ui::Context& context) const;

    // The search text as matched: trimmed of white space and line breaks, lower-cased the same in
    // every locale. Accents are kept.
    static std::string normalizedQuery(std::string_view query);
    // The groups to list, in order, each cut down to its available pages that match: every page
    // when the query is blank, else those with a search term that contains the query. A group
    // without pages left is dropped; its own title is never searched.
    std::vector<DashboardSettingsSectionGroup> visibleGroups(std::string_view query) const;
    // Return in the search field: opens the first page listed, if any. The query stays.
    void submitSearch(std::string_view query) const;
};

} // namespace orvane
