// The World page: its live layer made on the first visit and then only hidden, the world's
// caption, which cards float over it, and the ways into the chapter overview.

#include "DashboardFixture.h"

#include "platform/display/InputEvent.h"
#include "platform/ui/nodes/CustomNodes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

using namespace platform::ui;

// Drives a dashboard window through clicks and checks what its World page shows, keeps and
// repaints. Most tests launch the program, open the window and then look nodes up by identifier,
// text or accessibility label. The scene tests compare the drawing source before and after a page
// switch, or collect the window's damage while the loop's clock advances. The caption and library
// tests need a second world, so they point the fixture's registry at a copy of the shared one with
// Lumen added before the launch that is to see it.
WorldRegistry twoWorlds() {
    WorldRegistry r = WorldRegistry::shared();
    r.definitions.push_back({.id = "lumen", .displayName = "Lumen", .descriptor = "A lantern valley.", .systemImage = "leaf"});
    return r;
}

struct WorldPage : testing::DashboardFixture {
    // Settles before the lookup, so the result reflects the clicks and clock steps made just
    // before the call. The result tests false while no such node exists.
    Inspected liveLayer() {
        settle();
        return window->identifier("dashboard.liveWorld");
    }
    // The drawing source of the layer's scene; the same one means the same scene.
    const CanvasRedrawRequest* sceneSource() {
        auto canvas = liveLayer().find([](const Node& n) { return dynamic_cast<const CanvasNode*>(&n) != nullptr; });
        // The address serves as an identity to compare and is not read through. It is null when
        // the layer holds no canvas.
        return canvas ? static_cast<const CanvasNode&>(canvas.node()).redrawRequest().get() : nullptr;
    }
    bool readable(std::string_view label) {
        // A `std::function` rather than `auto`, because the lambda has to call itself by name to
        // descend into the children of each element.
        std::function<bool(const std::vector<AccessibilityElement>&)> has = [&](const std::vector<AccessibilityElement>& elements) {
            for (const auto& e : elements)
                if (e.label == label || has(e.children)) return true;
            return false;
        };
        return has(window->accessibilityElements());
    }
};

TEST_F(WorldPage, TheLiveSceneIsMadeOnTheFirstVisitAndKeptHidden) {
    launch();
    open();
    click("History");
    EXPECT_FALSE(liveLayer()) << "no scene before the first visit";

    click("World");
    ASSERT_TRUE(liveLayer());
    const CanvasRedrawRequest* first = sceneSource();
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(liveLayer().opacity(), 1);
    EXPECT_TRUE(readable("Tannewyk, current focus world"));

    click("History");
    // The layer has to be found here as well: leaving the page lowers its opacity to 0 but keeps
    // the node and its scene.
    ASSERT_TRUE(liveLayer());
    EXPECT_EQ(sceneSource(), first);
    EXPECT_DOUBLE_EQ(liveLayer().opacity(), 0);
    EXPECT_FALSE(readable("Tannewyk, current focus world"));
    // The History page takes the clicks where the world lies.
    Rect area = window->identifier("dashboard.history").frame();
    // Hit-tests the centre of the History page. No node in the chain may be the live layer, since
    // a layer at opacity 0 could otherwise still take the click.
    auto chain = window->graph().hitChain({area.midX(), area.midY()});
    for (Node* n : chain) EXPECT_FALSE(n->accessibility.identifier == "dashboard.liveWorld");

    click("World");
    EXPECT_EQ(sceneSource(), first) << "the same scene is shown again";
    EXPECT_DOUBLE_EQ(liveLayer().opacity(), 1);
}

TEST_F(WorldPage, AStillSceneRepaintsNothingWhileItsPageTicks) {
    launch();
    open();
    click("World");
    c().startFocus();
    // The scene's own frames while the focus starts, each repainting it, then a still forest.
    Rect scene = window->identifier("dashboard.liveWorld").frame();
    // Taking the damage empties what opening and clicking have gathered, so the loop below counts
    // repaints from this point on.
    window->graph().takeDamage();
    int framesShown = 0;
    // Sixty steps of 1/30 s make two seconds. A step counts as a scene frame when one damaged
    // rectangle covers the scene to within one unit of area.
    for (int i = 0; i < 60; ++i) {
        engine.loop.advance(1.0 / 30);
        settle();
        auto damage = window->graph().takeDamage();
        if (damage && std::any_of(damage->begin(), damage->end(), [&](const Rect& r) { return r.intersection(scene).area() >= scene.area() - 1; })) ++framesShown;
    }
    EXPECT_GT(framesShown, 10);
    for (int second = 0; second < 3; ++second) {
        engine.loop.advance(1);
        settle();
        auto damage = window->graph().takeDamage();
        ASSERT_TRUE(damage) << "a second of the focus repaints parts of the window";
        ASSERT_FALSE(damage->empty()) << "the clock moves";
        double area = 0;
        // Overlapping rectangles are counted twice, so the sum can exceed the area really
        // repainted but cannot fall short of it.
        for (const Rect& r : *damage) area += r.intersection(scene).area();
        // A twentieth is 5 % of the scene, which leaves room for ticking figures that lie over it
        // but not for a repaint of the scene itself.
        EXPECT_LT(area, scene.area() / 20) << "second " << second << ": the scene draws what it drew";
    }
}

