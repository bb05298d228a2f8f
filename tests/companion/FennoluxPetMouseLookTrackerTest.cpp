#include "companion/FennoluxPetMouseLookTracker.h"

#include "companion/FennoluxPetAnimation.h"

#include "platform/display/ForwardingDisplayHost.h"
#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace orvane::testing {
namespace {

namespace display = platform::display;
using display::Point;

// The headless display, counting pointer subscriptions and position queries (one per
// evaluation of a pointer move).
struct CountingPointerDisplay final : display::ForwardingDisplayHost {
    explicit CountingPointerDisplay(platform::RunLoop& loop) : ForwardingDisplayHost(host), host(loop) {}
    Point pointerLocation() const override {
        ++queries;
        return host.pointerLocation();
    }
    platform::Subscription trackPointer(std::function<void(Point)> onMove) override {
        ++subscriptions;
        return host.trackPointer(std::move(onMove));
    }
    display::HeadlessHost host;
    mutable int queries = 0;
    int subscriptions = 0;
};

struct MouseLookTest : ::testing::Test {
    platform::ManualRunLoop loop;
    CountingPointerDisplay display{loop};
    FennoluxPetMouseLookTracker tracker{display, loop};
    std::optional<Point> centre = Point{500, 500};
    std::vector<std::optional<int>> assigned;
    platform::Subscription watching = tracker.directionIndexAssigned.connect([this](const std::optional<int>& i) { assigned.push_back(i); });

