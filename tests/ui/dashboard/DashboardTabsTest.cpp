// The dashboard's two lists of tabs, the sidebar's pages and Settings' sections: each tab answers
// the pointer, its accessible action and the arrows however its page was reached, and a page shown
// starts at its top.

#include "DashboardFixture.h"

#include "platform/display/InputEvent.h"
#include "platform/ui/AccessibilityTree.h"
#include "platform/ui/nodes/ScrollNode.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace platform::ui;
using Destination = DashboardNavigationState::Destination;
namespace keys = platform::display::keys;

// The World page opens on its live world, a layer kept in the window once shown.
std::string pageOf(DashboardSection section) {
    return section == DashboardSection::world ? "dashboard.liveWorld" : "dashboard." + std::string(toString(section));
}
std::string pageOf(DashboardSettingsSection section) { return "dashboard.settings." + std::string(toString(section)); }

struct DashboardTabs : testing::DashboardFixture {
    // The tab of that title, in the sidebar or in Settings' list.
    AccessibilityElement tab(std::string_view title) {
        settle();
        std::function<std::optional<AccessibilityElement>(const std::vector<AccessibilityElement>&)> find =
            [&](const std::vector<AccessibilityElement>& elements) -> std::optional<AccessibilityElement> {
            for (const auto& e : elements) {
                if (e.label == title && e.has(AccessibilityTrait::tab)) return e;
                if (auto inside = find(e.children)) return inside;
            }
            return std::nullopt;
        };
        auto found = find(window->accessibilityElements());
        if (!found) throw std::logic_error("no tab " + std::string(title));
        return *found;
    }
    // The sections as their list shows them.
    std::vector<DashboardSettingsSection> listedSections() {
        std::vector<DashboardSettingsSection> listed;
        const auto available = view().availableSettingsSections();
        for (const auto& group : dashboardSettingsGroups())
            for (DashboardSettingsSection s : group.sections)
                if (available.contains(s)) listed.push_back(s);
        return listed;
    }
    std::string focused() {
        settle();
        Node* n = window->graph().focusedNode();
        return n ? accessibleName(*n) : std::string();
    }
    // Every scroll view around the page and in it shows its top.
    ::testing::AssertionResult startsAtItsTop(const std::string& page) {
        settle();
        auto found = window->identifier(page);
        if (!found) return ::testing::AssertionFailure() << page << " is not shown";
        std::vector<const ScrollNode*> scrolls;
        for (const Node* n = found.node().parent(); n; n = n->parent())
            if (auto* s = dynamic_cast<const ScrollNode*>(n)) scrolls.push_back(s);
        for (auto& inside : found.findAll([](const Node& n) { return dynamic_cast<const ScrollNode*>(&n) != nullptr; }))
            scrolls.push_back(dynamic_cast<const ScrollNode*>(&inside.node()));
        for (const ScrollNode* s : scrolls)
            if (s->offset().y != 0) return ::testing::AssertionFailure() << page << " shows from " << s->offset().y << " points down";
        return ::testing::AssertionSuccess();
    }
    // Turns the wheel down over the page until it moves no further (or forty turns).
    double scrollDown(const std::string& page) {
        settle();
        const Rect frame = window->identifier(page).frame();
        const Point over{frame.midX(), std::max(frame.y, 0.0) + 80};
        for (int turn = 0; turn < 40 && window->scroll(over, 0, -120); ++turn) settle();
        settle();
        // How far down the scroll view around the page, or else the one in it, shows.
        auto found = window->identifier(page);
        for (const Node* n = &found.node(); n; n = n->parent())
            if (auto* s = dynamic_cast<const ScrollNode*>(n)) return s->offset().y;
        double furthest = 0;
        for (auto& inside : found.findAll([](const Node& n) { return dynamic_cast<const ScrollNode*>(&n) != nullptr; }))
            furthest = std::max(furthest, dynamic_cast<const ScrollNode*>(&inside.node())->offset().y);
        return furthest;
    }
};

enum class Way { pointer, action };

