#include "companion/FennoluxPetMouseLookTracker.h"

#include "companion/FennoluxPetAnimation.h"

#include "platform/display/ForwardingDisplayHost.h"
#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace orvane::testing {
namespace {

namespace display = platform::display;
using display::Point;

// The headless display, counting pointer subscriptions and position queries (one per
// evaluation of a pointer move). It can move the pointer right after answering a query, as a
// person may before the program acts on the answer.
struct CountingPointerDisplay final : display::ForwardingDisplayHost {
    explicit CountingPointerDisplay(platform::RunLoop& loop) : ForwardingDisplayHost(host), host(loop) {}
    Point pointerLocation() const override {
        ++queries;
        Point answer = host.pointerLocation();
        if (auto to = std::exchange(moveAfterQuery, std::nullopt)) const_cast<display::HeadlessHost&>(host).movePointer(*to);
        return answer;
    }
    platform::Subscription trackPointer(std::function<void(Point)> onMove) override {
        ++subscriptions;
        return host.trackPointer(std::move(onMove));
    }
    display::HeadlessHost host;
    mutable int queries = 0;
    int subscriptions = 0;
    mutable std::optional<Point> moveAfterQuery;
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
        loop.advance(3 * period);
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
    // One more reading finds the pointer at rest, and one as its movement is followed again;
    // then nothing until it moves.
    loop.advance(1);
    EXPECT_EQ(display.queries, queries + 3);

    // A pointer that keeps moving is read once a period, and not while it rests.
    int moving = display.queries;
    for (int step = 1; step <= 300; ++step) {
        display.host.movePointer({500.0 + step, 500});
        loop.advance(1.0 / 300);
    }
    EXPECT_GE(display.queries - moving, 29);
    EXPECT_LE(display.queries - moving, 31);
    EXPECT_EQ(tracker.directionIndex(), 4);
    loop.advance(period);
    int resting = display.queries;
    loop.advance(60);
    EXPECT_EQ(display.queries, resting);
    EXPECT_FALSE(tracker.hasPendingUpdate());
    EXPECT_EQ(display.host.pointerTrackerCount(), 1u);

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
        if (p != test.display.host.pointerLocation()) test.display.host.movePointer(p);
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

// However the pointer moves, the eyes turn within a period of its crossing into another sector,
// and it is read once a period at the most: circling the pet, jumping to the other side from
// rest, or jumping while it moves straight away from the pet (going on so, it would never turn
// the eyes), at times that fall anywhere between two readings.
TEST_F(MouseLookTest, EveryMoveTurnsTheEyesWithinAPeriod) {
    constexpr double radius = 300, secondsPerTurn = 1.3;
    struct Path {
        const char* name;
        std::function<Point(double)> at;
        double until;
    };
    std::vector<Path> paths{{"circling", [&](double t) {
        double a = 2 * M_PI * t / secondsPerTurn;
        return Point{500 + radius * std::cos(a), 500 + radius * std::sin(a)};
    }, 2 * secondsPerTurn}};
    for (double jump : {0.5, 0.507, 0.514, 0.521, 0.528}) {
        paths.push_back({"from rest", [jump](double t) { return t < jump ? Point{800, 500} : Point{200, 500}; }, jump + 0.3});
        paths.push_back({"moving away", [jump](double t) { return t < jump ? Point{560 + 200 * t, 500} : Point{200, 500}; }, jump + 0.3});
    }
    for (const Path& path : paths) {
        display.host.movePointer(path.at(0));
        startTracking(28);
        loop.advance(1);
        auto followed = follow(*this, path.at, 0, path.until);
        EXPECT_GE(followed.looks, path.until > 1 ? 30 : 1) << path.name;
        EXPECT_LE(followed.readings, int(path.until / FennoluxPetMouseLookTracker::evaluationInterval) + 2) << path.name;
        EXPECT_LE(followed.worstLate, period) << path.name;
        tracker.stop();
    }
}

// A pointer moved just after the reading that found it at rest, before its movement is followed
// again, is still read.
TEST_F(MouseLookTest, AMoveAsTheEyesStartFollowingAgainIsRead) {
    display.host.movePointer({800, 500});
    startTracking(28);
    display.host.movePointer({800, 501});
    loop.advance(period);
    EXPECT_EQ(tracker.directionIndex(), 4);
    display.moveAfterQuery = Point{200, 500};
    loop.advance(period);
    EXPECT_EQ(tracker.directionIndex(), 12);
    loop.advance(1);
    EXPECT_EQ(tracker.directionIndex(), 12);
    EXPECT_FALSE(tracker.hasPendingUpdate());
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
