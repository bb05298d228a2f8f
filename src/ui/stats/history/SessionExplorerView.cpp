#include "ui/stats/history/SessionExplorerView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ContentUnavailableView.h"
#include "platform/ui/Image.h"
#include "platform/ui/LazyList.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "stats/history/SessionExplorerIndex.h"
#include "stats/history/SessionExplorerSupport.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/stats/history/SessionExplorerParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace orvane {

using namespace platform::ui;
using history::Selection;
using history::WorldObjectLookup;

namespace {

constexpr double firstHeaderHeight = 40;
constexpr double headerHeight = 48;
constexpr double rowHeight = 50;

// What the page derives from the history and the world only when they change: the choices of
// the filter bar and the world objects by id.
struct PageCache {
    std::uint64_t historyRevision = 0;
    std::uint64_t projectsRevision = 0;
    bool hasListableSessions = false;
    std::vector<SessionExplorerProjectOption> projectChoices;
    bool hasUnassignedSessions = false;
    std::vector<std::string> worldChoices;

    std::uint64_t worldRevision = 0;
    std::shared_ptr<const WorldObjectLookup> objects;
};

// The list as one build showed it, for the rows the lazy list builds later and for the reactions
// that run after the build. The sessions it points to live in the controller's history; rows are
// only built while that history is the one the snapshot was taken from.
struct ListSnapshot {
    std::vector<const FocusSession*> listed{};
    std::vector<SessionDayGroup> groups{};
    struct Item {
        std::size_t group = 0;
        const FocusSession* session = nullptr;  // none: the group's day header
    };
    std::vector<Item> items{};
    std::uint64_t historyRevision = 0;
    std::uint64_t worldRevision = 0;
    std::shared_ptr<const WorldObjectLookup> objects{};
    std::optional<UUID> selected{};
    std::set<Date> expandedDays{};
    Date now;
    platform::Calendar calendar;

    bool isExpanded(std::size_t group) const { return group == 0 || expandedDays.count(groups[group].day) != 0; }
    const FocusSession* find(const std::optional<UUID>& id) const {
        if (!id) return nullptr;
        for (const FocusSession* session : listed)
            if (session->id == *id) return session;
        return nullptr;
    }
};

// Changes whenever the listed sessions or their order change. Within one history the sessions
// are told apart by where they are kept, which reads none of them; a new history counts as a
// change, and the selection's repair that follows it changes nothing when the list is the same.
std::uint64_t fingerprint(const std::vector<const FocusSession*>& listed, std::uint64_t historyRevision) {
    std::uint64_t hash = hashCombine(historyRevision, listed.size());
    for (const FocusSession* session : listed) hash = hashCombine(hash, reinterpret_cast<std::uintptr_t>(session));
    return hash;
}

View titleRow(std::size_t count) {
    char number[32];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(count));
    return HStack(VerticalAlignment::bottom, 18,
                  {VStack(HorizontalAlignment::leading, 4,
                          {Text("History").font(OrvaneFont::display40()).foreground(OrvanePalette::textPrimary()),
                           Text("Every focus session, newest first.").font(OrvaneFont::regular14()).foreground(OrvanePalette::textSecondary())}),
                   Spacer(16),
                   HStack(VerticalAlignment::firstTextBaseline, 5,
                          {Text(number).font(OrvaneFont::display22()).monospacedDigit().foreground(OrvanePalette::textPrimary()),
                           Text(count == 1 ? "session" : "sessions").font(OrvaneFont::regular14()).foreground(OrvanePalette::textSecondary())})
                       .accessibilityElement(AccessibilityChildren::combine)});
}

// The id of the list's row at `index`: a session's own, a header's its day.
ViewID itemID(const ListSnapshot& list, std::size_t index) {
    const auto& item = list.items[index];
    if (item.session) return ViewID(item.session->id);
    // A damaged day that no whole number can hold goes by its place.
    const double day = list.groups[item.group].day.secondsSinceReferenceDate;
    if (std::isfinite(day) && std::abs(day) < 9.0e18) return ViewID(static_cast<std::int64_t>(day));
    return ViewID("day at " + std::to_string(index));
}

