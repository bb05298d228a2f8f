/*
 * Checks the pet's animation tables, how they are joined into playbacks, and how a pointer offset
 * picks a look. An animation's frames are one pass over cells of a single row; playback puts
 * passes together and says at which index the loop starts, or gives no index for a still picture.
 * The direction that mouseLookDirectionIndex returns, 0 to 15, is in the range of indexes that
 * look tells apart.
 */
#include "companion/FennoluxPetAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::testing {
namespace {

using Animation = FennoluxPetAnimation;
using Frame = FennoluxPetAnimationFrame;

TEST(FennoluxPetAnimation, FrameTable) {
    struct Row {
        Animation animation;
        int row;
        std::vector<double> durations;
    } table[] = {
        {Animation::idle(), 0, {1.68, 0.66, 0.66, 0.84, 0.84, 1.92}},
        {Animation::running(), 7, {0.12, 0.12, 0.12, 0.12, 0.12, 0.22}},
        {Animation::runningRight(), 1, {0.12, 0.12, 0.12, 0.12, 0.12, 0.12, 0.12, 0.22}},
        {Animation::runningLeft(), 2, {0.12, 0.12, 0.12, 0.12, 0.12, 0.12, 0.12, 0.22}},
        {Animation::waving(), 3, {0.14, 0.14, 0.14, 0.28}},
        {Animation::jumping(), 4, {0.14, 0.14, 0.14, 0.14, 0.28}},
        {Animation::waiting(), 6, {0.15, 0.15, 0.15, 0.15, 0.15, 0.26}},
        {Animation::review(), 8, {0.15, 0.15, 0.15, 0.15, 0.15, 0.28}},
    };
    for (const auto& r : table) {
        auto frames = r.animation.frames(1.0);
        // Has to stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(frames.size(), r.durations.size()) << r.row;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].row, r.row);
            EXPECT_EQ(frames[i].column, int(i));
            EXPECT_NEAR(frames[i].duration, r.durations[i], 1e-12) << r.row << " frame " << i;
        }
    }
}

TEST(FennoluxPetAnimation, PlaybackLoopsAndReductions) {
    auto idle = Animation::idle().playback(false, true);
    // Each idle duration doubled, for example 1.68 to 3.36: the second flag slows idle down.
    std::vector<double> slow = {3.36, 1.32, 1.32, 1.68, 1.68, 3.84};
    ASSERT_EQ(idle.frames.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(idle.frames[i].duration, slow[i], 1e-12);
    EXPECT_EQ(idle.loopStartIndex, 0);

    // With the first flag set, only the first frame is left and nothing loops.
    EXPECT_EQ(Animation::waving().playback(true, false), (FennoluxPetAnimationPlayback{{Frame{3, 0, 0.14}}, std::nullopt}));

    auto review = Animation::review().playback(false, false);
    // Three passes of the six review frames make 18, then six frames of row 0 follow, and the loop
    // covers only those.
    ASSERT_EQ(review.frames.size(), 24u);
    for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(review.frames[i].row, i < 18 ? 8 : 0) << i;
    EXPECT_EQ(review.loopStartIndex, 18);

    // Here the five jumping frames play once and lead into a loop over row 8, the review row, at
    // double duration: its last frame goes from 0.28 to 0.56.
    auto jumping = Animation::jumping().playback(false, true);
    ASSERT_EQ(jumping.frames.size(), 11u);
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(jumping.frames[i].row, i < 5 ? 4 : 8) << i;
        EXPECT_EQ(jumping.frames[i].column, int(i < 5 ? i : i - 5));
    }
    EXPECT_NEAR(jumping.frames.back().duration, 0.56, 1e-12);
    EXPECT_EQ(jumping.loopStartIndex, 5);

    auto running = Animation::running().playback(false, false);
    EXPECT_EQ(running.frames.size(), 12u);
    EXPECT_EQ(running.loopStartIndex, 6);
    // Three passes of four frames put the loop start at 12.
    auto waving = Animation::waving().playback(false, false);
    EXPECT_EQ(waving.frames.size(), 18u);
    EXPECT_EQ(waving.loopStartIndex, 12);
    EXPECT_EQ(Animation::waiting().playback(false, false).loopStartIndex, 18);
}

TEST(FennoluxPetAnimation, LookCellsAndEquality) {
    // Sixteen looks fill two rows of eight from row 9 on, so index 12 is row 10, column 4. Indexes
    // outside 0 to 15 are held to the nearest end: -1 gives the cell of 0, and 16 that of 15.
    struct Case {
        int index, row, column;
    } cases[] = {{3, 9, 3}, {12, 10, 4}, {-1, 9, 0}, {16, 10, 7}, {0, 9, 0}, {15, 10, 7}};
    for (auto c : cases) {
        auto playback = Animation::look(c.index).playback(false, false);
        EXPECT_EQ(playback, (FennoluxPetAnimationPlayback{{Frame{c.row, c.column, 0}}, std::nullopt})) << c.index;
    }
    EXPECT_EQ(Animation::look(3), Animation::look(3));
    EXPECT_NE(Animation::look(3), Animation::look(4));
    EXPECT_NE(Animation::look(0), Animation::idle());
}

TEST(FennoluxPetAnimation, PointerDirections) {
    // Degrees are counted from the positive y axis towards positive x, hence sine for x and cosine
    // for y.
    auto at = [](double degrees) {
        double r = degrees * M_PI / 180;
        return mouseLookDirectionIndex(std::sin(r) * 100, std::cos(r) * 100);
    };
    EXPECT_EQ(mouseLookDirectionIndex(0, 0), 0);
    EXPECT_EQ(mouseLookDirectionIndex(0, 5), 0);
    EXPECT_EQ(mouseLookDirectionIndex(5, 0), 4);
    EXPECT_EQ(mouseLookDirectionIndex(0, -5), 8);
    EXPECT_EQ(mouseLookDirectionIndex(-5, 0), 12);
    EXPECT_EQ(mouseLookDirectionIndex(5, 5), 2);
    // Each direction is 22.5 degrees wide and centred on its angle, so direction 1 begins exactly
    // at 11.25. Direction 0 reaches across the full turn: 349 lies past its start at 348.75, while
    // 348 still belongs to 15.
    EXPECT_EQ(at(11.25), 1);
    EXPECT_EQ(at(11.2), 0);
    EXPECT_EQ(at(349), 0);
    EXPECT_EQ(at(348), 15);
    // An offset that is not a number gives direction 0, as no offset does.
    EXPECT_EQ(mouseLookDirectionIndex(NAN, 1), 0);
}

} // namespace
} // namespace orvane::testing
