/*
 * Renders small scenes and compares single pixels with values worked out by hand, covering draw
 * order, blending, alpha, masks, textures, shapes, scaling into a view and unusable input. In most
 * tests one scene unit is one pixel, so a scene coordinate can be read straight off the image.
 * Scene y points up while at() counts rows from the top; atFromBottom() counts them from the
 * bottom, like the scene. Where rounding can shift a channel slightly, near() stands in for
 * equality.
 */
#include "SceneTestSupport.h"

#include "platform/scene/CropNode.h"
#include "platform/scene/ShapeNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace render_test {

using namespace orvane::platform::scene;
using namespace orvane::platform::scene::testing;

namespace {

constexpr Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, yellow{1, 1, 0, 1};

} // namespace

// Tree: [A red, P yellow [B green], C blue], each covering the whole scene.
TEST(SceneRendering, GlobalZIsTheSumOfAncestorsAndTiesKeepTreeOrder) {
    struct Case {
        const char* what;
        double zA, zP, zB, zC;
        Color top;
    };
    // The green square's global z is zP + zB. In the fifth case −10 + 12 = 2 loses to blue's 3; in
    // the last one yellow and green share 0, above the −1 of the others, and the child covers its
    // parent.
    const Case cases[] = {
        {"all equal: the last in tree order", 0, 0, 0, 0, blue},
        {"highest own z", 5, 0, 0, 0, red},
        {"child's z adds to its parent's: 1 + 3 ties with 4, tree order wins", 0, 1, 3, 4, blue},
        {"1 + 3 beats 3.5", 0, 1, 3, 3.5, green},
        {"a low parent pulls its child down", 0, -10, 12, 3, blue},
        {"on a tie a child draws after its parent", -1, 0, 0, -1, green},
    };
    for (const Case& c : cases) {
        auto scene = makeScene(4, 4);
        Rect all(0, 0, 4, 4);
        auto a = block(red, all), p = block(yellow, all), b = block(green, all), cNode = block(blue, all);
        // b lies inside p, so it sits at p's origin: move it back over the scene.
        b->setPosition({0, 0});
        p->addChild(b);
        a->setZPosition(c.zA);
        p->setZPosition(c.zP);
        b->setZPosition(c.zB);
        cNode->setZPosition(c.zC);
        scene->addChild(a);
        scene->addChild(p);
        scene->addChild(cNode);
        EXPECT_EQ(render(*scene, 4, 4).at(2, 2), opaque(c.top.red, c.top.green, c.top.blue)) << c.what;
    }
}

TEST(SceneRendering, SceneYPointsUpAndMirroringFlipsTheTexture) {
    // Top row red, green; bottom row blue, white.
    auto quad = texture(2, 2, {red, green, blue, Color::white()});
    auto scene = makeScene(4, 2);
    auto plain = SpriteNode::make(quad, {2, 2});
    plain->setPosition({1, 1});
    auto mirrored = SpriteNode::make(quad, {2, 2});
    mirrored->setPosition({3, 1});
    // Mirroring swaps the columns: the top row becomes green, red and the bottom row white, blue.
    mirrored->setXScale(-1);
    scene->addChild(plain);
    scene->addChild(mirrored);
    auto image = render(*scene, 4, 2);
    image.save("mirroring");
    EXPECT_EQ(image.atFromBottom(0, 1), opaque(1, 0, 0)) << "the texture's top row is at the top of the scene";
    EXPECT_EQ(image.atFromBottom(0, 0), opaque(0, 0, 1));
    EXPECT_EQ(image.atFromBottom(1, 0), opaque(1, 1, 1));
    EXPECT_EQ(image.atFromBottom(2, 1), opaque(0, 1, 0)) << "x scale −1 mirrors";
    EXPECT_EQ(image.atFromBottom(3, 0), opaque(0, 0, 1));
}