// Where the keyboard stands in the list: the row the list's keys moved it to, which takes the
// focus once it is built (`keyed`), and the row that holds it now (`at`, kept as the focus moves
// without building the page again).
struct ListKeyboard {
    State<std::optional<ViewID>> keyed;
    std::shared_ptr<std::optional<ViewID>> at;

    Binding<bool> focus(const ViewID& id) const {
        return Binding<bool>([keyed = keyed, id] { return keyed.get() == id; },
                             [keyed = keyed, at = at, id](bool focused) {
                                 if (focused) *at = id;
                                 else if (*at == id) at->reset();
                                 if (!focused && keyed.get() == id) keyed.set(std::nullopt);
                             });
    }
};

View dayHeader(const ListSnapshot& list, std::size_t index, const State<std::set<Date>>& expandedDays, const ListKeyboard& keyboard) {
    const std::size_t group = list.items[index].group;
    const bool isFirst = group == 0;
    const bool expanded = list.isExpanded(group);
    const Date day = list.groups[group].day;
    View chevron = isFirst ? View()
                           : Image::symbol(expanded ? "chevron.up" : "chevron.down")
                                 .font(Font::system(10, FontWeight::semibold))
                                 .foreground(OrvanePalette::textSecondary());
    View label = HStack(VerticalAlignment::firstTextBaseline,
                        {Text(SessionExplorerView::dayTitle(day, list.now, list.calendar))
                             .font(Font::named("Figtree-Bold", 14))
                             .foreground(OrvanePalette::textPrimary()),
                         Spacer(), Text(SessionExplorerView::daySummary(list.groups[group])).font(OrvaneFont::regular12()).foreground(OrvanePalette::textSecondary()),
                         chevron})
                     .padding(Edges::horizontal, 20)
                     .frame({.maxWidth = infinity, .minHeight = isFirst ? firstHeaderHeight : headerHeight, .maxHeight = isFirst ? firstHeaderHeight : headerHeight})
                     .contentShape(Rectangle());
    // The newest day is always open: its header toggles nothing, so it is no button to press,
    // but a row of the list the keys reach like the others.
    if (isFirst) return label.accessibilityElement(AccessibilityChildren::combine).focusable().focused(keyboard.focus(itemID(list, index)));
    label = label.overlay(Rectangle().fill(OrvanePalette::border()).frame({.height = 1}), Alignment::top());
    return Button(label, [expandedDays, day] { expandedDays.modify([&](std::set<Date>& days) { SessionExplorerView::toggleDay(day, false, days); }); })
        .buttonStyle(ButtonStyle::plain())
        .accessibilityValue(expanded ? "Expanded" : "Collapsed")
        .focused(keyboard.focus(itemID(list, index)));
}

// The row Home, End, Page Up or Page Down moves the keyboard to from the row it is on (`at`,
// else the selected session's), day headers counted as rows, a page being as many rows as
// `viewportHeight` shows; none for other keys.
std::optional<std::size_t> keyedRow(const ListSnapshot& list, const std::optional<ViewID>& at, std::uint32_t key, double viewportHeight) {
    if (list.items.empty()) return std::nullopt;
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(list.items.size()) - 1;
    std::optional<std::ptrdiff_t> from;
    for (std::ptrdiff_t i = 0; i <= last && !from; ++i)
        if (at && itemID(list, static_cast<std::size_t>(i)) == *at) from = i;
    for (std::ptrdiff_t i = 0; i <= last && !from; ++i)
        if (const FocusSession* s = list.items[static_cast<std::size_t>(i)].session; s && list.selected && s->id == *list.selected) from = i;
    const std::ptrdiff_t page = std::max<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(std::isfinite(viewportHeight) ? viewportHeight / rowHeight : 1));
    namespace keys = platform::display::keys;
    std::ptrdiff_t to = 0;
    switch (key) {
    case keys::home: to = 0; break;
    case keys::end: to = last; break;
    case keys::pageDown: to = from.value_or(0) + page; break;
    case keys::pageUp: to = from.value_or(0) - page; break;
    default: return std::nullopt;
    }
    return static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(to, 0, last));
}

