// The shape of a window cut to its opaque pixels, kept up to date from the areas drawn again.

#include "platform/display/detail/AlphaShape.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace alpha_shape_test {

using orvane::platform::display::detail::AlphaShape;

namespace {

struct Image {
    int width, height;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(static_cast<std::size_t>(width * height));
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
    int stride() const { return width * 4; }
    // What the window must show: the pixels at least half opaque.
    std::vector<bool> truth() const {
        std::vector<bool> out;
        for (auto p : pixels) out.push_back((p >> 24) >= 0x80);
        return out;
    }
};

std::vector<bool> covered(const AlphaShape& shape) {
    std::vector<bool> out(static_cast<std::size_t>(shape.width() * shape.height()));
    for (const auto& b : shape.boxes())
        for (int y = b.y; y < b.y + b.height; ++y)
            for (int x = b.x; x < b.x + b.width; ++x) out[static_cast<std::size_t>(y * shape.width() + x)] = true;
    return out;
}

} // namespace

TEST(AlphaShape, RedrawnAreasKeepTheShapeExactAndReportOnlyRealChanges) {
    Image image{80, 12};
    AlphaShape shape;
    shape.reset(image.width, image.height);
    EXPECT_TRUE(shape.update(image.pixels.data(), image.stride(), {}));   // unknown to the server yet
    EXPECT_TRUE(shape.boxes().empty());

    std::mt19937 random(7);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::uint32_t alphas[] = {0x00000000, 0x7f102030, 0x80204060, 0xff336699};
    for (int round = 0; round < 400; ++round) {
        // Draw a rectangle of pixels (some rounds change nothing; some fill it with one pixel, as
        // clear, faintly shaded and solid drawings mostly are, in spans long enough to be passed
        // over in blocks), then tell the shape where.
        AlphaShape::Box area{below(image.width + 4) - 2, below(image.height + 2) - 1, below(48) + 1, below(6) + 1};
        auto before = image.truth();
        bool changes = below(4) != 0;
        int fill = below(2) == 0 ? below(4) : -1;
        for (int y = std::max(0, area.y); y < std::min(image.height, area.y + area.height); ++y)
            for (int x = std::max(0, area.x); x < std::min(image.width, area.x + area.width); ++x)
                if (changes) image.at(x, y) = alphas[fill >= 0 ? fill : below(4)];
        EXPECT_EQ(shape.update(image.pixels.data(), image.stride(), {area}), image.truth() != before) << round;
        ASSERT_EQ(covered(shape), image.truth()) << round;
    }
}

TEST(AlphaShape, EqualRowsShareABandAndAnInvalidatedShapeIsReadWhole) {
    Image image{10, 6};
    for (int y = 1; y < 5; ++y)
        for (int x = 2; x < 8; ++x) image.at(x, y) = 0xff000000;
    image.at(0, 4) = 0xff000000;
    AlphaShape shape;
    shape.reset(image.width, image.height);
    shape.update(image.pixels.data(), image.stride(), {});
    EXPECT_EQ(shape.boxes(), (std::vector<AlphaShape::Box>{{2, 1, 6, 3}, {0, 4, 1, 1}, {2, 4, 6, 1}}));
    EXPECT_FALSE(shape.update(image.pixels.data(), image.stride(), {{0, 0, 10, 6}}));

    // Set elsewhere meanwhile: the next update reads every pixel, whatever was drawn.
    image.at(9, 0) = 0xff000000;
    shape.invalidate();
    EXPECT_TRUE(shape.update(image.pixels.data(), image.stride(), {}));
    EXPECT_EQ(covered(shape), image.truth());
}

} // namespace alpha_shape_test
