/*
 * Checks the round duration dial from its arithmetic up to the drawn control.
 * `CircularDurationScale` maps 5 to 180 minutes onto 120 to 420 degrees, clockwise with 0 at the
 * right and 90 at the bottom, which leaves a 60-degree gap below. `CircularDurationDragState`
 * follows a pointer along that arc, and the hit shape decides where a press counts. The `Dial`
 * tests place the hero in a driver, send it taps, drags, keys and assistive actions, and read the
 * previews and commits it reports.
 */
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/CircularDurationScale.h"
#include "ui/timer/PlantingTimerHero.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace orvane::planting_dial_test {
namespace {

using namespace platform::ui;
namespace keys = platform::display::keys;
using Scale = CircularDurationScale;

// Halves round up: 27.5 becomes 30 and 7.5 becomes 10. Results are held within 5 to 180; NaN gives
// 5, and 1e300 has to be limited before it becomes an int.
TEST(CircularDurationScale, SnapsToTheFiveMinuteGridWithinTheArc) {
    const std::pair<double, int> cases[] = {{27.5, 30}, {7.5, 10}, {2.5, 5}, {200, 180}, {27.4, 25}, {-40, 5}, {NAN, 5}, {1e300, 180}};
    for (auto [value, snapped] : cases) EXPECT_EQ(Scale::snappedMinutes(value), snapped) << value;
}

TEST(CircularDurationScale, AnglesAndMinutesMeetAtTheEnds) {
    EXPECT_DOUBLE_EQ(Scale::angle(5), 120);
    EXPECT_DOUBLE_EQ(Scale::angle(180), 420);
    EXPECT_DOUBLE_EQ(Scale::angle(3), 120);  // shown at 5, not snapped
    // One minute is 300 / 175 degrees and the angle is not snapped, so 27 minutes lies 22 minutes
    // past the start, at about 157.7 degrees.
    EXPECT_NEAR(Scale::angle(27), 120 + 300 * 22.0 / 175, 1e-9);
    EXPECT_EQ(Scale::minutes(100), 5);
    EXPECT_EQ(Scale::minutes(500), 180);
    EXPECT_EQ(Scale::minutes(Scale::angle(45)), 45);
}

// The value is snapped first and then moved by 5: 27 and 23 both snap to 25 and step to 30 or 20.
// Below 5 the step stops at 5 in either direction, so 3 goes up to 5 and not to 10.
TEST(CircularDurationScale, StepsFromTheSnappedValue) {
    struct Case { std::int64_t minutes; int up; int down; };
    const Case cases[] = {{27, 30, 20}, {23, 30, 20}, {22, 25, 15}, {3, 5, 5}, {180, 180, 175}, {5, 10, 5},
                          {1, 5, 5},    {7, 10, 5},   {-9, 5, 5}};
    for (auto c : cases) {
        EXPECT_EQ(Scale::stepped(c.minutes, true), c.up) << c.minutes;
        EXPECT_EQ(Scale::stepped(c.minutes, false), c.down) << c.minutes;
    }
}

// The gap runs from 60 to 120 degrees. A press at 80 takes the 180-minute end and one at 100 the
// 5-minute end; the middle, 90, goes to 5. Angles under 60 belong to the arc's last stretch, so 30
// is read as 390.
TEST(CircularDurationDragState, APressInTheGapStartsAtTheNearerEnd) {
    const std::pair<double, int> cases[] = {{60, 180}, {119.9, 5}, {100, 5}, {80, 180}, {90, 5}, {120, 5}, {270, Scale::minutes(270)}, {30, Scale::minutes(390)}};
    for (auto [angle, minutes] : cases) EXPECT_EQ(CircularDurationDragState::pressed(angle).minutes(), minutes) << angle;
    EXPECT_DOUBLE_EQ(CircularDurationDragState::pressed(100).selectedAngleDegrees, 120);
    EXPECT_DOUBLE_EQ(CircularDurationDragState::pressed(80).selectedAngleDegrees, 420);
}

TEST(CircularDurationDragState, DraggingPastAnEndHoldsItAndComesBackAtOnce) {
    auto drag = CircularDurationDragState::pressed(30);  // 390°
    EXPECT_EQ(drag.minutes(), 165);
    EXPECT_EQ(drag.update(55), 175);
    EXPECT_EQ(drag.update(75), 180);   // into the gap
    EXPECT_EQ(drag.update(110), 180);  // on across it, up to the 5-minute end: still 180
    // Movement counts from the held end, not from where the pointer went: 10 degrees back from 420
    // is 410, about 174.2 minutes, which snaps to 175. If the overshoot were kept, this would
    // still read 180.
    EXPECT_EQ(drag.update(100), 175);  // turning back lowers it at once
    // The pointer turns the short way across 0°.
    auto wrap = CircularDurationDragState::pressed(350);
    wrap.update(10);
    EXPECT_DOUBLE_EQ(wrap.selectedAngleDegrees, 370);
    // And a drag below the start holds 5.
    auto low = CircularDurationDragState::pressed(130);
    EXPECT_EQ(low.update(100), 5);
    EXPECT_EQ(low.update(70), 5);
}

TEST(DurationArcHitShape, TakesTheBandAndItsRoundEndsOnly) {
    Path band = DurationArcHitShape{}.path({0, 0, 168, 168});
    auto at = [](double radius, double degrees) {
        double t = degrees * M_PI / 180;
        return Point{84 + radius * std::cos(t), 84 + radius * std::sin(t)};
    };
    // The band is wider than the dial's own square: radius 90 at 270 degrees lies 6 points above
    // its top edge and must still be taken.
    for (double a : {120.0, 200.0, 270.0, 0.0, 60.0})
        for (double r : {64.0, 77.0, 90.0}) EXPECT_TRUE(band.contains(at(r, a))) << a << " " << r;
    EXPECT_TRUE(band.contains(at(77, 65)));   // the round end, in the gap
    EXPECT_TRUE(band.contains(at(77, 115)));
    EXPECT_FALSE(band.contains(at(77, 90)));  // the middle of the gap
    EXPECT_FALSE(band.contains(at(40, 270))); // inside the ring
    EXPECT_FALSE(band.contains(at(95, 270)));
    EXPECT_TRUE(band.contains(at(89, 225)));  // beyond the 168-point square's corner side
}

// The hero alone in a window of its size, keeping what it reports like the start view does.
struct Reports {
    std::vector<int> commits;
    std::vector<std::optional<int>> previews;
    std::vector<std::string> species;
};

// The hero reports a new value and is handed the current one by its host, so the host has to keep
// the minutes as state.
struct HeroHost {
    std::shared_ptr<Reports> reports;
    std::int64_t initialMinutes = 25;
    bool reducesMotion = false;
    View body(Context& context) const {
        auto minutes = context.state(initialMinutes);
        auto r = reports;
        return PlantingTimerHero{
            .state = FloatingTimerPresentation::HeroState::planting(TreeSpecies::catalog()[0]),
            .minutes = *minutes,
            .accentColor = OrvanePalette::actionTint(),
            .reducesMotion = reducesMotion,
            .onMinutesChange =
                [r, minutes](int m) {
                    r->commits.push_back(m);
                    // Hands the committed value back to the hero, so that the next key or step
                    // starts from it.
                    minutes.set(m);
                },
            .onMinutesPreview = [r](std::optional<int> m) { r->previews.push_back(m); },
            .onTreeSpeciesChange = [r](const std::string& id) { r->species.push_back(id); },
            .compact = true,
            .treeSpecies = &TreeSpecies::catalog(),
        };
    }
};

// `reports` is shared by all the drivers a test shows, so its lists go on growing over several
// `show` calls. The driver is declared after the loop it runs on and is destroyed before it.
struct Dial : ::testing::Test {
    platform::ManualRunLoop loop;
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    std::unique_ptr<ViewDriver> driver;