View sessionList(std::shared_ptr<const ListSnapshot> list, FocusAppController* controller, const Selection& selection,
                 const State<std::set<Date>>& expandedDays, const ListKeyboard& keyboard, std::shared_ptr<double> viewport) {
    LazyRows rows;
    rows.count = list->items.size();
    rows.id = [list](std::size_t i) { return itemID(*list, i); };
    rows.estimatedHeight = [list](std::size_t i) {
        const auto& item = list->items[i];
        return item.session ? rowHeight : item.group == 0 ? firstHeaderHeight : headerHeight;
    };
    rows.build = [list, controller, selection, expandedDays, keyboard](std::size_t i) -> View {
        // A history or world changed since: the page is about to be built again.
        if (controller->sessionHistory().revision() != list->historyRevision || controller->worldState().revision() != list->worldRevision)
            return View();
        const auto& item = list->items[i];
        if (!item.session) return dayHeader(*list, i, expandedDays, keyboard);
        const UUID id = item.session->id;
        // The row the list's keys moved to takes the keyboard focus once it is built.
        return history::sessionRow(*item.session, list->selected == id, *controller, *list->objects, list->calendar, [selection, id] { selection.set(id); })
            .focused(keyboard.focus(ViewID(id)));
    };
    return ScrollViewReader([rows, list, selection, keyboard, viewport](ScrollViewProxy proxy) {
        // Home, End, Page Up and Page Down move the keyboard through the list's rows, day headers
        // among them, as in a desktop list, and the selection with it onto a session.
        auto keys = [list, selection, keyboard, viewport, proxy](const KeyEvent& k) {
            if (k.modifiers.withoutLocks() != Modifiers()) return false;
            const std::optional<std::size_t> to = keyedRow(*list, *keyboard.at, k.keysym, *viewport);
            if (!to) return false;
            if (const FocusSession* session = list->items[*to].session) selection.set(session->id);
            const ViewID id = itemID(*list, *to);
            keyboard.keyed.set(id);
            // It stands there already: the row tells where the keyboard is only when it moves
            // by other means.
            *keyboard.at = id;
            proxy.scrollTo(id);
            return true;
        };
        return ScrollView(LazyVList(rows).padding(Edges::vertical, 8).onKeyPress(keys))
            .scrollIndicators(ScrollIndicatorVisibility::automatic)
            .onSizeChange([viewport](Size size) { *viewport = size.height; });
    });
}

} // namespace

void history::Selection::set(const std::optional<UUID>& session) const {
    if (id.get() == session) return;
    id.set(session);
    copiesIntention.set(false);
    preparationMessage.set(std::nullopt);
}