    void startTracking(double deadzone) {
        tracker.start(deadzone, [this] { return centre; });
    }
    static constexpr double period = FennoluxPetMouseLookTracker::evaluationInterval + FennoluxPetMouseLookTracker::evaluationTolerance;
    // Moves the pointer there and lets the readings that follow it settle.
    std::optional<int> lookAt(Point p) {
        display.host.movePointer(p);
        loop.advance((FennoluxPetMouseLookTracker::lookAheadPeriods + 1) * period);
        return tracker.directionIndex();
    }
};

TEST_F(MouseLookTest, DeadZoneAndDirections) {
    display.host.movePointer({510, 510});
    startTracking(28);
    EXPECT_EQ(tracker.directionIndex(), std::nullopt);
    EXPECT_EQ(lookAt({500, 527.9}), std::nullopt);
    EXPECT_EQ(lookAt({500, 528}), 0);
    struct Case {
        Point p;
        int index;
    } cases[] = {{{500, 600}, 0}, {{600, 500}, 4}, {{500, 400}, 8}, {{400, 500}, 12}, {{600, 600}, 2}};
    for (auto c : cases) EXPECT_EQ(lookAt(c.p), c.index) << c.p.x << "," << c.p.y;
    // An unchanged sector is not assigned again.
    auto before = assigned.size();
    EXPECT_EQ(lookAt({601, 601}), 2);
    EXPECT_EQ(assigned.size(), before);
}

TEST_F(MouseLookTest, OneSubscriptionAndStopsThatAlwaysPublish) {
    display.host.movePointer({500, 500});
    startTracking(28);
    startTracking(10);
    EXPECT_EQ(display.subscriptions, 1);
    // While the pointer keeps moving its path is not followed: it is read instead. A reading
    // that finds it where it was follows the path again.
    display.host.movePointer({500, 600});
    loop.advance(period);
    EXPECT_EQ(tracker.directionIndex(), 0);
    EXPECT_EQ(display.subscriptions, 1);
    loop.advance(period);
    EXPECT_EQ(display.subscriptions, 2);
    EXPECT_EQ(lookAt({600, 500}), 4);
    EXPECT_EQ(display.subscriptions, 3);
    EXPECT_FALSE(tracker.hasPendingUpdate());
    EXPECT_TRUE(tracker.isTracking());
    tracker.stop();
    tracker.stop();
    EXPECT_EQ(assigned, (std::vector<std::optional<int>>{0, 4, std::nullopt, std::nullopt}));
    EXPECT_FALSE(tracker.isTracking());
    startTracking(0);
    EXPECT_EQ(display.subscriptions, 4);
}

TEST_F(MouseLookTest, MovesWithinAPeriodAreEvaluatedOnceWithTheLast) {
    startTracking(0);
    int queries = display.queries;
    for (int i = 0; i < 50; ++i) display.host.movePointer({500.0 + i, 400});
    display.host.movePointer({400, 500});
    EXPECT_EQ(display.queries, queries);
    loop.advance(period);
    EXPECT_EQ(display.queries, queries + 1);
    EXPECT_EQ(tracker.directionIndex(), 12);
    // One more reading finds the pointer at rest; then nothing until it moves.
    loop.advance(1);
    EXPECT_EQ(display.queries, queries + 2);

    // A pointer that keeps moving is read once a period at the most, and while going on as it
    // goes cannot turn the eyes, less often: here it moves straight away from the pet.
    int moving = display.queries;
    for (int step = 1; step <= 300; ++step) {
        display.host.movePointer({500.0 + step, 500});
        loop.advance(1.0 / 300);
    }
    EXPECT_GE(display.queries - moving, 30 / FennoluxPetMouseLookTracker::lookAheadPeriods - 1);
    EXPECT_LE(display.queries - moving, 30 / FennoluxPetMouseLookTracker::lookAheadPeriods + 2);
    EXPECT_EQ(tracker.directionIndex(), 4);
    loop.advance(1);

    // A stop with a location pending: nothing is evaluated afterwards.
    display.host.movePointer({600, 500});
    EXPECT_TRUE(tracker.hasPendingUpdate());
    int stopped = display.queries;
    tracker.stop();
    loop.advance(1);
    EXPECT_EQ(display.queries, stopped);
    EXPECT_EQ(tracker.directionIndex(), std::nullopt);
}

// What following a pointer along a path 500 times a second from one time to another cost and how
// late the eyes turned.
struct Followed {
    int readings = 0;
    int looks = 0;
    double worstLate = 0;
};

Followed follow(MouseLookTest& test, const std::function<Point(double)>& at, double from, double to) {
    constexpr double step = 1.0 / 500;
    Followed out;
    int queries = test.display.queries;
    auto turns = test.assigned.size();
    std::optional<int> shown = test.tracker.directionIndex();
    double crossed = 0;
    for (double t = from + step; t <= to; t += step) {
        Point p = at(t);
        auto truth = mouseLookDirectionIndex(p.x - test.centre->x, p.y - test.centre->y);
        if (truth != shown && crossed == 0) crossed = t;
        test.display.host.movePointer(p);
        test.loop.advance(step);
        if (test.tracker.directionIndex() != shown) {
            shown = test.tracker.directionIndex();
            if (crossed > 0) out.worstLate = std::max(out.worstLate, t - crossed);
            crossed = 0;
        }
    }
    out.readings = test.display.queries - queries;
    out.looks = int(test.assigned.size() - turns);
    return out;
}

// A pointer circling the pet is read about when it would have entered the next sector, so each
// reading turns the eyes, and none turns them later than a period after the pointer crossed.
TEST_F(MouseLookTest, APointerOnTheMoveIsReadWhenItWouldTurnTheEyes) {
    display.host.movePointer({800, 500});
    startTracking(28);
    constexpr double radius = 300, secondsPerTurn = 1.3;
    auto followed = follow(*this, [&](double t) {
        double a = 2 * M_PI * t / secondsPerTurn;
        return Point{500 + radius * std::cos(a), 500 + radius * std::sin(a)};
    }, 0, 2 * secondsPerTurn);
    EXPECT_GE(followed.looks, 30);  // 16 sectors a turn, two turns
    EXPECT_LE(followed.readings, followed.looks + 4);
    EXPECT_LE(followed.worstLate, 2 * period);
}

// A pointer swept across the whole screen and back 300 points below the pet in its middle, as on
// its way between windows, turns the eyes six times a way. It cannot go on past the screen's edge:
// it is not read there for a turn that cannot come, but when, coming back as fast, it turns the
// eyes.
TEST_F(MouseLookTest, APointerSweptAcrossTheScreenIsReadForItsTurnsOnly) {
    centre = Point{640, 500};
    display.host.movePointer({0, 200});
    startTracking(28);
    constexpr double secondsThereAndBack = 1.3, width = 1280;
    auto sweep = [&](double t) {
        double across = std::fmod(t / secondsThereAndBack, 1.0);
        return Point{(across < 0.5 ? across * 2 : 2 - across * 2) * width, 200};
    };
    // The first way across finds how fast it goes.
    follow(*this, sweep, 0, secondsThereAndBack / 2);
    auto followed = follow(*this, sweep, secondsThereAndBack / 2, 3.5 * secondsThereAndBack);
    EXPECT_GE(followed.looks, 6 * 6 - 1);
    EXPECT_LE(followed.readings, followed.looks);
    EXPECT_LE(followed.worstLate, 2 * period);
}

TEST_F(MouseLookTest, CentreAndDeadZoneEdges) {
    display.host.movePointer({500, 500});
    startTracking(0);
    EXPECT_EQ(tracker.directionIndex(), 0);
    EXPECT_EQ(lookAt({600, 500}), 4);
    // Without a centre the last direction stays.
    centre.reset();
    EXPECT_EQ(lookAt({400, 500}), 4);
}

} // namespace
} // namespace orvane::testing
