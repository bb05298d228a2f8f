/*
 * Filters the settings sections by a typed query and draws what is left as grouped tabs, between a
 * search field and a closing note. The query is kept in the body's own state, and each build works
 * out the visible groups from it. Submitting the search runs the same filter, so it opens the
 * first row of the list on screen. Choosing a row only calls `onSelect`; `selection` is read here
 * but not written, which leaves the change of page to the owner.
 */
#include "ui/dashboard/DashboardSettingsNavigation.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "ui/dashboard/DashboardSettingsNavigationRow.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"

#include <algorithm>

namespace orvane {

using namespace platform::ui;

// "  Sound " becomes "sound", and a query of nothing but spaces becomes empty, which matches every
// section.
std::string DashboardSettingsNavigation::normalizedQuery(std::string_view query) {
    return platform::text::lowercased(platform::text::trimmed(query));
}

// A section stays if it is available and one of its search terms contains the query, at any
// position. The comparison is case-sensitive and the query is in lower case, so the terms must be
// too. Groups keep their order, and a group with no section left is dropped, title included.
std::vector<DashboardSettingsSectionGroup> DashboardSettingsNavigation::visibleGroups(std::string_view query) const {
    std::string needle = normalizedQuery(query);
    auto matches = [&needle](DashboardSettingsSection section) {
        if (needle.empty()) return true;
        auto terms = searchTerms(section);
        return std::any_of(terms.begin(), terms.end(), [&needle](const std::string& term) { return term.find(needle) != std::string::npos; });
    };
    std::vector<DashboardSettingsSectionGroup> visible;
    for (const auto& group : dashboardSettingsGroups()) {
        DashboardSettingsSectionGroup kept{group.title, {}};
        for (DashboardSettingsSection section : group.sections)
            if (availableSections.contains(section) && matches(section)) kept.sections.push_back(section);
        if (!kept.sections.empty()) visible.push_back(std::move(kept));
    }
    return visible;
}

void DashboardSettingsNavigation::submitSearch(std::string_view query) const {
    auto groups = visibleGroups(query);
    if (groups.empty() || !onSelect) return;
    // Taking the first section needs no check of its own, since `visibleGroups` returns no empty
    // group.
    onSelect(groups.front().sections.front());
}

View DashboardSettingsNavigation::body(Context& context) const {
    auto query = context.state<std::string>("");
    auto groups = visibleGroups(*query);
    DashboardSettingsSection open = selection.get();

    std::vector<View> column;
    column.push_back(Text("Settings").font(OrvaneFont::display28()).foreground(OrvanePalette::textPrimary()).padding(Edges::horizontal, 8));

    // The submit handler outlives this call, so it works on a copy. It reads the query when it
    // runs and not when the field was built.
    auto self = *this;
    View field = TextField("Search", query.binding())
                     .textFieldStyle(TextFieldStyle::plain)
                     .font(OrvaneFont::regular13())
                     .accessibilityLabel("Search settings")
                     .onSubmit([self, query] { self.submitSearch(*query); });
    column.push_back(HStack(8, {
                                   Image::symbol("magnifyingglass").font(Font::system(12, FontWeight::medium)).foreground(OrvanePalette::textTertiary()),
                                   field,
                               })
                         .padding(Edges::horizontal, 10)
                         .frame({.maxWidth = infinity, .minHeight = 36, .maxHeight = 36})
                         .background(RoundedRectangle(10).fill(OrvanePalette::surface()))
                         .overlay(RoundedRectangle(10).stroke(OrvanePalette::border(), 1)));

    for (const auto& group : groups) {
        std::vector<View> block{View(OrvaneEyebrow{group.title, OrvanePalette::textTertiary()}).padding(EdgeInsets{0, 10, 4, 10})};
        for (DashboardSettingsSection section : group.sections) {
            auto badge = badges.find(section);
            // The callback and the section are copied into the row's action, which runs long after
            // this loop has ended. Without a callback a click does nothing.
            auto choose = onSelect;
            auto chooseThis = [choose, section] {
                if (choose) choose(section);
            };
            View row = DashboardSettingsNavigationRow{
                std::string(title(section)),
                badge == badges.end() ? std::nullopt : std::optional<std::string>(badge->second),
                section == open,
                chooseThis,
            };
            if (section == open) {
                // The open page's tab is where the keyboard goes when the page it was on went
                // (Settings opened over another page), and where Settings opened asks it to be.
                Binding<bool> asked = openPageTakesKeyboard;
                // The setter passes on only the loss of focus: when the keyboard leaves this tab
                // the request is cleared, so a later build does not pull it back. Gaining focus
                // leaves the request standing.
                row = row.prefersDefaultFocus().focused(Binding<bool>([asked] { return asked.get(); },
                                                                      [asked](bool focused) {
                                                                          if (!focused && asked.get()) asked.set(false);
                                                                      }));
            }
            // An id taken from the section, not from its position, lets a row stay the same row
            // while the search adds or removes others around it.
            block.push_back(row.id(ViewID(toString(section))));
        }
        column.push_back(VStack(HorizontalAlignment::leading, 2, ViewList(std::move(block))).id(ViewID(group.title)));
    }
    // Quotes the query as it was typed, not its normalized form.
    if (groups.empty())
        column.push_back(Text("No settings match “" + *query + "”.").font(OrvaneFont::regular12()).foreground(OrvanePalette::textTertiary()).padding(Edges::horizontal, 10));

    column.push_back(Spacer(12));
    column.push_back(HStack(VerticalAlignment::top, 8, {
                                                           Image::symbol("lock").font(Font::system(11, FontWeight::medium)),
                                                           Text("Projects and history stay on this computer.").fixedSize(false, true),
                                                       })
                         .font(OrvaneFont::regular12())
                         .foreground(OrvanePalette::textSecondary())
                         .padding(Edges::horizontal, 10));

    View tabs = VStack(HorizontalAlignment::leading, 18, ViewList(std::move(column)))
                    // The sections as one list of tabs: one stop, the arrows going through them.
                    .accessibilityElement(AccessibilityChildren::contain)
                    .padding(EdgeInsets{30, 14, 18, 14});
    // The note keeps to the foot of a tall window; a short one scrolls the list instead.
    return FillingScrollView(tabs)
        .frame({.width = 228, .alignment = Alignment::leading()})
        .frame({.maxHeight = infinity, .alignment = Alignment::top()})
        .background(Rectangle().fill(OrvanePalette::sidebar()))
        .overlay(Rectangle().fill(OrvanePalette::hairline()).frame({.width = 1}), Alignment::trailing());
}

} // namespace orvane
