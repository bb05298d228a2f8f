/*
 * Checks the settings column, from the search rules that decide which pages are listed to how its
 * rows look and respond. The query text is normalized, matched against the pages' search terms and
 * turned into groups of pages; Return or a tap reports a page through a callback. The column does
 * not change the open page here, because it is given a constant binding, so the tests read the
 * callback's record to see what was chosen. Rule tests call visibleGroups directly, and the others
 * drive the drawn column.
 */
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "ui/dashboard/DashboardSettingsNavigation.h"
#include "ui/design/DesignTestSupport.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace platform::ui;
using Settings = DashboardSettingsSection;
namespace keys = platform::display::keys;

std::set<Settings> allPages() { return {allDashboardSettingsSections.begin(), allDashboardSettingsSections.end()}; }

// The inputs of a settings column with ordinary defaults, which a test changes before it calls
// navigation(). The record of chosen pages sits behind a shared pointer, so the callback inside a
// view and the test see the same list.
struct Column {
    std::set<Settings> available = allPages();
    std::map<Settings, std::string> badges;
    Settings open = Settings::timer;
    std::shared_ptr<std::vector<Settings>> chosen = std::make_shared<std::vector<Settings>>();

    DashboardSettingsNavigation navigation() const {
        auto c = chosen;
        // The lambda holds its own reference to the record and does not point back at this Column.
        // The constant binding means a choice is recorded but the open page stays as it was.
        return {Binding<Settings>::constant(open), available, badges, [c](Settings s) { c->push_back(s); }};
    }
};

// "Group: Title, Title" per listed group.
std::vector<std::string> listed(const std::vector<DashboardSettingsSectionGroup>& groups) {
    std::vector<std::string> lines;
    for (const auto& g : groups) {
        std::string line = g.title + ":";
        // Each title is followed by a comma, the last one too, so expected lines end in one:
        // "Focus: Timer,".
        for (Settings s : g.sections) line += " " + std::string(title(s)) + ",";
        lines.push_back(line);
    }
    return lines;
}

TEST(DashboardSettingsSearch, QueriesListTheMatchingPagesInTheirGroups) {
    const std::vector<std::string> everything{"Focus: Timer, Sound, Notifications,", "World: Wallpaper & look, Projects,",
                                              "App: Integrations, Privacy & data, Updates, Legal & support,"};
    struct Case {
        const char* query;
        std::vector<std::string> listed;
    };
    // Blank queries count as no query and list everything, and case and outer spaces do not
    // matter. A query matches as one run of characters: "do not" finds Integrations but "not do"
    // finds nothing, and "PRIVACY & D" finds a title by its beginning. Groups without a match are
    // dropped.
    const Case cases[] = {
        {"", everything},
        {"   \n\t ", everything},
        {" TIMER ", {"Focus: Timer,"}},
        {"focus", {"Focus: Sound,", "App: Integrations,"}},   // the group's own title is not searched
        {"dnd", {"App: Integrations,"}},
        {"thème", {}},                                         // accents are not folded
        {"PRIVACY & D", {"App: Privacy & data,"}},
        {"do not", {"App: Integrations,"}},
        {"not do", {}},
        {"ÉCLAT", {}},
    };
    Column column;
    for (const auto& c : cases) EXPECT_EQ(listed(column.navigation().visibleGroups(c.query)), c.listed) << c.query;

    // A page that is not available must be neither found by search nor listed, while the rest of
    // its group stays in order.
    column.available.erase(Settings::updates);
    EXPECT_TRUE(column.navigation().visibleGroups("version").empty());
    EXPECT_EQ(listed(column.navigation().visibleGroups("")).back(), "App: Integrations, Privacy & data, Legal & support,");
    // Lower-casing keeps ß as it is and does not turn it into "ss".
    EXPECT_EQ(DashboardSettingsNavigation::normalizedQuery("  Straße\n"), "straße");
}

