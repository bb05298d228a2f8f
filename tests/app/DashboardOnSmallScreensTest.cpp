// The dashboard window on screens smaller than its usual size, as the program opens it there:
// the menu bar on top, the sidebar's tabs and every page's controls inside the window, or
// brought inside by the scroll wheel, nothing beyond the window's edges, and every text whole.

#include "ComposedProgramFixture.h"
#include "app/MainMenu.h"
#include "platform/ui/AccessibilityTree.h"
#include "platform/ui/nodes/ScrollNode.h"
#include "platform/ui/nodes/TextNode.h"
#include "support/TestPaths.h"
#include "ui/design/DashboardSection.h"
#include "ui/design/DashboardSettingsSection.h"

#include <glib.h>

#include <map>

namespace orvane::dashboard_small_screens_test {
namespace {

using namespace orvane::testing;
using namespace orvane::composed_program;
using platform::ui::AccessibilityElement;
using platform::ui::Rect;

struct SmallScreen {
    const char* name;
    Rect visibleFrame;
    Rect frame;
};

void PrintTo(const SmallScreen& screen, std::ostream* out) { *out << screen.name; }

// A laptop's screen as GNOME leaves it, a netbook's, and the common laptop's with a panel along
// its bottom edge, which leaves less than the usual 720 points for the dashboard.
const SmallScreen smallScreens[] = {
    {"1280x720", {0, 27, 1280, 693}, {0, 0, 1280, 720}},
    {"1024x600", {0, 0, 1024, 600}, {0, 0, 1024, 600}},
    {"1366x768_panel", {0, 0, 1366, 720}, {0, 0, 1366, 768}},
};

// An element found again after the window moved: by what it reads and the how-manieth it is.
struct Key {
    std::string label, identifier;
    int occurrence = 0;
    bool operator<(const Key& o) const {
        return std::tie(label, identifier, occurrence) < std::tie(o.label, o.identifier, o.occurrence);
    }
};

std::string describe(const Key& key) { return "\"" + key.label + "\"" + (key.identifier.empty() ? "" : " (" + key.identifier + ")"); }

std::string describe(const Rect& r) {
    return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + "×" + std::to_string(int(r.height));
}

struct DashboardOnASmallScreen : ComposedProgram, ::testing::WithParamInterface<SmallScreen> {
    WindowProbe window{nullptr, nullptr};
    Rect bounds;

    void open() {
        const SmallScreen& screen = GetParam();
        host.setScreens({{1, "DP-1", "AAAA", screen.frame, screen.visibleFrame, true, 1, std::nullopt}});
        launch();
        finishFirstRunSetup();
        app->delegate().perform(MenuAction::openDashboard);
        turn();
        window = dashboard();
        const Rect frame = window.window->frame();
        bounds = Rect{0, 0, frame.width, frame.height};
    }

    // Every element the window reads out, with its frame, in reading order.
    std::map<Key, AccessibilityElement> elements() const {
        std::map<Key, AccessibilityElement> all;
        std::map<std::pair<std::string, std::string>, int> seen;
        std::function<void(const std::vector<AccessibilityElement>&)> walk = [&](const auto& list) {
            for (const auto& e : list) {
                if (!e.label.empty() || !e.identifier.empty())
                    all.emplace(Key{e.label, e.identifier, seen[{e.label, e.identifier}]++}, e);
                walk(e.children);
            }
        };
        walk(platform::ui::accessibilityElements(*window.graph().root()));
        return all;
    }

    // What of the window an element in `node` can be seen through: the window cut down by every
    // scroll view around it, the innermost last.
    std::vector<Rect> viewports(const platform::ui::Node* node) const {
        std::vector<Rect> inward;
        for (auto* n = node ? node->parent() : nullptr; n; n = n->parent())
            if (dynamic_cast<const platform::ui::ScrollNode*>(n)) inward.insert(inward.begin(), platform::ui::accessibilityFrame(*n));
        std::vector<Rect> cut{bounds};
        for (const Rect& r : inward) cut.push_back(cut.back().intersection(r));
        return cut;
    }

    static bool within(const Rect& inner, const Rect& outer) {
        constexpr double slack = 0.5;
        return !outer.isEmpty() && inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.maxX() <= outer.maxX() + slack &&
               inner.maxY() <= outer.maxY() + slack;
    }

    // Turns the wheel over the element's scroll views until it is in sight; false when it never
    // comes inside the window.
    bool bringIntoSight(const Key& key) {
        for (int turns = 0; turns < 40; ++turns) {
            auto all = elements();
            auto found = all.find(key);
            if (found == all.end()) return false;
            const Rect frame = found->second.frame;
            std::vector<Rect> cut = viewports(found->second.node);
            if (within(frame, cut.back())) return true;
            // The wheel goes to the innermost scroll view still in sight.
            Rect over = cut.front();
            for (const Rect& r : cut)
                if (!r.isEmpty()) over = r;
            if (cut.size() == 1) return false;   // in no scroll view: nothing brings it in
            double dy = 0;
            if (frame.maxY() > over.maxY()) dy = -std::min(frame.maxY() - over.maxY(), std::max(frame.y - over.y, 40.0));
            else if (frame.y < over.y) dy = over.y - frame.y;
            if (dy == 0) return false;   // out sideways: no wheel brings it in
            platform::display::ScrollEvent wheel;
            wheel.location = {over.midX(), over.midY()};
            wheel.deltaY = dy;
            host.sendScroll(*window.window, wheel);
            turn();
        }
        return false;
    }