View SessionExplorerView::body(Context& context) const {
    // What the page reads, and nothing else: the clock of a running session ticks without it.
    context.observe(controller->sessionHistory());
    context.observe(controller->worldState());
    context.observe(controller->projects());
    context.observe(controller->activeSession());
    context.observe(controller->pendingBreakKind());
    context.observe(controller->settings());
    context.observe(controller->taskSync().sessionTasks);
    context.observeCalendarDay();
    auto query = context.state(SessionExplorerQuery::defaultQuery());
    Selection selection{context.state(std::optional<UUID>()), context.state(false), context.state(std::optional<std::string>())};
    auto expandedDays = context.state(std::set<Date>());
    ListKeyboard keyboard{context.state(std::optional<ViewID>()), *context.state(std::make_shared<std::optional<ViewID>>())};
    auto viewport = context.state(std::make_shared<double>(0.0));
    auto searchIsFocused = context.state(false);
    auto index = context.state(std::make_shared<SessionExplorerIndex>());
    auto cache = context.state(std::make_shared<PageCache>());

    // The user's calendar and zone as they are now, read at every draw.
    const platform::Calendar calendar = platform::Calendar::current();
    const Date now = context.clock().now();
    FocusAppController* c = controller;
    const auto& history = c->sessionHistory();
    const auto& tasks = c->taskSync().sessionTasks;
    SessionExplorerTexts texts{c->projects().revision(), tasks.revision(), [c](const std::optional<UUID>& id) { return c->projectName(id); },
                               [&tasks](const SessionExplorerTexts::TaskTitleVisitor& visit) {
                                   for (const auto& [session, task] : tasks.get()) visit(session, task.title);
                               }};
    SessionExplorerIndex& explorer = **index;
    auto list = std::make_shared<ListSnapshot>(ListSnapshot{.now = now, .calendar = calendar});
    list->listed = explorer.filteredSessions(history, *query, now, calendar, texts);

    // What the listable sessions decide (the placeholder and the choices) changes only with the
    // history and the projects.
    PageCache& kept = **cache;
    if (kept.historyRevision != history.revision() || kept.projectsRevision != c->projects().revision()) {
        const auto listable = explorer.filteredSessions(history, SessionExplorerQuery::defaultQuery(), now, calendar);
        kept.historyRevision = history.revision();
        kept.projectsRevision = c->projects().revision();
        kept.hasListableSessions = !listable.empty();
        kept.projectChoices = projectChoices(listable, *c);
        kept.hasUnassignedSessions = hasUnassignedSessions(listable);
        kept.worldChoices = worldChoices(listable);
    }
    if (!kept.objects || kept.worldRevision != c->worldState().revision()) {
        kept.worldRevision = c->worldState().revision();
        kept.objects = std::make_shared<const WorldObjectLookup>(c->worldState().get().objects);
    }

    list->groups = explorer.dayGroups(list->listed, calendar);
    list->historyRevision = history.revision();
    list->worldRevision = kept.worldRevision;
    list->objects = kept.objects;
    list->selected = *selection.id;
    list->expandedDays = *expandedDays;
    for (std::size_t g = 0; g < list->groups.size(); ++g) {
        list->items.push_back({g, nullptr});
        if (!list->isExpanded(g)) continue;
        for (const FocusSession* session : list->groups[g].sessions) list->items.push_back({g, session});
    }
    std::shared_ptr<const ListSnapshot> shown = list;

    View listColumn;
    if (shown->listed.empty())
        listColumn = !kept.hasListableSessions
                         ? ContentUnavailableView("No focus history yet", "clock", "Completed and cancelled focus sessions will appear here.")
                         : ContentUnavailableView("No matching sessions", "line.3.horizontal.decrease.circle", "Try changing the search or filters.");
    else
        listColumn = sessionList(shown, c, selection, expandedDays, keyboard, *viewport);
    listColumn = listColumn.foreground(OrvanePalette::textPrimary())
                     .frame({.minWidth = 360, .maxWidth = infinity, .maxHeight = infinity})
                     .modifier(OrvaneCardModifier{})
                     .clipShape(RoundedRectangle(18))
                     .accessibilityIdentifier("history.sessions");

    View detailColumn = View(history::DetailPane{c, shown->find(*selection.id), selection, onShowReward, onShowNextFocus, now, calendar})
                            .frame({.width = 320})
                            .frame({.maxHeight = infinity, .alignment = Alignment::top()})
                            .accessibilityIdentifier("history.details");

    View filterBar = history::FilterBar{query, searchIsFocused, kept.projectChoices, kept.hasUnassignedSessions, kept.worldChoices};

    const std::optional<UUID> requested = requestedSessionID;
    return VStack(HorizontalAlignment::leading, 18,
                  {showsHeader ? titleRow(shown->listed.size()) : View(), filterBar,
                   HStack(VerticalAlignment::top, 20, {listColumn, detailColumn}).frame({.maxHeight = infinity, .alignment = Alignment::topLeading()})})
        .padding(EdgeInsets{showsHeader ? 30.0 : 0.0, 32, 30, 32})
        .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
        .background(View(OrvanePalette::canvas()))
        .onAppear([shown, selection, expandedDays, requested] {
            auto chosen = applyRequestedSession(requested, selection.id.get(), shown->listed);
            selection.set(SessionExplorerSupport::resolvedSelection(chosen, shown->listed));
            expandedDays.modify([&](std::set<Date>& days) { expandSelectedDay(shown->find(selection.id.get()), shown->calendar, days); });
        })
        .onChange(requested, [shown, selection, expandedDays, requested] {
            selection.set(applyRequestedSession(requested, selection.id.get(), shown->listed));
            expandedDays.modify([&](std::set<Date>& days) { expandSelectedDay(shown->find(selection.id.get()), shown->calendar, days); });
        })
        .onChange(fingerprint(shown->listed, shown->historyRevision), [shown, selection] {
            selection.set(SessionExplorerSupport::resolvedSelection(selection.id.get(), shown->listed));
        });
}

} // namespace orvane