TEST(DashboardSettingsSearch, ReturnOpensTheFirstListedPageAndKeepsTheQuery) {
    Column column;
    ViewDriver d(column.navigation(), {228, 760});
    auto field = d.label("Search settings");
    d.tap(field);
    // With nothing typed, the first listed page is Timer, so Return chooses that one.
    d.key(keys::returnKey);
    EXPECT_EQ(*column.chosen, (std::vector<Settings>{Settings::timer}));

    d.type("sync");
    d.key(keys::returnKey);
    EXPECT_EQ(column.chosen->back(), Settings::integrations);
    EXPECT_FALSE(d.text("Timer"));

    // Typing goes on after the query that is still there, giving "synczzz". Nothing matches it, so
    // Return must choose nothing and the record stays at two entries.
    d.type("zzz");
    d.key(keys::returnKey);
    EXPECT_EQ(column.chosen->size(), 2u);
    EXPECT_TRUE(d.text("No settings match “synczzz”."));
}

TEST(DashboardSettingsSearch, TheNoMatchLineShowsTheQueryAsTyped) {
    Column column;
    ViewDriver d(column.navigation(), {228, 760});
    d.tap(d.label("Search settings"));
    // The message keeps the outer spaces, although matching trims them: what is shown is the text
    // in the field, not the normalized query.
    d.type("  thème ");
    auto line = d.text("No settings match “  thème ”.");
    ASSERT_TRUE(line);
    EXPECT_EQ(line.font().face, "Figtree-Regular");
    EXPECT_EQ(line.font().size, 12);
    // Still above the footer.
    EXPECT_LT(line.frame().maxY(), d.text("Projects and history stay on this computer.").frame().minY());
}

TEST(DashboardSettingsNavigation, RowsChooseTheirPageEvenWhenItIsOpenAndShowBadgesInAccentInk) {
    Column column;
    column.badges = {{Settings::integrations, "2 on"}};
    column.open = Settings::integrations;
    ViewDriver d(column.navigation(), {228, 760});
    // Integrations is the open page, so its badge lies on the selection fill. The pixel 4 points
    // left of the badge text is therefore expected in that fill and not in the column's own
    // colour.
    for (auto [scheme, ink, fill] : {std::tuple{ColorScheme::light, "#3D472B", "#E1EECC"}, std::tuple{ColorScheme::dark, "#AEBF92", "#2B3826"}}) {
        d.setColorScheme(scheme);
        auto badge = d.text("2 on");
        EXPECT_EQ(test::describe(*badge.fill()), ink);
        EXPECT_TRUE(d.accessibilityElement("Integrations 2 on").has(AccessibilityTrait::selected));
        EXPECT_EQ(test::describe(d.pixel({badge.frame().minX() - 4, badge.frame().midY()})), fill);
    }
    // Tapping the page that is already open must still be reported. After the second tap Sound
    // keeps its medium weight, since the constant binding leaves Integrations open.
    d.tap(d.text("Integrations"));
    d.tap(d.text("Sound"));
    EXPECT_EQ(*column.chosen, (std::vector<Settings>{Settings::integrations, Settings::sound}));
    EXPECT_EQ(d.text("Sound").font().face, "Figtree-Medium");
    EXPECT_EQ(d.text("Integrations").font().face, "Figtree-SemiBold");
    EXPECT_TRUE(d.text("FOCUS"));   // group titles as eyebrows
}

TEST(DashboardSettingsNavigation, TheColumnIs228PointsWideOnTheSidebarFill) {
    Column column;
    // The stack is wider than the column and a Spacer fills the rest, so the column has to keep
    // its own width. The pixel at 300 lies beyond 228 and must be fully transparent, while the one
    // at 5 shows the column's fill.
    ViewDriver d(HStack(0, {column.navigation(), Spacer()}), {400, 760});
    d.setColorScheme(ColorScheme::light);
    EXPECT_EQ(d.text("Settings").font().face, "Caprasimo-Regular");
    EXPECT_EQ(test::describe(d.pixel({5, 700})), "#F0E5D1");
    EXPECT_EQ(test::describe(d.pixel({300, 700})), "#000000@0.00");
    auto field = d.label("Search settings").frame();
    // 14 + 10 + 8 gives 32 as the leftmost start, and 228 - 14 - 10 gives 204 as the furthest end,
    // so the field stays inside its padding on both sides.
    EXPECT_GE(field.minX(), 14 + 10 + 8);
    EXPECT_LE(field.maxX(), 228 - 14 - 10);
}

} // namespace
} // namespace orvane
