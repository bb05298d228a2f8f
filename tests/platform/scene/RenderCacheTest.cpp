/*
 * Checks that a renderer which keeps its last frame repaints only what changed and still produces
 * the right pixels. A test renders a scene, changes something and renders again with the same
 * Renderer; lastStats() tells how much was repainted, and samePixels() compares the image with a
 * render made apart from that renderer. Both checks matter: counts alone would accept stale
 * pixels, and pixels alone would accept a full redraw. Grid supplies many overlapping blended
 * sprites for small changes, while Rebuilt swaps the nodes for new objects that look the same or
 * differ in one thing.
 */
#include "SceneTestSupport.h"

#include "platform/scene/CropNode.h"
#include "platform/scene/ShapeNode.h"

#include <gtest/gtest.h>

#include <functional>

namespace render_cache_test {

using namespace orvane::platform::scene;
using namespace orvane::platform::scene::testing;

namespace {

// 16 × 16 overlapping sprites of varying colours, depths and blend modes on a 64 × 64 scene.
struct Grid {
    std::shared_ptr<Scene> scene = makeScene(64, 64);
    NodePtr group = Node::make("group");
    std::vector<SpriteNodePtr> cells;
    Grid() {
        scene->setBackgroundColor({0.1, 0.1, 0.3, 1});
        scene->addChild(group);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Cells are 6 wide at a spacing of 4, so neighbours overlap by 2: the first spans
                // −1 to 5, the next 3 to 9. Repainting one cell therefore has to repaint parts of
                // its neighbours too.
                auto cell = block({x / 15.0, y / 15.0, 0.5, 0.8}, Rect(x * 4 - 1, y * 4 - 1, 6, 6));
                cell->setZPosition((x * 7 + y * 3) % 5);
                if ((x + y) % 5 == 0) cell->setBlendMode(BlendMode::add);
                // x + y runs from 0 to 30, so just the cell at (0, 0) meets both conditions, and
                // there screen replaces add.
                if ((x + y) % 7 == 0) cell->setBlendMode(BlendMode::screen);
                group->addChild(cell);
                // The index is y × 16 + x: cell 37 is column 5 of row 2, cell 100 is column 4 of
                // row 6.
                cells.push_back(cell);
            }
    }
};

Image fresh(const Scene& scene) { return render(scene, 64, 64); }

} // namespace

TEST(SceneRenderCache, AnUnchangedSceneShowsTheLastFrameAgain) {
    Grid grid;
    Renderer renderer;
    Image first(64, 64), second(64, 64);
    renderer.render(*grid.scene, first.surface());
    EXPECT_TRUE(renderer.lastStats().fullRedraw);
    EXPECT_EQ(renderer.lastStats().items, 256);
    // A different target, so the kept frame has to be copied out even though no item is painted.
    renderer.render(*grid.scene, second.surface());
    EXPECT_TRUE(renderer.lastStats().frameReused);
    EXPECT_EQ(renderer.lastStats().itemsPainted, 0);
    EXPECT_TRUE(second.samePixels(first));
    first.save("render-cache-grid");
}

TEST(SceneRenderCache, MovingOneSpriteRedrawsOnlyWhatItCovered) {
    Grid grid;
    Renderer renderer;
    Image image(64, 64);
    renderer.render(*grid.scene, image.surface());

    // The cell covered x 19 to 25 and now covers 20 to 26, and y shifts likewise, so the touched
    // area is 7 × 7 pixels, within the limit of 100. Three columns and three rows of cells reach
    // into it, 9 of the 16 allowed.
    grid.cells[37]->setPosition(grid.cells[37]->position() + Point{1, 1});
    renderer.render(*grid.scene, image.surface());
    EXPECT_FALSE(renderer.lastStats().fullRedraw);
    EXPECT_LE(renderer.lastStats().itemsPainted, 16) << "the sprite and its neighbours";
    EXPECT_LE(renderer.lastStats().damagedPixels, 10 * 10);
    EXPECT_TRUE(image.samePixels(fresh(*grid.scene))) << "blended neighbours are drawn again in order";

    // A change of an ancestor reaches every item below it.
    grid.group->setAlpha(0.5);
    renderer.render(*grid.scene, image.surface());
    EXPECT_TRUE(renderer.lastStats().fullRedraw);
    EXPECT_TRUE(image.samePixels(fresh(*grid.scene)));

    // The full redraw before this left a usable frame behind, so a partial redraw is expected
    // again.
    grid.cells[200]->removeFromParent();
    renderer.render(*grid.scene, image.surface());
    EXPECT_FALSE(renderer.lastStats().fullRedraw);
    EXPECT_TRUE(image.samePixels(fresh(*grid.scene))) << "a removed node leaves no trace";
}