    // Replaces the driver, so a reference returned by an earlier call must not be used any more.
    ViewDriver& show(std::int64_t minutes = 25, bool reducesMotion = false) {
        driver = std::make_unique<ViewDriver>(View(HeroHost{reports, minutes, reducesMotion}), Size{168, 196},
                                              Environment{}.withRunLoop(loop));
        return *driver;
    }
    // The default radius, 77, is the middle of the band between 64 and 90.
    static Point at(double degrees, double radius = 77) {
        double t = degrees * M_PI / 180;
        return {84 + radius * std::cos(t), 84 + radius * std::sin(t)};
    }
    // The handle's angle about the dial's centre, as drawn now.
    double handleAngle() {
        for (auto& shape : driver->findAll([](const Node& n) { return n.kind() == NodeKind::shape; })) {
            Rect f = shape.frame();
            // The handle is recognised by its size of 11 by 11 points, and its centre is therefore
            // 5.5 from its corner.
            if (std::abs(f.width - 11) < 0.01 && std::abs(f.height - 11) < 0.01) {
                double a = std::atan2(f.y + 5.5 - 84, f.x + 5.5 - 84) * 180 / M_PI;
                // Brings the result of `atan2` into the scale's 120 to 420 degrees: a handle at 60
                // is read as 420, one at 120 stays.
                return a < 90 ? a + 360 : a;
            }
        }
        // The 0 returned after the failure lies outside the arc, so it cannot pass for a real
        // position.
        ADD_FAILURE() << "no handle";
        return 0;
    }
    std::string value() { return driver->accessibilityElement("Focus duration").value; }
};

TEST_F(Dial, APressOnTheBandCommitsTheValueUnderIt) {
    auto& d = show();
    const std::pair<double, int> presses[] = {{60, 180}, {119.9, 5}, {270, Scale::minutes(270)}, {0, Scale::minutes(360)}};
    for (auto [angle, minutes] : presses) {
        d.tap(at(angle));
        EXPECT_EQ(reports->commits.back(), minutes) << angle;
    }
    // Inside the ring, and in the middle of the gap, nothing is taken.
    std::size_t before = reports->commits.size();
    d.tap(at(90, 77));
    d.tap(at(270, 40));
    EXPECT_EQ(reports->commits.size(), before);
}

TEST_F(Dial, ADragPreviewsEveryValueCommitsTheLastAndEndsWithNone) {
    auto& d = show(25);
    // The press alone already previews 25; nothing is committed until the release.
    d.pressPointer(at(Scale::angle(25)));
    d.movePointer(at(Scale::angle(40)));
    EXPECT_EQ(value(), "40 minutes");
    EXPECT_TRUE(reports->commits.empty());
    // No step is larger than half a turn, so the short way is clockwise each time. 50 degrees
    // reads 175 and 85 holds at 180.
    for (double a : {270.0, 350.0, 30.0, 50.0, 85.0}) d.movePointer(at(a));  // clockwise past the end, into the gap
    EXPECT_EQ(value(), "180 minutes");
    d.movePointer(at(55));  // back again: lowers at once, no jump to 5
    // 30 degrees back from the held 420 is 390, or 162.5 minutes, which snaps to 165.
    EXPECT_EQ(value(), "165 minutes");
    d.releasePointer(at(55));
    EXPECT_EQ(reports->commits, std::vector<int>{165});
    ASSERT_FALSE(reports->previews.empty());
    EXPECT_EQ(reports->previews.front(), 25);
    // The empty preview tells the host that the drag is over.
    EXPECT_EQ(reports->previews.back(), std::nullopt);
    EXPECT_EQ(std::count(reports->previews.begin(), reports->previews.end(), std::optional<int>(180)), 1);
    EXPECT_EQ(value(), "165 minutes");
}

TEST_F(Dial, ArrowsAndAdjustActionsStepFromTheShownMinutes) {
    auto& d = show(27);
    double a = handleAngle();
    EXPECT_GT(a, Scale::angle(25));
    EXPECT_LT(a, Scale::angle(30));
    auto dial = d.accessibilityElement("Focus duration");
    d.accessibilityAdjust(dial, AccessibilityAdjustment::increment);
    EXPECT_EQ(reports->commits.back(), 30);
    d.tap(at(Scale::angle(25)));  // takes the keyboard focus (and commits 25)
    d.key(keys::down);
    EXPECT_EQ(reports->commits.back(), 20);
    d.key(keys::right);
    d.key(keys::up);
    EXPECT_EQ(reports->commits.back(), 30);
    d.key(keys::left);
    EXPECT_EQ(reports->commits.back(), 25);
    // Keys and adjust actions commit without a preview, so the single value previewed is the 25 of
    // the tap.
    EXPECT_TRUE(std::all_of(reports->previews.begin(), reports->previews.end(), [](auto p) { return !p || *p == 25; }));
}

// A length under 5 (only ever typed) stands at the arc's start and is said as it is, within the
// dial's range, which is the settings' 1…180; either step from it gives 5, and the ends hold.
TEST_F(Dial, ShortLengthsStandAtFiveAndTheEndsHold) {
    auto& d = show(1, true);
    auto one = d.accessibilityElement("Focus duration");
    EXPECT_EQ(one.value, "1 minute");
    // The range holds the current value, the lowest, the highest and the step.
    EXPECT_EQ(*one.range, (AccessibilityRange{1, 1, 180, 5}));
    // 1 minute stands where 5 does, at the start of the arc.
    EXPECT_NEAR(handleAngle(), 120, 0.5);
    d.accessibilityAdjust(d.accessibilityElement("Focus duration"), AccessibilityAdjustment::decrement);
    EXPECT_EQ(reports->commits.back(), 5);
    auto& three = show(3, true);
    EXPECT_EQ(value(), "3 minutes");
    three.accessibilityAdjust(three.accessibilityElement("Focus duration"), AccessibilityAdjustment::increment);
    EXPECT_EQ(reports->commits.back(), 5);

    auto& top = show(180);
    top.accessibilityAdjust(top.accessibilityElement("Focus duration"), AccessibilityAdjustment::increment);
    EXPECT_EQ(reports->commits.back(), 180);
    auto& bottom = show(5);
    bottom.accessibilityAdjust(bottom.accessibilityElement("Focus duration"), AccessibilityAdjustment::decrement);
    EXPECT_EQ(reports->commits.back(), 5);
}

// A value set by assistive technology is taken at once, in whole minutes within its range, which
// is every length the settings hold (1…180), as typed minutes are; one minute is said in the
// singular.
TEST_F(Dial, AValueSetFromOutsideIsTakenInWholeMinutesAtOnce) {
    auto& d = show(25);
    auto dial = d.accessibilityElement("Focus duration");
    ASSERT_TRUE(dial.range);
    EXPECT_EQ(*dial.range, (AccessibilityRange{25, 1, 180, 5}));
    // Values are rounded to whole minutes but not to the grid of five: 23 stays 23, 22.4 gives 22
    // and 137.5 gives 138. Those outside the range go to 1 or 180.
    const std::pair<double, int> cases[] = {{23, 23}, {60, 60}, {22.4, 22}, {137.5, 138}, {2, 2}, {-40, 1}, {1000, 180}};
    for (auto [set, committed] : cases) {
        EXPECT_TRUE(d.accessibilitySetValue(d.accessibilityElement("Focus duration"), set)) << set;
        EXPECT_EQ(reports->commits.back(), committed) << set;
    }
    // One commit for each value set, with none repeated or dropped.
    EXPECT_EQ(reports->commits.size(), std::size(cases));
    EXPECT_TRUE(std::all_of(reports->previews.begin(), reports->previews.end(), [](auto p) { return !p || *p == 25; }));

    show(1);
    EXPECT_EQ(value(), "1 minute");
    EXPECT_EQ(driver->accessibilityElement("Focus duration").range->value, 1);
}

TEST_F(Dial, ReduceMotionMovesTheHandleAtOnce) {
    for (bool reduce : {false, true}) {
        auto& d = show(25, reduce);
        d.accessibilityAdjust(d.accessibilityElement("Focus duration"), AccessibilityAdjustment::increment);
        double now = handleAngle();
        // Without reduced motion the handle is still on its way right after the step; half a
        // second later it has arrived in both cases.
        if (reduce)
            EXPECT_NEAR(now, Scale::angle(30), 0.5);
        else
            EXPECT_LT(now, Scale::angle(30) - 0.5);
        d.advance(0.5);
        EXPECT_NEAR(handleAngle(), Scale::angle(30), 0.5) << reduce;
    }
}

} // namespace
} // namespace orvane::planting_dial_test
