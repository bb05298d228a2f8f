/*
 * Checks how the chapter list, the forest miniature and the panes beside them follow one selected
 * tree, which is held outside the page in `selection`. A test first stores its sessions and trees,
 * then calls p(), which launches the controller and builds the page the first time and returns the
 * same page afterwards. From there it taps the page or sets `selection` directly, and reads the
 * result back from both sides. Changes made behind the page need d.update() before they are read.
 * The last two tests call the view's static functions on plain values, without a page or a store.
 */
#include "ChaptersFixture.h"

#include "stats/metrics/ForestArchiveChapters.h"

namespace orvane {
namespace {

using namespace platform::ui;

struct ChapterOverview : testing::ChaptersFixture {
    // row() throws when no row starts with the title, so a missing chapter fails the test instead
    // of reading as "not selected".
    bool selected(const std::string& title) { return row(title).has(AccessibilityTrait::selected); }
};

TEST_F(ChapterOverview, AnEmptyWorldHasOneCurrentChapterAndNothingSelected) {
    auto& d = p();
    auto first = row("Tannewyk · Chapter 1");
    EXPECT_EQ(first.value, "Current chapter");
    EXPECT_TRUE(first.has(AccessibilityTrait::selected));
    EXPECT_NE(first.label.find("0/500 trees"), std::string::npos) << first.label;
    EXPECT_TRUE(d.identifier("chapters.miniature").find([](const Node& n) {
        return n.accessibility.label && *n.accessibility.label == "Tannewyk · Chapter 1, 0 trees";
    }));
    EXPECT_TRUE(d.text("Current"));
    // A chapter can be selected without a tree: the row is marked, but with nothing planted there
    // is no id to hold.
    EXPECT_FALSE(selection.get());
    EXPECT_TRUE(d.text("Project contributions"));
    showTreeDetails();
    EXPECT_TRUE(d.text("Select a tree"));
    EXPECT_TRUE(d.text("Tree details will appear here."));
}

TEST_F(ChapterOverview, AFullChapterIsArchivedAndTheNextEmptyOneIsSelected) {
    // Exactly the capacity of one chapter: the 500th tree closes chapter 1, and an empty chapter 2
    // becomes the current one.
    storeForest(500);
    auto& d = p();
    auto first = row("Tannewyk · Chapter 1");
    EXPECT_EQ(first.value, "Archived");
    EXPECT_NE(first.label.find("500/500 trees"), std::string::npos) << first.label;
    EXPECT_FALSE(first.has(AccessibilityTrait::selected));
    auto second = row("Tannewyk · Chapter 2");
    EXPECT_EQ(second.value, "Current chapter");
    EXPECT_NE(second.label.find("0/500 trees"), std::string::npos);
    EXPECT_TRUE(second.has(AccessibilityTrait::selected));
    EXPECT_FALSE(selection.get());
    EXPECT_TRUE(d.text("Current"));

    // The first chapter: its newest tree is selected and the badge says it is full.
    d.tap(d.text("Tannewyk · Chapter 1"));
    // All 500 trees stand in chapter 1, so the newest of the whole forest is also the newest of
    // this chapter.
    EXPECT_EQ(selection.get(), forest().back().id);
    EXPECT_TRUE(d.text("Archived"));
}

TEST_F(ChapterOverview, ChoosingAChapterSelectsItsNewestTreeAndForgetsTheLastAction) {
    // 500 trees fill chapter 1 and two are left for chapter 2, at indexes 500 and 501.
    storeForest(502, writing.id);
    auto& d = p();
    const auto trees = forest();
    EXPECT_EQ(selection.get(), trees.back().id);  // the newest tree of the current chapter
    EXPECT_TRUE(d.text("Project contributions"));  // the Projects pane on first display
    showTreeDetails();
    // Index 501 is the second tree of chapter 2, and odd indexes are planted as birch.
    EXPECT_EQ(inspectedTree(), "Tree 2 · Birch");  // numbered from 1 in each chapter
    // The picker chooses a tree just as the forest does.
    chooseTree("Tree 1 · Oak");
    EXPECT_EQ(selection.get(), trees[500].id);
    EXPECT_TRUE(selected("Tannewyk · Chapter 2"));
    // Turns the option on, so that Focus Again also fills the draft. The chosen tree is
    // trees[500], whose session is "Focus 501" because the names count from 1.
    d.tap(d.text("Copy focus intention"));
    d.tap(d.text("Focus Again"));
    EXPECT_TRUE(d.text("Next focus prepared: Writing · 25 min."));
    EXPECT_EQ(c().focusIntentionDraft().get(), "Focus 501");

    // Changing the chapter moves to trees[499], the last of the first 500, and must clear what
    // belonged to the previous tree: the copy option goes back to off and the message disappears.
    d.tap(d.text("Tannewyk · Chapter 1"));
    EXPECT_EQ(selection.get(), trees[499].id);
    EXPECT_EQ(inspectedTree(), "Tree 500 · Birch");
    EXPECT_EQ(d.accessibilityElement("Copy focus intention").value, "off");
    EXPECT_FALSE(d.text("Next focus prepared: Writing · 25 min."));
}

TEST_F(ChapterOverview, OpenedOnATreeOfTheFirstOfThreeChaptersShowsItsDetails) {
    std::vector<FocusSession> sessions;
    std::vector<WorldObject> objects;
    // 1001 trees make chapters of 500, 500 and 1, so the page would have the third to open on if
    // no tree were selected.
    plantMany(1001, sessions, objects);
    storeAll(sessions, objects, {writing});
    // Set before p() builds the page, so this is the selection it opens with. Index 7 is the
    // eighth tree, and odd, so a birch.
    selection.set(objects[7].id);
    auto& d = p();
    EXPECT_TRUE(selected("Tannewyk · Chapter 1"));
    EXPECT_FALSE(selected("Tannewyk · Chapter 3"));
    EXPECT_EQ(selection.get(), objects[7].id);
    EXPECT_EQ(inspectedTree(), "Tree 8 · Birch");
    EXPECT_TRUE(d.text("Tree Inspector"));
}

TEST_F(ChapterOverview, TheHostSelectingAnObjectOfAnotherWorldKeepsAValidChapter) {
    std::vector<FocusSession> sessions;
    std::vector<WorldObject> objects;
    plantMany(502, sessions, objects);
    // One more tree, in the world "meadow". It is stored like the rest but belongs to none of the
    // chapters listed here.
    auto elsewhere = session(local(2, 1, 9, 0), 25);
    objects.push_back(tree(elsewhere, "oak", "meadow"));
    sessions.push_back(elsewhere);
    storeAll(sessions, objects, {writing});
    auto& d = p();
    d.tap(d.text("Tannewyk · Chapter 1"));
    // The id exists in the store but not in these chapters. The page stays on chapter 1 and writes
    // that chapter's newest tree, objects[499], back into the host's selection.
    selection.set(objects.back().id);
    d.update();
    EXPECT_TRUE(selected("Tannewyk · Chapter 1"));
    EXPECT_EQ(selection.get(), objects[499].id);
}

TEST_F(ChapterOverview, PlantingThatFillsTheChapterAddsARowWithoutMovingTheSelection) {
    storeForest(499, writing.id);
    auto& d = p();
    // Taken before the planting; afterwards forest().back() is the new tree and could not show
    // that the selection stayed.
    const UUID newest = forest().back().id;
    EXPECT_EQ(selection.get(), newest);
    // The finished focus plants tree 500, which fills chapter 1 and adds the row of chapter 2. The
    // selection stays on tree 499, and with it the selected chapter.
    c().startFocus();
    finishActiveSession();
    d.update();
    ASSERT_EQ(forest().size(), 500u);
    EXPECT_EQ(row("Tannewyk · Chapter 1").value, "Archived");
    EXPECT_EQ(row("Tannewyk · Chapter 2").value, "Current chapter");
    EXPECT_TRUE(selected("Tannewyk · Chapter 1"));
    EXPECT_EQ(selection.get(), newest);
}

TEST_F(ChapterOverview, ASelectedTreeThatLeavesTheWorldLeavesThePaneEmpty) {
    storeForest(3, writing.id);
    auto& d = p();
    showTreeDetails();
    ASSERT_TRUE(d.text("Tree Inspector"));
    // The selected tree is removed while its details are open, so the pane has to fall back to its
    // empty text.
    c().resetProgress();
    d.update();
    ASSERT_TRUE(forest().empty());
    EXPECT_TRUE(d.text("Select a tree"));
}

TEST_F(ChapterOverview, AClickOnATreeInTheMiniatureShowsItsDetails) {
    storeForest(12, writing.id);
    auto& d = p();
    engine.loop.advance(1);  // the scene draws its forest
    d.update();
    // Makes sure the inspector is not open yet; otherwise the first tap below would count as a hit
    // wherever it landed.
    ASSERT_TRUE(d.text("Project contributions"));
    // Somewhere in the forest stands a tree: walk the miniature until a click selects one.
    const Rect area = d.identifier("chapters.miniature").frame();
    bool found = false;
    // Both loops test `found`, so the walk ends at the first hit and no later tap can change the
    // selection.
    for (double y = area.y + 80; y < area.maxY() && !found; y += 16)
        for (double x = area.x + 8; x < area.maxX() && !found; x += 16) {
            d.tap({x, y});
            found = d.text("Tree Inspector") ? true : false;
        }
    ASSERT_TRUE(found);
    ASSERT_TRUE(selection.get());
    const auto trees = forest();
    // The position in planting order gives the tree's number: all 12 trees are in chapter 1, so
    // index 0 is Tree 1.
    auto at = std::find_if(trees.begin(), trees.end(), [&](const WorldObject& o) { return o.id == *selection.get(); });
    ASSERT_NE(at, trees.end());
    // The picker names the same tree the forest marks.
    EXPECT_EQ(inspectedTree(), ForestArchiveView::treeTitle(std::size_t(at - trees.begin()) + 1, *at));
}

// The live state is filled with values that differ from the expected ones wherever the miniature
// must replace them, so a field copied by mistake shows up. The fields it must keep get values of
// their own.
TEST(ChapterMiniature, ShowsOnlyTheChapterAndKeepsTheRestOfTheLiveState) {
    WallpaperRenderState live;
    WorldObject a, b;
    a.id = UUID::random();
    b.id = UUID::random();
    live.objects = {a, b};
    live.preview = WallpaperTreePreview{};
    live.completionEffect = WallpaperCompletionEffect{};
    live.isRenderingThrottled = false;
    live.wallpaperSettings.halloweenDecorationsEnabled = true;
    live.systemReduceMotionEnabled = true;
    live.forestIndex = 7;
    live.forestLayoutID = "other";
    live.forestTreeCount = 2;
    live.isFocusActive = true;
    live.showsPlacementMap = true;
    live.treeSlotsOverride = std::vector<ForestSpawnPoint>{};
    live.treeEdgeInsetOverride = 0.1;
    live.forcesStandardCanvasLayout = true;
    // Holds only the second of the two live objects. Its index 1 counts from 0, which the label
    // below shows as Chapter 2.
    ForestArchiveChapter chapter{1, "sunlit-meadow", "Sunlit Meadow", 500, {b}};

    WallpaperRenderState shown = ForestArchiveView::miniatureRenderState(live, chapter);
    EXPECT_EQ(shown.objects, std::vector<WorldObject>{b});
    EXPECT_FALSE(shown.preview);
    EXPECT_FALSE(shown.completionEffect);
    EXPECT_TRUE(shown.isRenderingThrottled);
    EXPECT_EQ(shown.theme, live.theme.withMostDetailedMapVariant());
    EXPECT_EQ(shown.forestIndex, 1);
    EXPECT_EQ(shown.forestLayoutID, "sunlit-meadow");
    // Counted from the chapter's own objects, not taken from the live count of 2.
    EXPECT_EQ(shown.forestTreeCount, 1);
    EXPECT_FALSE(shown.isFocusActive);
    EXPECT_FALSE(shown.showsPlacementMap);
    // The rest as the live wallpaper has it.
    EXPECT_EQ(shown.wallpaperSettings, live.wallpaperSettings);
    EXPECT_TRUE(shown.systemReduceMotionEnabled);
    EXPECT_EQ(shown.canvasLayout, live.canvasLayout);
    EXPECT_EQ(shown.treeSlotsOverride, live.treeSlotsOverride);
    EXPECT_EQ(shown.treeEdgeInsetOverride, 0.1);
    EXPECT_TRUE(shown.forcesStandardCanvasLayout);
    EXPECT_EQ(ForestArchiveView::miniatureLabel(chapter), "Tannewyk · Chapter 2, 1 trees");
}

TEST(ChapterSelection, FollowsTheObjectElseKeepsAValidChapterElseTakesTheLast) {
    std::vector<WorldObject> objects(3);
    for (int i = 0; i < 3; ++i) {
        objects[i].id = UUID::random();
        // Rising dates in list order, so the newest tree of a chapter is also its last: objects[1]
        // in the first, objects[2] in the second.
        objects[i].createdAt = Date(1000.0 * i);
    }
    std::vector<ForestArchiveChapter> chapters{{0, "a", "A", 2, {objects[0], objects[1]}}, {1, "b", "B", 2, {objects[2]}}};
    struct Case {
        std::int64_t index;
        std::optional<UUID> object;
        std::int64_t expectedIndex;
        std::optional<UUID> expectedObject;
    };
    const UUID stranger = UUID::random();
    // A known object wins over the index: index 1 with objects[0] goes to chapter 0. With no
    // object or an unknown one, a valid index stays and its newest tree is taken, so 0 gives
    // objects[1]. An index outside the list, -1 or 5, falls to the last chapter, 1, and
    // objects[2].
    for (const Case& k : std::vector<Case>{{-1, std::nullopt, 1, objects[2].id},
                                          {1, objects[0].id, 0, objects[0].id},
                                          {0, stranger, 0, objects[1].id},
                                          {5, stranger, 1, objects[2].id},
                                          {0, std::nullopt, 0, objects[1].id}}) {
        std::int64_t index = k.index;
        std::optional<UUID> object = k.object;
        // Index and object are both changed in place, hence the copies of the constant case.
        ForestArchiveView::synchronizeSelection(chapters, index, object);
        EXPECT_EQ(index, k.expectedIndex) << k.index;
        EXPECT_EQ(object, k.expectedObject) << k.index;
    }
}

} // namespace
} // namespace orvane