TEST(SceneRenderCache, NodesThatSwapPlacesInTheTreeAreDrawnInTheirNewOrder) {
    auto scene = makeScene(20, 10);
    scene->addChild(block({0, 0, 1, 1}, Rect(0, 0, 20, 10)));
    auto left = block({1, 0, 0, 1}, Rect(2, 2, 10, 6));
    auto right = block({0, 1, 0, 1}, Rect(8, 2, 10, 6));
    scene->addChild(left);
    scene->addChild(right);
    Renderer renderer;
    Image image(20, 10);
    renderer.render(*scene, image.surface());
    EXPECT_EQ(image.at(10, 5), opaque(0, 1, 0));
    // Adding it back puts it after right in the child list. Neither sprite looks different, so the
    // renderer has to notice the changed order itself.
    left->removeFromParent();
    scene->addChild(left); // same looks, now drawn last
    renderer.render(*scene, image.surface());
    EXPECT_FALSE(renderer.lastStats().fullRedraw);
    EXPECT_EQ(image.at(10, 5), opaque(1, 0, 0));
    EXPECT_TRUE(image.samePixels(render(*scene, 20, 10)));
}

TEST(SceneRenderCache, OnlyAnimatingNodesAndTheirSurroundingsAreDrawnEachFrame) {
    Grid grid;
    Renderer renderer;
    Image image(64, 64);
    grid.scene->update(0);
    grid.cells[100]->run(Action::moveBy(8, 0, 1));
    grid.scene->update(0); // starts the move
    renderer.render(*grid.scene, image.surface());
    grid.scene->update(0.5);
    renderer.render(*grid.scene, image.surface());
    EXPECT_FALSE(renderer.lastStats().fullRedraw);
    // The cell is 6 × 6 and the whole move is 8 units, so even its full path covers 14 × 6 pixels,
    // well inside this bound.
    EXPECT_LE(renderer.lastStats().damagedPixels, 20 * 10);
    EXPECT_TRUE(image.samePixels(fresh(*grid.scene)));

    // A waiting action changes nothing, so nothing is drawn.
    grid.scene->update(2);
    // The move has ended by time 2. Drawing the cell at rest first gives the next render a frame
    // that can be reused.
    renderer.render(*grid.scene, image.surface());
    grid.cells[100]->run(Action::wait(10));
    grid.scene->update(3);
    renderer.render(*grid.scene, image.surface());
    EXPECT_TRUE(renderer.lastStats().frameReused);
}

TEST(SceneRenderCache, ChangesInsideACropNodeOrItsMaskRedrawIt) {
    auto scene = makeScene(8, 8);
    auto mask = block(Color::white(), Rect(0, 0, 4, 8));
    auto crop = CropNode::make(mask);
    auto content = block({1, 0, 0, 1}, Rect(0, 0, 8, 8));
    crop->addChild(content);
    scene->addChild(crop);
    Renderer renderer;
    Image image(8, 8);
    renderer.render(*scene, image.surface());
    content->setColor({0, 1, 0, 1});
    renderer.render(*scene, image.surface());
    EXPECT_EQ(image.at(1, 1), opaque(0, 1, 0));
    // The 4-wide mask is now centred on x = 6 and covers 4 to 8, so column 1 must be cleared and
    // column 6 must appear, though the content itself did not change.
    mask->setPosition({6, 4});
    renderer.render(*scene, image.surface());
    EXPECT_EQ(image.at(1, 1).a, 0);
    EXPECT_EQ(image.at(6, 1), opaque(0, 1, 0));
}

TEST(SceneRenderCache, SizeOrBackgroundChangesRedrawTheFrame) {
    Grid grid;
    Renderer renderer;
    Image image(64, 64);
    renderer.render(*grid.scene, image.surface());
    grid.scene->setBackgroundColor({0, 0, 0, 1});
    renderer.render(*grid.scene, image.surface());
    EXPECT_TRUE(renderer.lastStats().fullRedraw);
    EXPECT_TRUE(image.samePixels(fresh(*grid.scene)));
    // A new scene size changes how scene units map to the 64 × 64 target, so pixels from the old
    // frame no longer line up.
    grid.scene->setSize({32, 64});
    renderer.render(*grid.scene, image.surface());
    EXPECT_TRUE(renderer.lastStats().fullRedraw);
    EXPECT_TRUE(image.samePixels(fresh(*grid.scene)));
}