// Over an opaque background of (0.4, 0.2, 0.8).
TEST(SceneRendering, BlendModesAndTintOnKnownPixels) {
    const Color background{0.4, 0.2, 0.8, 1};
    struct Case {
        const char* what;
        std::function<NodePtr()> make;
        Pixel expected;
    };
    auto sprite = [](Color color, BlendMode mode, double alpha) {
        auto s = block(color, Rect(0, 0, 4, 4));
        s->setBlendMode(mode);
        s->setAlpha(alpha);
        return s;
    };
    auto grey = texture(1, 1, {Color::gray(0.5)});
    // Worked by channel: add gives 0.8 + 0.4 = 1.2, which is capped at 1, and at half alpha 0.4 +
    // 0.5 × 0.2 = 0.5. Screen gives 1 − (1 − 0.4) × (1 − 0.2) = 0.52. Tint at factor 0.5 with red
    // scales the grey by (1, 0.5, 0.5), hence (0.5, 0.25, 0.25).
    const Case cases[] = {
        {"add", [&] { return sprite({0.2, 0.6, 0.4, 1}, BlendMode::add, 1); }, opaque(0.6, 0.8, 1)},
        {"add at half alpha", [&] { return sprite({0.2, 0.6, 0.4, 1}, BlendMode::add, 0.5); }, opaque(0.5, 0.5, 1)},
        {"screen", [&] { return sprite({0.2, 0.6, 0.4, 1}, BlendMode::screen, 1); },
         opaque(1 - 0.6 * 0.8, 1 - 0.8 * 0.4, 1 - 0.2 * 0.6)},
        {"alpha at half", [&] { return sprite({0, 0, 0, 1}, BlendMode::alpha, 0.5); }, opaque(0.2, 0.1, 0.4)},
        {"tint: the texture times (1 − f) + f × colour",
         [&] {
             auto s = SpriteNode::make(grey, {4, 4});
             s->setPosition({2, 2});
             s->setColor({1, 0.5, 0, 1});
             s->setColorBlendFactor(1);
             return s;
         },
         opaque(0.5, 0.25, 0)},
        {"tint at factor 0.5",
         [&] {
             auto s = SpriteNode::make(grey, {4, 4});
             s->setPosition({2, 2});
             s->setColor({1, 0, 0, 1});
             s->setColorBlendFactor(0.5);
             return s;
         },
         opaque(0.5, 0.25, 0.25)},
        {"screen-blended stroke",
         [&] {
             auto s = ShapeNode::make(Path::rect(Rect(-1, -1, 6, 6)));
             s->setStrokeColor({0.2, 0.6, 0.4, 1});
             s->setFillColor({0.2, 0.6, 0.4, 1});
             s->setBlendMode(BlendMode::screen);
             return s;
         },
         opaque(1 - 0.6 * 0.8, 1 - 0.8 * 0.4, 1 - 0.2 * 0.6)},
    };
    for (const Case& c : cases) {
        auto scene = makeScene(4, 4);
        scene->addChild(block(background, Rect(0, 0, 4, 4)));
        scene->addChild(c.make());
        auto image = render(*scene, 4, 4);
        EXPECT_TRUE(near(image.at(2, 2), c.expected)) << c.what << ": " << image.at(2, 2) << " vs " << c.expected;
    }
}

TEST(SceneRendering, AlphaMultipliesDownTheTree) {
    auto scene = makeScene(2, 2);
    auto parent = Node::make();
    parent->setAlpha(0.5);
    auto child = block(Color::white(), Rect(0, 0, 2, 2));
    child->setAlpha(0.5);
    parent->addChild(child);
    scene->addChild(parent);
    // 0.5 × 0.5 = 0.25, and 255 × 0.25 rounds to 64. The colour channels are 64 as well because
    // the pixels hold premultiplied alpha.
    EXPECT_TRUE(near(render(*scene, 2, 2).at(0, 0), {64, 64, 64, 64}));
}

