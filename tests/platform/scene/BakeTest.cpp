/*
 * Checks that bake turns a rectangle of a node's drawing into a texture of the right size and
 * content, without disturbing the node or the tinted copies its textures keep. The tests build
 * small scenes from plain blocks, bake them, and then read single texels or compare whole
 * renderings.
 */
#include "SceneTestSupport.h"

#include "platform/scene/Baker.h"
#include "platform/scene/CropNode.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/TextureImpl.h"

#include <gtest/gtest.h>

#include <limits>

namespace bake_test {

using namespace orvane::platform::scene;
using namespace orvane::platform::scene::testing;

namespace {

// Rows are stored from the top with four bytes per pixel and no padding, so the texel starts at
// (yFromTop * width + x) * 4. The position must lie inside the texture, as it is not checked here.
Pixel texel(const Texture& texture, int x, int yFromTop) {
    auto rgba = texture.rgbaPixels();
    const std::uint8_t* p = rgba.data() + (size_t(yFromTop) * size_t(texture.pixelWidth()) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(SceneBake, BakesTheRectangleAtTheScaleAndLeavesTheNodeInPlace) {
    auto scene = makeScene(200, 200);
    auto before = Node::make("before"), after = Node::make("after");
    // A crop node whose content fills only the lower half of the baked rectangle.
    auto crop = CropNode::make(block(Color::white(), Rect(0, 0, 1000, 1000)));
    crop->setName("layer");
    // The block covers y 20 to 45 of the baked 20 to 70. At scale 2 that is the lower 50 of 100
    // rows, so row 50 is the first red one and row 49 is still empty.
    crop->addChild(block({1, 0, 0, 1}, Rect(10, 20, 100, 25)));
    scene->addChild(before);
    scene->addChild(crop);
    scene->addChild(after);

    auto texture = bake(*crop, Rect(10, 20, 100, 50), 2);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelWidth(), 200);
    EXPECT_EQ(texture->pixelHeight(), 100);
    EXPECT_EQ(texel(*texture, 0, 99), (Pixel{255, 0, 0, 255})) << "the rectangle's lower left is the image's bottom left";
    EXPECT_EQ(texel(*texture, 199, 50), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(texel(*texture, 100, 49).a, 0) << "the upper half is empty";
    EXPECT_EQ(crop->parent(), scene.get());
    EXPECT_EQ(scene->indexOfChild(*crop), 1u);

    // A sprite made from the texture shows the same pixels where the crop node was.
    Image original = render(*scene, 200, 200);
    crop->removeFromParent();
    auto baked = SpriteNode::make(texture, {100, 50});
    // The position is the centre of the baked rectangle: 10 + 100 / 2 and 20 + 50 / 2. The
    // sprite's size is in points, so the 200 by 100 texels shrink back to 100 by 50.
    baked->setPosition({60, 45});
    scene->insertChild(baked, 1);
    EXPECT_TRUE(render(*scene, 200, 200).samePixels(original));
}

TEST(SceneBake, RoundsHalvesAwayFromZeroAndRefusesDegenerateRequests) {
    auto node = block({0, 0, 1, 1}, Rect(0, 0, 10, 10));
    auto texture = bake(*node, Rect(0, 0, 1.25, 2.75), 2);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelWidth(), 3) << "2.5 rounds up";
    EXPECT_EQ(texture->pixelHeight(), 6) << "5.5 rounds up";

    // At scale 2 this would round to 2 pixels wide, yet it is refused because the limit is on the
    // rectangle's width in points.
    EXPECT_EQ(bake(*node, Rect(0, 0, 0.9, 10), 2), nullptr) << "narrower than a point";
    EXPECT_EQ(bake(*node, Rect(0, 0, 10, 10), 0), nullptr);
    EXPECT_EQ(bake(*node, Rect(0, 0, 10, 10), std::numeric_limits<double>::quiet_NaN()), nullptr);
    EXPECT_EQ(bake(*node, Rect(0, 0, 1e9, 10), 2), nullptr) << "too large an image";
}

TEST(SceneBake, TintedCopiesMadeOnlyForTheBakeAreNotKept) {
    auto texture = Texture::fromRGBA(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255));
    ASSERT_NE(texture, nullptr);
    auto tinted = [&](Color color) {
        auto sprite = SpriteNode::make(texture, {8, 8});
        sprite->setPosition({4, 4});
        sprite->setColor(color);
        sprite->setColorBlendFactor(1);
        return sprite;
    };
    // A live frame draws the texture in red: that copy serves later frames and stays.
    auto scene = makeScene(8, 8);
    scene->addChild(tinted({1, 0, 0, 1}));
    Renderer renderer;
    Image frame(8, 8);
    renderer.render(*scene, frame.surface());
    TextureStorage& storage = *texture->impl().storage;
    ASSERT_EQ(storage.tintKeys().size(), 1u);

    // A layer draws it in green and red, inside a crop node.
    auto layer = CropNode::make(block(Color::white(), Rect(0, 0, 8, 8)));
    layer->addChild(tinted({0, 1, 0, 1}));
    // The red sprite lies over the green one and hides it, so the texel is red though both tints
    // were drawn. Red already had a copy from the live frame, which must outlast the bake, while
    // green's was made for the bake alone.
    layer->addChild(tinted({1, 0, 0, 1}));
    auto baked = bake(*layer, Rect(0, 0, 8, 8), 1);
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(texel(*baked, 4, 4), (Pixel{255, 0, 0, 255})) << "drawn with both tints";
    EXPECT_EQ(storage.tintKeys().size(), 1u) << "the green copy went with the bake";
}

} // namespace bake_test