TEST(SceneRenderCache, AFrameDrawnInPlaceIsTheTargetItself) {
    Grid grid;
    Renderer renderer;
    Image image(64, 64);
    // The last argument says whether the target still holds the renderer's previous frame; on the
    // first call it cannot.
    ASSERT_TRUE(renderer.renderInPlace(*grid.scene, image.surface(), false));
    EXPECT_TRUE(renderer.lastStats().fullRedraw);
    EXPECT_TRUE(image.samePixels(fresh(*grid.scene)));
    // The renderer holds the target, not a copy of its own.
    EXPECT_GE(cairo_surface_get_reference_count(image.surface()), 2u);

    // A target that still holds the frame gets only the change; nothing for an unchanged scene.
    grid.cells[37]->setPosition(grid.cells[37]->position() + Point{1, 1});
    ASSERT_TRUE(renderer.renderInPlace(*grid.scene, image.surface(), true));
    EXPECT_FALSE(renderer.lastStats().fullRedraw);
    EXPECT_LE(renderer.lastStats().damagedPixels, 10 * 10);
    EXPECT_TRUE(image.samePixels(fresh(*grid.scene)));
    ASSERT_TRUE(renderer.renderInPlace(*grid.scene, image.surface(), true));
    EXPECT_TRUE(renderer.lastStats().frameReused);

    // One that was drawn over is drawn whole, and so is another surface.
    cairo_t* cr = cairo_create(image.surface());
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Drawing with cairo happens without the renderer knowing, so the caller has to pass false
    // here; with true the red would be taken for the kept frame.
    ASSERT_TRUE(renderer.renderInPlace(*grid.scene, image.surface(), false));
    EXPECT_TRUE(renderer.lastStats().fullRedraw);
    EXPECT_TRUE(image.samePixels(fresh(*grid.scene)));
    Image other(64, 64);
    // Passing true is not enough for a surface the renderer did not draw last: it must still be
    // drawn whole.
    ASSERT_TRUE(renderer.renderInPlace(*grid.scene, other.surface(), true));
    EXPECT_TRUE(renderer.lastStats().fullRedraw);
    EXPECT_TRUE(other.samePixels(fresh(*grid.scene)));
    EXPECT_EQ(cairo_surface_get_reference_count(image.surface()), 1u) << "the old target is let go";

    // Copying into a target afterwards keeps a frame of the renderer's own again.
    Image copy(64, 64);
    renderer.render(*grid.scene, copy.surface());
    EXPECT_EQ(cairo_surface_get_reference_count(other.surface()), 1u);
    EXPECT_TRUE(copy.samePixels(fresh(*grid.scene)));

    // Only ARGB images can be the frame.
    cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64);
    // RGB24 has no alpha channel, so the call is refused with false. The surface is destroyed by
    // hand because no Image owns it.
    EXPECT_FALSE(renderer.renderInPlace(*grid.scene, rgb, false));
    cairo_surface_destroy(rgb);
}

namespace {

// A picture made afresh from nothing each time, as a scene rebuilt from its state is: two
// textured sprites that overlap (one tinted), a warped one, an outlined shape, a masked crop node
// and two equal half-transparent veils on top of each other. `tweak` changes one thing first.
struct Parts {
    SpriteNodePtr picture, tinted, warped;
    ShapeNodePtr outline;
    CropNodePtr crop;
    SpriteNodePtr cropContent;
    int veils = 2;
};

// Built once on first use and shared by both builds of the scene, so an unchanged sprite gets the
// very same texture again.
const TexturePtr& art() {
    static TexturePtr t = texture(2, 2, {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}});
    return t;
}

// The same size as `art`, other pixels.
const TexturePtr& otherArt() {
    static TexturePtr t = texture(2, 2, {{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}});
    return t;
}

void addParts(Scene& scene, const std::function<void(Parts&)>& tweak = {}) {
    Parts parts;
    parts.picture = SpriteNode::make(art(), {16, 12});
    parts.picture->setPosition({10, 8});
    parts.tinted = SpriteNode::make(art(), {16, 12});
    parts.tinted->setPosition({20, 8});
    parts.tinted->setColor({0.2, 0.4, 0.9, 1});
    parts.tinted->setColorBlendFactor(0.5);
    parts.warped = SpriteNode::make(art(), {12, 12});
    parts.warped->setPosition({48, 8});
    // The three points are the lower-left, lower-right and upper-left corners in units of the
    // sprite's size; the fourth follows as (1, 0.2) + (0.1, 1) − (0, 0) = (1.1, 1.2), outside the
    // sprite's own rectangle.
    parts.warped->setWarp(ParallelogramWarp{{0, 0}, {1, 0.2}, {0.1, 1}});
    parts.outline = ShapeNode::ellipse({14, 10});
    parts.outline->setPosition({10, 44});
    parts.outline->setFillColor({0.3, 0.6, 0.3, 1});
    parts.outline->setStrokeColor({0.9, 0.9, 0.2, 1});
    parts.outline->setLineWidth(2);
    parts.crop = CropNode::make(block(Color::white(), Rect(0, 0, 6, 12)));
    parts.crop->setPosition({36, 36});
    parts.cropContent = block({0.8, 0.2, 0.6, 1}, Rect(0, 0, 12, 12));
    parts.crop->addChild(parts.cropContent);
    // Calling an empty std::function throws, hence the check. The tweak runs before the nodes join
    // the scene, so the renderer only sees the changed state.
    if (tweak) tweak(parts);
    for (const NodePtr& node : std::vector<NodePtr>{parts.picture, parts.tinted, parts.warped, parts.outline, parts.crop})
        scene.addChild(node);
    // Identical veils stack: one gives alpha 0.5, two give 0.5 + 0.5 × 0.5 = 0.75. Matching items
    // by looks must therefore count duplicates as well.
    for (int i = 0; i < parts.veils; ++i) {
        auto veil = block({1, 1, 1, 0.5}, Rect(50, 40, 10, 10));
        scene.addChild(veil);
    }
}