TEST(SceneRendering, CropNodeShowsItsChildrenThroughTheMasksAlpha) {
    // The mask: opaque on its left half, transparent on the right, half transparent in the middle
    // column; the crop node sits 10 units in, the mask in its coordinates.
    auto maskTexture = texture(3, 1, {Color::white(), Color::white().withAlpha(0.5), Color::clear()});
    auto scene = makeScene(40, 10);
    scene->addChild(block(blue, Rect(0, 0, 40, 10)));
    auto crop = CropNode::make();
    crop->setPosition({10, 0});
    // Three texels over 30 units give 10 each: in the scene the mask is opaque from 10 to 20, half
    // transparent to 30 and clear to 40. The zero anchor set below makes it start at the crop
    // node's origin.
    auto mask = SpriteNode::make(maskTexture, {30, 10});
    mask->setAnchorPoint({0, 0});
    crop->setMaskNode(mask);
    auto content = block(red, Rect(-10, 0, 40, 10)); // covers the whole scene
    crop->addChild(content);
    scene->addChild(crop);
    auto image = render(*scene, 40, 10);
    image.save("crop-mask");
    EXPECT_EQ(image.at(5, 5), opaque(0, 0, 1)) << "left of the mask";
    EXPECT_EQ(image.at(15, 5), opaque(1, 0, 0)) << "opaque part of the mask";
    EXPECT_TRUE(near(image.at(25, 5), opaque(0.5, 0, 0.5))) << "half-transparent mask: " << image.at(25, 5);
    EXPECT_EQ(image.at(35, 5), opaque(0, 0, 1)) << "transparent part of the mask";

    // A mask that changes redraws the crop node.
    Renderer renderer;
    Image before(40, 10), after(40, 10);
    // This render fills the renderer's kept frame, so the second one has to notice the mask's
    // change to bring the blue back.
    renderer.render(*scene, before.surface());
    mask->setAlpha(0);
    renderer.render(*scene, after.surface());
    EXPECT_EQ(after.at(15, 5), opaque(0, 0, 1));
}

TEST(SceneRendering, SubTextureAndParallelogramWarp) {
    // Top row red, green; bottom row blue, white.
    auto quad = texture(2, 2, {red, green, blue, Color::white()});
    auto scene = makeScene(8, 4);
    // The sub-rectangle is in fractions of the texture with y up, so this picks the blue texel.
    auto lowerLeft = SpriteNode::make(quad->subTexture(Rect(0, 0, 0.5, 0.5)), {4, 4});
    lowerLeft->setAnchorPoint({0, 0});
    scene->addChild(lowerLeft);
    // The texture squeezed into the right half of the sprite's rectangle.
    auto warped = SpriteNode::make(quad, {4, 4});
    warped->setAnchorPoint({0, 0});
    warped->setPosition({4, 0});
    // The points are where the texture's lower-left, lower-right and upper-left corners go. Here
    // the texture fills x 6 to 8 of the image, with red at its upper left and white at its lower
    // right.
    warped->setWarp(ParallelogramWarp{{0.5, 0}, {1, 0}, {0.5, 1}});
    scene->addChild(warped);
    auto image = render(*scene, 8, 4);
    image.save("subtexture-warp");
    for (auto [x, y] : {std::pair{0, 0}, {3, 3}, {1, 2}})
        EXPECT_EQ(image.atFromBottom(x, y), opaque(0, 0, 1)) << "the lower-left quarter fills the sprite";
    EXPECT_EQ(image.atFromBottom(4, 1).a, 0) << "the warp leaves the left half empty";
    EXPECT_EQ(image.atFromBottom(6, 3), opaque(1, 0, 0));
    EXPECT_EQ(image.atFromBottom(7, 0), opaque(1, 1, 1));
}

TEST(SceneRendering, ShapesFillThenStrokeAndReversedSubpathsCutHoles) {
    auto scene = makeScene(20, 20);
    Path frame = Path::rect(Rect(0, 0, 20, 20));
    // The inner square traced the other way round.
    frame.moveTo({5, 5});
    // Running against the outer rectangle's direction makes the winding numbers cancel to zero
    // inside 5 to 15, which leaves that square unfilled.
    frame.lineTo({5, 15});
    frame.lineTo({15, 15});
    frame.lineTo({15, 5});
    frame.close();
    auto outside = ShapeNode::make(frame);
    outside->setFillColor(red);
    outside->setLineWidth(0);
    scene->addChild(outside);
    auto ring = ShapeNode::ellipse({6, 6});
    ring->setPosition({10, 10});
    ring->setFillColor(green);
    ring->setStrokeColor(blue);
    // The stroke straddles the radius of 3 and covers distances 2 to 4 from the centre. Pixel (9,
    // 12) from the bottom lies about 2.5 away, while (6, 6) lies about 4.9 away, past the stroke
    // but inside the hole.
    ring->setLineWidth(2);
    scene->addChild(ring);
    auto image = render(*scene, 20, 20);
    image.save("shapes");
    EXPECT_EQ(image.at(2, 2), opaque(1, 0, 0));
    EXPECT_EQ(image.at(10, 10), opaque(0, 1, 0)) << "fill";
    EXPECT_EQ(image.atFromBottom(9, 12), opaque(0, 0, 1)) << "stroke on the ellipse's top";
    EXPECT_EQ(image.at(6, 6).a, 0) << "the hole";
}

