/*
 * Checks what the History page's filter bar shows and how its controls act on the session list.
 * The HistoryFilterRules tests call static functions of SessionExplorerView with values built by
 * hand, while the HistoryFilterBar tests work a whole page through the driver. Those store their
 * sessions and projects first, because the first call that reaches d() launches the controller and
 * builds the page. After that they choose or tap, and read the result back from accessibility
 * values, menu entries and shown texts.
 */
#include "HistoryFixture.h"

#include "platform/ui/nodes/MenuNodes.h"
#include "platform/ui/nodes/ShapeNode.h"
#include "platform/ui/nodes/TextFieldNode.h"
#include "ui/design/DesignTestSupport.h"

namespace orvane {
namespace {

using namespace platform::ui;
namespace keys = platform::display::keys;
using test::describe;

struct HistoryFilterBar : testing::HistoryFixture {
    FocusProject alpha = project("alpha");
    FocusProject beta = project("Beta");
    // The archive date is what makes this project show as "Old (Archived)".
    FocusProject old = project("Old", "#777777", Date(2000));

    // The titles of a menu's entries, with "✓ " before the one that is ticked.
    std::vector<std::string> entries(std::string_view menu) {
        // The labelled node need not be the button itself, so the search goes down from it. The
        // dynamic_cast in the predicate is what makes the static_cast below valid.
        auto found = d().label(menu).find([](const Node& n) { return dynamic_cast<const MenuButtonNode*>(&n) != nullptr; });
        std::vector<std::string> titles;
        // Only actions are kept, so an index such as entries("Project")[3] counts choices and no
        // other kind of item.
        for (const auto& item : static_cast<const MenuButtonNode&>(found.node()).items())
            if (item.kind == MenuItem::Kind::action) titles.push_back((item.checked ? "✓ " : "") + item.title);
        return titles;
    }
    std::string value(std::string_view label) { return d().accessibilityElement(label).value; }
    SessionExplorerStatusFilter shownStatus() {
        return value("Hide cancelled") == "on" ? SessionExplorerStatusFilter::completed : SessionExplorerStatusFilter::all;
    }
    // The outline of the search field's frame.
    Inspected searchOutline() {
        // Climbs from the labelled field to the nearest Overlay above it, whose last child is
        // taken as the outline. The tree is walked again on each call, so a reading after a change
        // of focus or colours is current.
        auto frame = d().label("Search sessions").parent();
        while (frame && std::string_view(frame.node().kindName()) != "Overlay") frame = frame.parent();
        return frame.children().back();
    }
};

TEST(HistoryFilterRules, TheFiltersLabelCountsWorldPeriodAndCancelledOnly) {
    struct Case {
        SessionExplorerQuery query;
        const char* label;
    };
    // Starts from a default query and applies one change, so a case names only the fields that
    // differ.
    auto with = [](auto change) {
        SessionExplorerQuery q;
        change(q);
        return q;
    };
    // World, period and cancelled-only add one each: seven days with a world gives 2, and today
    // with a world and cancelled-only gives 3. Completed-only, search text and the project leave
    // the label without a number.
    const Case cases[] = {
        {{}, "Filters"},
        {with([](auto& q) { q.status = SessionExplorerStatusFilter::completed; }), "Filters"},
        {with([](auto& q) { q.status = SessionExplorerStatusFilter::cancelled; }), "Filters · 1"},
        {with([](auto& q) { q.searchText = "deep"; }), "Filters"},
        {with([](auto& q) { q.project = SessionExplorerProjectFilter::unassigned(); }), "Filters"},
        {with([](auto& q) {
             q.period = SessionExplorerPeriod::sevenDays;
             q.world = SessionExplorerWorldFilter::world("tannewyk");
         }),
         "Filters · 2"},
        {with([](auto& q) {
             q.period = SessionExplorerPeriod::today;
             q.world = SessionExplorerWorldFilter::world("mars");
             q.status = SessionExplorerStatusFilter::cancelled;
         }),
         "Filters · 3"},
    };
    for (const auto& c : cases) EXPECT_EQ(SessionExplorerView::filtersLabel(c.query), c.label);
}

TEST(HistoryFilterRules, TheProjectTitleFollowsTheFilterOrFallsBackToAll) {
    UUID id = UUID::random();
    std::vector<SessionExplorerProjectOption> choices{{id, "Book"}};
    EXPECT_EQ(SessionExplorerView::projectFilterTitle(SessionExplorerProjectFilter::all(), choices), "All projects");
    EXPECT_EQ(SessionExplorerView::projectFilterTitle(SessionExplorerProjectFilter::unassigned(), {}), "Unassigned");
    EXPECT_EQ(SessionExplorerView::projectFilterTitle(SessionExplorerProjectFilter::project(id), choices), "Book");
    // An id that is not among the choices gives the short "All", not the "All projects" of the
    // unfiltered title.
    EXPECT_EQ(SessionExplorerView::projectFilterTitle(SessionExplorerProjectFilter::project(UUID::random()), choices), "All");
}

TEST_F(HistoryFilterBar, ChoicesNameArchivedAndUnknownProjectsAndEveryUnknownWorld) {
    auto mars = session(local(3, 2, 8, 0), 25, alpha.id, "On mars");
    mars.worldID = "mars";
    auto venus = session(local(3, 2, 7, 0), 25, beta.id, "On venus");
    venus.worldID = "venus";
    storeAll({session(local(3, 2, 9, 0), 25, beta.id), session(local(3, 1, 9, 0), 25, alpha.id), session(local(3, 1, 8, 0), 25, old.id),
              session(local(3, 1, 7, 0), 25, UUID::random()), mars, venus},
             {}, {alpha, beta, old});
    // A byte comparison would put "Beta" before "alpha", since capitals come first. The session
    // with a random project id has no stored project behind it and is listed last, as "Unavailable
    // Project".
    EXPECT_EQ(entries("Project"), (std::vector<std::string>{"✓ All projects", "alpha", "Beta", "Old (Archived)", "Unavailable Project"}));
    // Status, period and world are three groups in one flat list, each with its own tick. The two
    // unknown worlds keep an entry each, though both read the same.
    EXPECT_EQ(entries("More filters"), (std::vector<std::string>{"✓ All", "Completed", "Cancelled", "✓ All Time", "Today", "7 Days", "30 Days",
                                                                 "✓ All worlds", "Tannewyk", "Unavailable World", "Unavailable World"}));
    auto listable = std::vector<const FocusSession*>{};
    for (const auto& s : c().sessionHistory().get()) listable.push_back(&s);
    EXPECT_EQ(SessionExplorerView::worldChoices(listable), (std::vector<std::string>{"tannewyk", "mars", "venus"}));
    // A session whose project is unknown still carries a project id, so it does not count as
    // unassigned.
    EXPECT_FALSE(SessionExplorerView::hasUnassignedSessions(listable));

    choose("Project", "Old (Archived)");
    EXPECT_EQ(value("Project"), "Old (Archived)");
    EXPECT_EQ(entries("Project")[3], "✓ Old (Archived)");
    // The first entry with this text is tapped. Whether that is mars or venus, its session belongs
    // to alpha or Beta, so nothing is left under the Old filter.
    choose("More filters", "Unavailable World");
    EXPECT_TRUE(d().text("No matching sessions"));
}

TEST_F(HistoryFilterBar, TheUnassignedEntryListsTheSessionsWithoutAProject) {
    storeAll({session(local(3, 2, 9, 0), 25, alpha.id, "Kept"), session(local(3, 2, 8, 0), 25, std::nullopt, "Loose")}, {}, {alpha});
    // The entry depends on a session without a project: in the test above there is none, and the
    // menu ends without it.
    EXPECT_EQ(entries("Project").back(), "Unassigned");
    choose("Project", "Unassigned");
    EXPECT_EQ(value("Project"), "Unassigned");
    EXPECT_TRUE(d().text("Loose"));
    EXPECT_FALSE(d().text("Kept"));

    // Archiving a project renames its entry and the menu's title with it.
    choose("Project", "alpha");
    EXPECT_EQ(value("Project"), "alpha");
    // No rebuildPage() is needed: the shown page follows the controller's change, and the filter
    // holds the project's id, so it stays on the renamed project.
    c().archiveProject(alpha.id);
    EXPECT_EQ(value("Project"), "alpha (Archived)");
}

TEST_F(HistoryFilterBar, TheDefaultBarAndTheStatusControlsAgree) {
    storeAll({session(local(3, 2, 9, 0), 25, alpha.id, "Done"), cancelled(local(3, 2, 8, 0), 5, 25, alpha.id, "Dropped")}, {}, {alpha});
    EXPECT_EQ(value("Project"), "All projects");
    EXPECT_EQ(value("Hide cancelled"), "off");
    EXPECT_EQ(value("More filters"), "Filters");

    // Turning the switch on sets the status to completed, which the filter count leaves out, so
    // the menu's title stays "Filters".
    d().tap(d().text("Hide cancelled"));
    EXPECT_EQ(value("Hide cancelled"), "on");
    EXPECT_EQ(value("More filters"), "Filters");
    EXPECT_FALSE(d().text("Dropped"));

    // The switch and the menu show one shared status, so choosing cancelled-only here also turns
    // the switch off.
    choose("More filters", "Cancelled");
    EXPECT_EQ(value("Hide cancelled"), "off");
    EXPECT_EQ(value("More filters"), "Filters · 1");
    EXPECT_FALSE(d().text("Done"));

    d().tap(d().text("Hide cancelled"));  // cancelled-only becomes completed-only
    EXPECT_EQ(value("Hide cancelled"), "on");
    EXPECT_EQ(entries("More filters")[1], "✓ Completed");
    // Switching off leads to all, not back to the cancelled-only choice made earlier.
    d().tap(d().text("Hide cancelled"));
    EXPECT_EQ(entries("More filters")[0], "✓ All");

    choose("More filters", "Completed");
    EXPECT_EQ(value("Hide cancelled"), "on");
    EXPECT_EQ(value("More filters"), "Filters");
    choose("More filters", "7 Days");
    choose("More filters", "Tannewyk");
    // Completed adds nothing to the count; 7 Days and Tannewyk add one each.
    EXPECT_EQ(value("More filters"), "Filters · 2");
    d().tap(d().label("Search sessions"));
    d().type("Do");
    EXPECT_EQ(value("More filters"), "Filters · 2");
}

TEST_F(HistoryFilterBar, CtrlFPutsTheFocusInTheSearchWhichFiltersOnEveryKeystroke) {
    storeAll({session(local(3, 2, 9, 0), 25, alpha.id, "Outline chapter two"), session(local(3, 2, 8, 0), 25, alpha.id, "Outdoor walk"),
              session(local(3, 2, 7, 0), 25, alpha.id, "Reading")},
             {}, {alpha});
    // The scheme is fixed first because the colours expected below belong to one scheme each.
    d().setColorScheme(ColorScheme::light);
    EXPECT_EQ(searchOutline().strokeStyle()->lineWidth, 1);
    EXPECT_EQ(describe(*searchOutline().stroke()), "#201E1D@0.14");

    EXPECT_TRUE(d().key('f', platform::display::Modifier::control));
    auto* focused = dynamic_cast<TextFieldNode*>(d().graph().focusedNode());
    ASSERT_TRUE(focused);
    EXPECT_EQ(searchOutline().strokeStyle()->lineWidth, 2);
    EXPECT_EQ(describe(*searchOutline().stroke()), "#7A8A5E");
    d().setColorScheme(ColorScheme::dark);
    EXPECT_EQ(describe(*searchOutline().stroke()), "#AEBF92");

    // The count follows each keystroke: "w" drops "Reading", and "wa" leaves only "Outdoor walk".
    // At 1 the noun turns singular.
    EXPECT_TRUE(d().text("3"));
    d().type("w");  // "…two", "…walk"
    EXPECT_TRUE(d().text("2"));
    d().type("a");
    EXPECT_TRUE(d().text("1"));
    EXPECT_TRUE(d().text("session"));
    // Return must leave the focus in the field, and with it the thicker outline.
    d().key(keys::returnKey);
    EXPECT_TRUE(dynamic_cast<TextFieldNode*>(d().graph().focusedNode()));
    EXPECT_EQ(searchOutline().strokeStyle()->lineWidth, 2);
    EXPECT_EQ(*d().label("Focus session search").node().help, "Search intentions, tasks and projects (Ctrl+F)");
}

} // namespace
} // namespace orvane
