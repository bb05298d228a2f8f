/*
 * Draws the bar that edits one shared SessionExplorerQuery: a search field, a project menu, a
 * checkbox and a menu of further filters. The controls keep no values of their own: they take
 * their titles, checkmarks and text from the query and write back by modifying a single field of
 * it. The checkbox and the Status entries work on the same field, so a change in one shows in the
 * other at the next drawing. Whether the search has the focus is a second shared state, set by the
 * magnifier and read by the frame around the field.
 */
#include "ui/stats/history/SessionExplorerParts.h"

#include "model/registry/WorldRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toggle.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/stats/history/SessionExplorerView.h"

namespace orvane::history {

using namespace platform::ui;

namespace {

// The font is created on the first call and reused after that.
const Font& menuFont() {
    static const Font font = Font::named("Figtree-SemiBold", 13);
    return font;
}

// Every control of the bar sits in the same frame: a 40-point card-filled rounded rectangle with
// a control border, which turns 2 points wide in the focus accent while the search has the focus.
View controlFrame(const View& control, bool isFocused = false) {
    return control.padding(Edges::horizontal, 12)
        .frame({.height = 40})
        .background(RoundedRectangle(11).fill(OrvanePalette::surface()))
        .overlay(RoundedRectangle(11).stroke(isFocused ? OrvanePalette::moss() : OrvanePalette::controlBorder(), isFocused ? 2 : 1));
}

// The title may be a project name of any length, so it is held to one line to fit the bar's fixed
// height.
View menuLabel(const std::string& title) {
    return HStack(6, {Text(title).font(menuFont()).foreground(OrvanePalette::textPrimary()).lineLimit(1),
                      Image::symbol("chevron.down").font(Font::system(9, FontWeight::semibold)).foreground(OrvanePalette::textTertiary())});
}

// A query changed in one field; every change filters the list at once.
template <class F> std::function<void()> edit(const State<SessionExplorerQuery>& query, F change) {
    // The query handle and the change are captured by value, since the menu action runs after body
    // has returned.
    return [query, change] { query.modify(change); };
}

} // namespace

View FilterBar::body() const {
    const SessionExplorerQuery& q = *query;
    // Copied so that the closures need not reach through `this` later.
    auto focus = searchIsFocused;
    // The magnifier is a button so that it can carry the keyboard shortcut. Press and shortcut
    // alike only set the focus state, and the field follows through its `focused` binding.
    View magnifier = Button(Image::symbol("magnifyingglass").foreground(OrvanePalette::textTertiary()), [focus] { focus.set(true); })
                         .buttonStyle(ButtonStyle::plain())
                         .keyboardShortcut(KeyEquivalent::character('f'), command)
                         .help("Search intentions, tasks and projects (Ctrl+F)")
                         .accessibilityLabel("Focus session search");
    // The field reads and writes the text in the query itself, so there is no second copy of it to
    // keep in step.
    auto search = Binding<std::string>([query = query] { return query->searchText; },
                                       [query = query](std::string text) { query.modify([&](SessionExplorerQuery& q) { q.searchText = std::move(text); }); });
    // Submitting sets the focus state to true again, so that the Return key does not take the user
    // out of the field.
    View field = TextField("Search intentions, tasks, projects", search)
                     .textFieldStyle(TextFieldStyle::plain)
                     .font(OrvaneFont::regular14())
                     .foreground(OrvanePalette::textPrimary())
                     .tint(OrvanePalette::moss())
                     .focused(searchIsFocused.binding())
                     .onSubmit([focus] { focus.set(true); })
                     .accessibilityLabel("Search sessions");
    // Only this control stretches. The other three are held to their natural width, so the search
    // field takes what is left, but not less than 190 points.
    View searchField = controlFrame(HStack(8, {magnifier, field}), *searchIsFocused).frame({.minWidth = 190, .maxWidth = infinity});

    std::vector<MenuItem> projects{MenuItem::button("All projects", edit(query, [](SessionExplorerQuery& q) { q.project = SessionExplorerProjectFilter::all(); }))
                                       .checkmark(q.project.kind == SessionExplorerProjectFilter::Kind::all)};
    for (const auto& choice : projectChoices) {
        // The closure needs its own id, as `choice` refers to a list that may be gone when the
        // entry is pressed.
        const UUID id = choice.id;
        // The checkmark compares the current filter with the very filter that this entry would
        // set, so mark and action stay in step.
        projects.push_back(MenuItem::button(choice.name, edit(query, [id](SessionExplorerQuery& q) { q.project = SessionExplorerProjectFilter::project(id); }))
                               .checkmark(q.project == SessionExplorerProjectFilter::project(id)));
    }
    if (hasUnassignedSessions)
        projects.push_back(MenuItem::button("Unassigned", edit(query, [](SessionExplorerQuery& q) { q.project = SessionExplorerProjectFilter::unassigned(); }))
                               .checkmark(q.project.kind == SessionExplorerProjectFilter::Kind::unassigned));
    // The same text is the visible label and the accessibility value, while the accessibility
    // label stays "Project", so a screen reader gives both the menu's purpose and its setting.
    const std::string projectTitle = SessionExplorerView::projectFilterTitle(q.project, projectChoices);
    View projectMenu = controlFrame(Menu(menuLabel(projectTitle), std::move(projects))
                                        .menuStyle(MenuStyle::borderlessButton)
                                        .accessibilityLabel("Project")
                                        .accessibilityValue(projectTitle))
                           .fixedSize();

    // The box is a two-way view of a three-way field: it is ticked for completed and unticked for
    // both all and cancelled. From cancelled, a tick sets completed and the next one sets all, so
    // the cancelled-only choice does not come back by itself.
    const bool hidesCancelled = q.status == SessionExplorerStatusFilter::completed;
    auto hideCancelled = Binding<bool>([hidesCancelled] { return hidesCancelled; }, [query = query](bool on) {
        query.modify([&](SessionExplorerQuery& q) { q.status = on ? SessionExplorerStatusFilter::completed : SessionExplorerStatusFilter::all; });
    });
    View checkbox = controlFrame(Toggle(Text("Hide cancelled").font(menuFont()).foreground(OrvanePalette::textPrimary()), hideCancelled)
                                     .toggleStyle(ToggleStyle::checkbox)
                                     .tint(OrvanePalette::accentControl()))
                        .fixedSize();

    std::vector<MenuItem> filters{MenuItem::heading("Status")};
    for (auto status : allSessionExplorerStatusFilters) {
        // The last branch takes whatever is left, so a status added to the list needs a branch of
        // its own here or it will be titled "Cancelled".
        const char* title = status == SessionExplorerStatusFilter::all ? "All" : status == SessionExplorerStatusFilter::completed ? "Completed" : "Cancelled";
        filters.push_back(MenuItem::button(title, edit(query, [status](SessionExplorerQuery& q) { q.status = status; })).checkmark(q.status == status));
    }
    filters.push_back(MenuItem::separator());
    filters.push_back(MenuItem::heading("Period"));
    // `title` is the free function for periods here; the variable of that name exists only inside
    // the loop above and does not hide it.
    for (auto period : allSessionExplorerPeriods)
        filters.push_back(MenuItem::button(std::string(title(period)), edit(query, [period](SessionExplorerQuery& q) { q.period = period; }))
                              .checkmark(q.period == period));
    filters.push_back(MenuItem::separator());
    filters.push_back(MenuItem::heading("World"));
    filters.push_back(MenuItem::button("All worlds", edit(query, [](SessionExplorerQuery& q) { q.world = SessionExplorerWorldFilter::all(); }))
                          .checkmark(q.world.kind == SessionExplorerWorldFilter::Kind::all));
    // The kind is tested before the id, so `worldID` counts only while a single world is chosen.
    // Worlds the registry does not know share one title, but each entry still filters by its own
    // id.
    for (const auto& world : worldChoices)
        filters.push_back(MenuItem::button(SessionExplorerView::worldTitle(world, WorldRegistry::shared()),
                                           edit(query, [world](SessionExplorerQuery& q) { q.world = SessionExplorerWorldFilter::world(world); }))
                              .checkmark(q.world.kind == SessionExplorerWorldFilter::Kind::world && q.world.worldID == world));
    const std::string filtersTitle = SessionExplorerView::filtersLabel(q);
    View filterMenu = controlFrame(Menu(menuLabel(filtersTitle), std::move(filters))
                                       .menuStyle(MenuStyle::borderlessButton)
                                       .accessibilityLabel("More filters")
                                       .accessibilityValue(filtersTitle))
                          .fixedSize();

    // `contain` keeps the four controls separately reachable for a screen reader instead of
    // merging them into one.
    return HStack(VerticalAlignment::center, 10, {searchField, projectMenu, checkbox, filterMenu}).accessibilityElement(AccessibilityChildren::contain);
}

} // namespace orvane::history