    // The menu bar along the window's top, every element of the page inside the window or
    // brought there by scrolling.
    void expectEverythingReachable(const std::string& page) {
        SCOPED_TRACE(page);
        auto all = elements();
        for (const auto& menu : app->delegate().validatedMainMenu().items) {
            if (!menu.submenu) continue;
            auto title = all.find(Key{menu.submenu->title, "", 0});
            ASSERT_NE(title, all.end()) << "no menu " << menu.submenu->title;
            EXPECT_TRUE(within(title->second.frame, Rect{0, 0, bounds.width, AppDelegate::menuBarHeight}))
                << "menu " << menu.submenu->title << " at " << describe(title->second.frame);
        }
        std::vector<Key> keys;
        for (const auto& entry : all) keys.push_back(entry.first);
        for (const Key& key : keys) {
            auto found = all.find(key);
            if (found == all.end()) continue;
            const Rect frame = found->second.frame;
            const Rect seen = viewports(found->second.node).back();
            // A container taller than what shows it is looked at through its parts; it still
            // never reaches past the window's sides.
            if (frame.height > seen.height + 0.5) {
                EXPECT_TRUE(frame.x >= -0.5 && frame.maxX() <= bounds.maxX() + 0.5) << describe(key) << " at " << describe(frame);
                continue;
            }
            if (within(frame, seen)) continue;
            EXPECT_TRUE(bringIntoSight(key)) << describe(key) << " at " << describe(frame) << " never comes into " << describe(bounds);
            all = elements();   // the page moved: its nodes are laid out anew
        }
    }

    // Every text of the window whole at its size: none cut short, none broken inside a word.
    void expectTextsWhole(const std::string& page) {
        SCOPED_TRACE(page);
        auto texts = platform::ui::Inspected(window.graph().root()).findAll([](const platform::ui::Node& n) {
            return dynamic_cast<const platform::ui::TextNode*>(&n) != nullptr;
        });
        for (const auto& found : texts) {
            if (found.frame().width <= 0) continue;   // laid aside (a choice of layouts not taken)
            const auto& text = dynamic_cast<const platform::ui::TextNode&>(found.node());
            EXPECT_FALSE(text.isTruncated()) << "\"" << text.string() << "\" cut short in " << describe(found.frame());
            const std::string string = text.string();
            std::vector<gunichar> characters;
            for (const char* c = string.c_str(); *c; c = g_utf8_next_char(c)) characters.push_back(g_utf8_get_char(c));
            for (std::size_t start : text.characterLayout().lineStarts) {
                const bool inWord = start > 0 && start < characters.size() && g_unichar_isalnum(characters[start - 1]) &&
                                    g_unichar_isalnum(characters[start]);
                EXPECT_FALSE(inWord) << "\"" << text.string() << "\" broken inside a word in " << describe(found.frame());
            }
        }
    }

    void choose(const std::string& tab) {
        Key key{tab, "", 0};
        ASSERT_TRUE(bringIntoSight(key)) << "the tab " << tab << " is out of reach";
        window.press(platform::ui::Inspected(elements().at(key).node));
        turn();
    }
};

TEST_P(DashboardOnASmallScreen, ShowsTheMenuBarOnTopAndEveryPageWithinReach) {
    open();
    const SmallScreen& screen = GetParam();
    EXPECT_TRUE(within(window.window->frame(), screen.visibleFrame)) << describe(window.window->frame());
    auto picture = [&](const std::string& page) {
        window.window->writePNG(test::buildDirectory() / ("dashboard-" + std::string(screen.name) + "-" + page + ".png"));
    };
    for (DashboardSection section : {DashboardSection::today, DashboardSection::world, DashboardSection::progress, DashboardSection::history}) {
        const std::string tab(title(section));
        choose(tab);
        picture(tab);
        expectTextsWhole(tab);
        expectEverythingReachable(tab);
    }
    choose("Settings");
    for (DashboardSettingsSection section : allDashboardSettingsSections) {
        const std::string tab(title(section));
        if (!elements().contains(Key{tab, "", 0})) continue;   // no updates page in this build
        choose(tab);
        picture("settings-" + std::string(toString(section)));
        expectTextsWhole("Settings › " + tab);
        expectEverythingReachable("Settings › " + tab);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, DashboardOnASmallScreen, ::testing::ValuesIn(smallScreens),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::dashboard_small_screens_test