// Settings opened by a request (the tray's Settings…), then left for each other page and entered
// again by its tab: every section's tab still opens its page, by the pointer and by its action,
// and the page opened shows from its top, wherever the one before was scrolled to. (Settings
// entered again once put the keyboard on the open section's tab, whose page a focus resting
// there chose back at once.)
TEST_F(DashboardTabs, SectionsOpenByThePointerAndTheirActionEveryWaySettingsIsEntered) {
    launch();
    open(DashboardSection::today);
    auto choose = [&](std::string_view title, Way way) {
        if (way == Way::pointer) window->tap(Inspected(tab(title).node));
        else ASSERT_TRUE(accessibilityActivate(window->graph(), tab(title).node)) << title;
        settle();
    };
    const auto sections = listedSections();
    std::size_t next = 0;
    DashboardSettingsSection open = DashboardSettingsSection::timer;
    for (Way way : {Way::pointer, Way::action}) {
        for (const char* from : {"the menu", "Today", "World", "Progress", "History", "the menu"}) {
            SCOPED_TRACE(std::string(way == Way::pointer ? "pointer" : "action") + ", Settings entered after " + from);
            if (std::string(from) == "the menu") {
                navigation.post(Destination::settings);
            } else {
                choose(from, way);
                choose("Settings", way);
            }
            ASSERT_TRUE(shows(pageOf(open)));
            // Two sections each time, the second chosen from the first.
            for (int i = 0; i < 2; ++i) {
                if (sections[next % sections.size()] == open) ++next;
                const DashboardSettingsSection section = sections[next++ % sections.size()];
                scrollDown(pageOf(open));
                choose(title(section), way);
                EXPECT_TRUE(shows(pageOf(section))) << title(section);
                EXPECT_FALSE(shows(pageOf(open))) << title(open);
                EXPECT_TRUE(startsAtItsTop(pageOf(section)));
                open = section;
            }
        }
    }
}

// Each sidebar page scrolled down as far as the wheel takes it, then left for the next and
// entered again, in a window as small as the dashboard allows: it shows from its top each time.
TEST_F(DashboardTabs, EachSidebarPageEnteredAgainShowsFromItsTop) {
    launch();
    open(DashboardSection::today);
    window->setSize({1024, 560});
    const std::vector<DashboardSection> pages{DashboardSection::today, DashboardSection::world, DashboardSection::progress,
                                              DashboardSection::history};
    int scrolled = 0;
    for (Way way : {Way::pointer, Way::action}) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const DashboardSection page = pages[i], next = pages[(i + 1) % pages.size()];
            SCOPED_TRACE(std::string(title(page)) + (way == Way::pointer ? " by the pointer" : " by its action"));
            auto choose = [&](DashboardSection section) {
                if (way == Way::pointer) window->tap(Inspected(tab(title(section)).node));
                else ASSERT_TRUE(accessibilityActivate(window->graph(), tab(title(section)).node));
                settle();
            };
            choose(page);
            if (scrollDown(pageOf(page)) != 0) ++scrolled;
            choose(next);
            EXPECT_TRUE(startsAtItsTop(pageOf(next)));
            choose(page);
            EXPECT_TRUE(startsAtItsTop(pageOf(page)));
        }
    }
    // Today and Progress scroll there, both ways (World's live world and an empty History fit).
    EXPECT_EQ(scrolled, 4);
}

// The sidebar's arrows show each page they reach, as Settings' arrows show each section: one rule
// for both lists of tabs. A key that moves nowhere changes nothing.
TEST_F(DashboardTabs, TheArrowsAlongEitherListOfTabsShowEachPageTheyReach) {
    launch();
    open(DashboardSection::today);
    window->graph().focus(*tab("Today").content, FocusReason::keyboard);
    ASSERT_EQ(focused(), "Today");
    const std::vector<DashboardSection> pages{DashboardSection::today, DashboardSection::world, DashboardSection::progress,
                                              DashboardSection::history, DashboardSection::settings};
    auto expectShown = [&](DashboardSection section) {
        EXPECT_EQ(focused(), title(section));
        const std::string page = section == DashboardSection::settings ? pageOf(DashboardSettingsSection::timer) : pageOf(section);
        EXPECT_TRUE(shows(page)) << title(section);
        EXPECT_TRUE(startsAtItsTop(page)) << title(section);
    };
    for (std::size_t i = 1; i < pages.size(); ++i) {
        window->key(keys::down);
        expectShown(pages[i]);
    }
    window->key(keys::down);
    expectShown(DashboardSection::settings);
    for (std::size_t i = pages.size() - 1; i-- > 0;) {
        window->key(keys::up);
        expectShown(pages[i]);
    }
    // Into Settings' sections: past the search field to the open section's tab, then down them all.
    window->key(keys::up);
    expectShown(DashboardSection::today);
    for (int i = 0; i < 4; ++i) window->key(keys::down);
    expectShown(DashboardSection::settings);
    window->tab();
    window->tab();
    ASSERT_EQ(focused(), "Timer");
    const auto sections = listedSections();
    for (std::size_t i = 1; i < sections.size(); ++i) {
        SCOPED_TRACE(title(sections[i]));
        scrollDown(pageOf(sections[i - 1]));
        window->key(keys::down);
        EXPECT_EQ(focused(), title(sections[i]));
        EXPECT_TRUE(shows(pageOf(sections[i])));
        EXPECT_TRUE(startsAtItsTop(pageOf(sections[i])));
    }
}

} // namespace
} // namespace orvane
