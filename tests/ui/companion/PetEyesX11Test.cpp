// The pet's eyes on a real X server: another connection moves the pointer with XTest, and the
// eyes follow it from rest, through a jump made while a reading is pending, and again once it
// has come to rest.

#include "platform/display/X11Fixture.h"

#include "companion/FennoluxPetMouseLookTracker.h"

using namespace orvane;
using namespace orvane::testing;

TEST_F(X11Fixture, ThePetsEyesFollowThePointerFromRestAndOnTheMove) {
    auto screen = host->primaryScreen();
    ASSERT_TRUE(screen);
    Point centre{screen->frame.midX(), screen->frame.midY()};
    // X's y runs down from the top of the screen.
    int cx = int(centre.x), cy = int(screen->frame.maxY() - centre.y);
    auto moveTo = [&](int x, int y) { XTestFakeMotionEvent(peer, -1, x, y, CurrentTime); };
    moveTo(cx + 200, cy);
    settle();
    FennoluxPetMouseLookTracker tracker(*host, loop);
    tracker.start(28, [&] { return std::optional<Point>(centre); });
    EXPECT_EQ(tracker.directionIndex(), 4);

    moveTo(cx - 200, cy);
    ASSERT_TRUE(spin([&] { return tracker.directionIndex() == 12; }));
    ASSERT_TRUE(spin([&] { return !tracker.hasPendingUpdate(); }));

    // Straight away from the pet, then back across it while the next reading is pending.
    moveTo(cx - 210, cy);
    ASSERT_TRUE(spin([&] { return tracker.hasPendingUpdate(); }));
    for (int x = 220; x <= 300; x += 10) moveTo(cx - x, cy);
    moveTo(cx + 200, cy);
    ASSERT_TRUE(spin([&] { return tracker.directionIndex() == 4; }));

    // At rest its movement is followed again.
    ASSERT_TRUE(spin([&] { return !tracker.hasPendingUpdate(); }));
    moveTo(cx, cy + 200);
    EXPECT_TRUE(spin([&] { return tracker.directionIndex() == 8; }));
    tracker.stop();
}