TEST_F(WorldPage, TheHiddenSceneRepaintsNothingWhileAnotherPageTicks) {
    launch();
    open();
    click("World");
    click("History");
    c().startFocus();
    settle();
    window->graph().takeDamage();
    engine.loop.advance(1);
    settle();
    auto damage = window->graph().takeDamage();
    ASSERT_TRUE(damage) << "a second of the focus repaints parts of the window";
    ASSERT_FALSE(damage->empty());
    Rect page = window->identifier("dashboard.history").frame();
    double area = 0;
    // Takes the whole damage without cutting it to the scene, so a repaint of the hidden layer
    // anywhere in the window would break the 5 % bound.
    for (const Rect& r : *damage) area += r.area();
    EXPECT_LT(area, page.area() / 20) << "the scene under the page is no part of it";
}

TEST_F(WorldPage, TheCaptionNamesTheChapterOrTheWorld) {
    std::vector<WorldObject> grown;
    // 537 trees a minute apart, from 400 days back. A chapter holds 500, so the first is full and
    // 537 - 500 = 37 stand in the second.
    for (int i = 0; i < 537; ++i) grown.push_back(object(todayAt(0) - 86400.0 * 400 + i * 60.0));
    WorldRegistry registry2 = twoWorlds();
    registry = &registry2;
    launchWith({}, grown);
    EXPECT_EQ(view().worldCaption(), "Chapter 2 · 37 of 500 trees");
    open(DashboardSection::world);
    EXPECT_TRUE(window->text("Chapter 2 · 37 of 500 trees"));

    // Once Lumen is active the caption is its descriptor from the registry, not a chapter count.
    c().setActiveWorld("lumen");
    EXPECT_EQ(view().worldCaption(), "A lantern valley.");
}

TEST_F(WorldPage, TheLibraryCardShowsOnlyWithTwoWorlds) {
    launch();
    open(DashboardSection::world);
    EXPECT_TRUE(window->text("Plant the next one"));
    EXPECT_FALSE(window->text("Worlds"));

    WorldRegistry registry2 = twoWorlds();
    registry = &registry2;
    // The changed registry is looked at after a new launch; the window opened before it showed no
    // library card.
    relaunch();
    open(DashboardSection::world);
    EXPECT_TRUE(window->text("Worlds"));
    EXPECT_TRUE(window->text("2 available"));
}

TEST_F(WorldPage, TheDisplayChipAsksAboutUnsavedEditsBeforeTheLookPage) {
    launch();
    open(DashboardSection::world);
    editProject();
    click("Change");
    // The question comes up while the World page is still the one shown. The Look page follows
    // after the edits are discarded.
    ASSERT_FALSE(window->presentations().empty());
    EXPECT_TRUE(shows("dashboard.liveWorld"));
    click("Discard Changes");
    EXPECT_TRUE(shows("dashboard.settings.look"));
}

TEST_F(WorldPage, ARewardOpensTheChaptersWithItsTreeSelectedAcrossTheSwitch) {
    WorldObject tree = object(todayAt(8));
    launchWith({}, {tree, object(todayAt(9))});
    auto v = view(DashboardSection::history);
    // The selection is set on the view before it opens. The tree of 08:00 is the older of the two
    // and so reads as Tree 1.
    v.selectedArchiveObjectID = tree.id;   // as `showReward` leaves it
    v.selection = DashboardSection::world;
    v.worldSection = DashboardWorldSection::archive;
    open(v);
    EXPECT_TRUE(shows("dashboard.world"));
    EXPECT_TRUE(window->text("Tree 1 · Oak"));
    EXPECT_FALSE(window->text("Tree 2 · Oak"));
    // Going to Live and back must not lose the selection, so the same tree is expected again under
    // Chapters.
    click("Live");
    EXPECT_TRUE(shows("dashboard.liveWorld"));
    click("Chapters");
    EXPECT_TRUE(window->text("Tree 1 · Oak"));
}

TEST_F(WorldPage, TheChapterCardLeadsToToday) {
    launch();
    open(DashboardSection::world);
    click("Plant the next one");
    EXPECT_TRUE(shows("dashboard.today"));
}

} // namespace
} // namespace orvane