TEST(SceneRendering, ScaleModesPlaceTheSceneInTheView) {
    // Fit takes the smaller ratio, 1000 / 1440, so the height is 625 and (1000 − 625) / 2 = 187.5
    // is left above and below. Fill stretches both axes. Aspect fill takes the larger ratio, here
    // 1, and overhangs by 5 on the left and right. A zero width has no usable ratio, and the whole
    // view is returned.
    EXPECT_EQ(Renderer::contentRect(ScaleMode::aspectFit, {1440, 900}, {1000, 1000}), Rect(0, 187.5, 1000, 625));
    EXPECT_EQ(Renderer::contentRect(ScaleMode::fill, {1440, 900}, {1000, 1000}), Rect(0, 0, 1000, 1000));
    EXPECT_EQ(Renderer::contentRect(ScaleMode::aspectFill, {20, 10}, {10, 10}), Rect(-5, 0, 20, 10));
    EXPECT_EQ(Renderer::contentRect(ScaleMode::aspectFit, {0, 10}, {10, 10}), Rect(0, 0, 10, 10));

    auto scene = makeScene(20, 10);
    scene->setScaleMode(ScaleMode::aspectFit);
    scene->setBackgroundColor(green);
    scene->addChild(block(red, Rect(0, 0, 10, 10)));
    // The 20 × 10 scene keeps its scale and sits in rows 5 to 15; the background colour stays
    // within them too.
    auto image = render(*scene, 20, 20);
    EXPECT_EQ(image.at(10, 2).a, 0) << "letterbox above";
    EXPECT_EQ(image.at(15, 10), opaque(0, 1, 0));
    EXPECT_EQ(image.at(5, 10), opaque(1, 0, 0));
    EXPECT_EQ(image.at(10, 17).a, 0) << "letterbox below";
}

TEST(SceneRendering, RenderingIntoAViewportOfALargerSurfaceAtDoubleResolution) {
    auto scene = makeScene(4, 4);
    scene->addChild(block(red, Rect(0, 0, 2, 2))); // lower-left quarter
    Image image(20, 20);
    cairo_t* cr = cairo_create(image.surface());
    cairo_scale(cr, 2, 2);
    Renderer renderer;
    // The viewport is in the context's units, so doubling it gives device pixels 2 to 10. The
    // square is 2 scene units wide, hence 4 device pixels, at the viewport's lower left.
    renderer.render(*scene, cr, Rect(1, 1, 4, 4));
    cairo_destroy(cr);
    EXPECT_EQ(image.at(3, 8), opaque(1, 0, 0)) << "device pixels (2…5, 6…9)";
    EXPECT_EQ(image.at(7, 3).a, 0);
    EXPECT_EQ(image.at(12, 12).a, 0) << "outside the viewport";
}

TEST(SceneRendering, BadValuesDrawNothingInsteadOfBreakingTheFrame) {
    auto scene = makeScene(4, 4);
    auto collapsed = block(red, Rect(0, 0, 4, 4));
    // A zero scale gives a matrix that cannot be inverted. A cairo context keeps an error once it
    // occurs and ignores later drawing, so one such node could blank what follows it.
    collapsed->setXScale(0);
    auto notANumber = block(red, Rect(0, 0, 4, 4));
    notANumber->setPosition({std::nan(""), 1});
    auto badPath = ShapeNode::make(Path::polygon({{0, 0}, {std::numeric_limits<double>::infinity(), 1}, {1, 1}}));
    badPath->setFillColor(red);
    // NaN compares false with any number, which breaks the ordering a sort relies on.
    badPath->setZPosition(std::nan(""));
    scene->addChild(collapsed);
    scene->addChild(notANumber);
    scene->addChild(badPath);
    // Added last, so it shows whether the nodes before it disturbed the frame.
    scene->addChild(block(green, Rect(0, 0, 2, 2)));
    auto image = render(*scene, 4, 4);
    EXPECT_EQ(image.atFromBottom(1, 1), opaque(0, 1, 0)) << "later nodes still draw";
    EXPECT_EQ(image.atFromBottom(3, 3).a, 0);
}

} // namespace render_test
