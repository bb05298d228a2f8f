/*
 * Checks how a screen frame becomes the room a timer panel may take. The width loses 40, the
 * height loses the inset, and neither falls below 1; the panel is then capped at 380 wide and at
 * 556 high, or 600 with tasks. The tests feed frames through updateAvailableSize, then read the
 * observable size and the panel limits that follow from it.
 */
#include "ui/timer/TimerSurfaceLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::timer_surface_limits_test {
namespace {

using platform::display::Rect;
using platform::display::Size;

TEST(TimerSurfaceLimits, StartsAt440By600AndIgnoresAMissingFrame) {
    TimerSurfaceLimits limits;
    EXPECT_FALSE(limits.isPresented.get());
    limits.updateAvailableSize(std::nullopt, 32);
    EXPECT_EQ(limits.availableSize.get(), (Size{440, 600}));
    EXPECT_EQ(limits.maximumPanelSize(false), (Size{380, 556}));
    EXPECT_EQ(limits.maximumPanelSize(true), (Size{380, 600}));
}

TEST(TimerSurfaceLimits, TheRoomLeftOnTheScreenCapsThePanel) {
    struct Case { Rect frame; double inset; Size available; Size withoutTasks; Size withTasks; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{0, 0, 1440, 875}, 32, {1400, 843}, {380, 556}, {380, 600}},
        {{100, 25, 1024, 600}, 64, {984, 536}, {380, 536}, {380, 536}},
        {{0, 0, 40.5, 900}, 32, {1, 868}, {1, 556}, {1, 600}},   // narrower than 41: width 1
        {{0, 0, 800, 64}, 64, {760, 1}, {380, 1}, {380, 1}},     // no taller than the inset: height 1
    };
    for (const auto& c : cases) {
        TimerSurfaceLimits limits;
        // In the second row 1024 − 40 = 984 and 600 − 64 = 536; 536 is under both height caps, so
        // tasks make no difference there.
        limits.updateAvailableSize(c.frame, c.inset);
        EXPECT_EQ(limits.availableSize.get(), c.available) << c.frame.width << "×" << c.frame.height;
        EXPECT_EQ(limits.maximumPanelSize(false), c.withoutTasks);
        EXPECT_EQ(limits.maximumPanelSize(true), c.withTasks);
    }
    // A screen reporting nonsense leaves the last good size.
    TimerSurfaceLimits limits;
    // Only the width is NaN, yet the usable height, 600 − 32 = 568, is not taken either: a frame
    // counts as a whole.
    limits.updateAvailableSize(Rect{0, 0, nan, 600}, 32);
    EXPECT_EQ(limits.availableSize.get(), (Size{440, 600}));
}

TEST(TimerSurfaceLimits, TheSameFramePublishesOnce) {
    TimerSurfaceLimits limits;
    int published = 0;
    // Observing does not report the starting size, or the count below would be one higher.
    auto watch = limits.availableSize.observe([&](const Size&) { ++published; });
    limits.updateAvailableSize(Rect{0, 0, 1440, 875}, 32);
    limits.updateAvailableSize(Rect{0, 0, 1440, 875}, 32);
    limits.updateAvailableSize(Rect{50, 50, 1440, 875}, 32);   // moved, same room
    EXPECT_EQ(published, 1);
    limits.updateAvailableSize(Rect{0, 0, 1440, 900}, 32);
    EXPECT_EQ(published, 2);
}

} // namespace
} // namespace orvane::timer_surface_limits_test