// The parts drawn once, then made anew (changed by `tweak`) and drawn again over the kept frame.
struct Rebuilt {
    std::shared_ptr<Scene> scene = makeScene(64, 64);
    Renderer renderer;
    Image image{64, 64};
    explicit Rebuilt(const std::function<void(Parts&)>& tweak = {}) {
        addParts(*scene);
        renderer.render(*scene, image.surface());
        // Parts was local to addParts(), and the scene lets go of the nodes here, so the second
        // build consists of new objects and the renderer can only match them by what they draw.
        scene->removeAllChildren();
        addParts(*scene, tweak);
        renderer.render(*scene, image.surface());
    }
    const RenderStats& stats() const { return renderer.lastStats(); }
    bool drawnRight() const { return image.samePixels(render(*scene, 64, 64)); }
};

} // namespace

TEST(SceneRenderCache, NodesRebuiltWithTheSameLooksAreNotDrawnAgain) {
    Rebuilt same;
    EXPECT_FALSE(same.stats().fullRedraw);
    EXPECT_EQ(same.stats().itemsPainted, 0);
    EXPECT_EQ(same.stats().damagedPixels, 0);
    EXPECT_TRUE(same.drawnRight());
}

TEST(SceneRenderCache, ARebuiltNodeThatDrawsAnythingElseIsDrawnAgain) {
    struct Case {
        const char* change;
        std::function<void(Parts&)> tweak;
    };
    // Several tweaks leave the part's bounds as they were, so comparing bounds would not be enough
    // to notice them. Moving the mask from x 3 to 5, for instance, shows 2 to 8 of the crop
    // content instead of 0 to 6.
    std::vector<Case> cases = {
        {"texture of the same size", [](Parts& p) { p.picture->setTexture(otherArt()); }},
        {"tint colour", [](Parts& p) { p.tinted->setColor({0.9, 0.4, 0.2, 1}); }},
        {"tint factor", [](Parts& p) { p.tinted->setColorBlendFactor(0.9); }},
        {"warp", [](Parts& p) { p.warped->setWarp(ParallelogramWarp{{0, 0}, {1, 0}, {0.3, 1}}); }},
        {"size", [](Parts& p) { p.picture->setSize({14, 12}); }},
        {"anchor", [](Parts& p) { p.picture->setAnchorPoint({0.4, 0.5}); }},
        {"alpha", [](Parts& p) { p.tinted->setAlpha(0.5); }},
        {"blend mode", [](Parts& p) { p.tinted->setBlendMode(BlendMode::screen); }},
        {"position", [](Parts& p) { p.warped->setPosition({47, 8}); }},
        {"scale", [](Parts& p) { p.warped->setXScale(-1); }},
        {"drawing order", [](Parts& p) { p.picture->setZPosition(1); }},
        {"path", [](Parts& p) { p.outline->setPath(Path::ellipse(Rect(-7, -5, 14, 9))); }},
        {"fill", [](Parts& p) { p.outline->setFillColor({0.3, 0.3, 0.6, 1}); }},
        {"stroke", [](Parts& p) { p.outline->setStrokeColor({0.2, 0.2, 0.9, 1}); }},
        {"line width", [](Parts& p) { p.outline->setLineWidth(3); }},
        {"mask", [](Parts& p) { p.crop->maskNode()->setPosition({5, 6}); }},
        {"inside a crop node", [](Parts& p) { p.cropContent->setColor({0.2, 0.8, 0.6, 1}); }},
        {"one of two equal veils", [](Parts& p) { p.veils = 1; }},
    };
    for (const Case& c : cases) {
        // A new scene and renderer for this case, so no kept frame carries over from the one
        // before.
        Rebuilt changed(c.tweak);
        EXPECT_FALSE(changed.stats().fullRedraw) << c.change;
        EXPECT_GT(changed.stats().itemsPainted, 0) << c.change;
        EXPECT_TRUE(changed.drawnRight()) << c.change;
    }
}

} // namespace render_cache_test
