/*
 * Sends presses, moves, clicks and keys to small views through a `ViewDriver` and checks which
 * callbacks run. It covers hit shapes, click counts, the choice between a click and a drag, the
 * flags a button style sees, hovering with its cursor, and window-wide monitors. Callbacks write
 * to shared counters and logs, which the test reads between steps. Several tests go on with the
 * same driver or counter, so later expectations include what earlier steps did.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"

#include <gtest/gtest.h>

namespace pointer_test {

using namespace orvane::platform::ui;
namespace display = orvane::platform::display;

namespace {

// Counts calls of the actions it hands out. An action holds the shared count and not the
// `Counter`, so it stays valid inside a view whatever becomes of this object.
struct Counter {
    std::shared_ptr<int> count = std::make_shared<int>(0);
    std::function<void()> action() const {
        return [c = count] { ++*c; };
    }
    int operator*() const { return *count; }
};

} // namespace

TEST(PointerInput, ButtonActsOnReleaseInsideItsHitShape) {
    // A round button: its corners lie inside the frame but outside the shape.
    Counter taps;
    View round = Button(Circle().fill(Color::black()).frame(100, 100), taps.action()).buttonStyle(ButtonStyle::plain());
    ViewDriver d(round.accessibilityIdentifier("round"), {100, 100});
    struct Case {
        Point press, release;
        int expected;
    };
    // The circle has radius 50 around (50, 50). The corner point (4, 4) is about 65 from the
    // centre and so outside, while (70, 60) is about 22 away and inside.
    Case cases[] = {
        {{50, 50}, {50, 50}, 1},  // a click in the middle
        {{4, 4}, {4, 4}, 0},      // a corner: inside the frame, outside the circle
        {{50, 50}, {4, 4}, 0},    // pressed inside, let go outside: cancelled
        {{50, 50}, {70, 60}, 1},  // moved while held, still inside
        {{4, 4}, {50, 50}, 0},    // a press outside never becomes the button's
    };
    for (auto& c : cases) {
        *taps.count = 0;
        // The same driver serves all cases, so each one ends with a release and leaves no press
        // held for the next.
        d.pressPointer(c.press);
        d.movePointer(c.release);
        d.releasePointer(c.release);
        EXPECT_EQ(*taps, c.expected) << c.press.x << "," << c.press.y << " → " << c.release.x << "," << c.release.y;
    }
}

TEST(PointerInput, TapGestureFollowsTheContentShape) {
    Counter taps;
    // At 200 wide the squares cover x 0 to 20 and 180 to 200, and the spacer between them draws
    // nothing.
    auto row = [] { return HStack(0, {Rectangle().fill(Color::black()).frame(20, 20), Spacer(), Rectangle().fill(Color::black()).frame(20, 20)}); };
    ViewDriver plain(row().onTapGesture(taps.action()).frame(200, 20), {200, 20});
    plain.tap({100, 10});
    EXPECT_EQ(*taps, 0);  // the gap between the squares takes no hit
    plain.tap({10, 10});
    EXPECT_EQ(*taps, 1);
    // The content shape comes before the gesture, so the gesture wraps a row that already takes
    // hits across its whole rectangle.
    ViewDriver shaped(row().contentShape(Rectangle()).onTapGesture(taps.action()).frame(200, 20), {200, 20});
    shaped.tap({100, 10});
    // The counter is shared with the first driver, so this is its one tap plus the one in the gap.
    EXPECT_EQ(*taps, 2);
}

TEST(PointerInput, DoubleTapWaitsForTheSecondClick) {
    Counter doubles;
    ViewDriver d(Rectangle().fill(Color::black()).onTapGesture(doubles.action(), 2).frame(50, 50), {50, 50});
    d.tap({25, 25}, 1);
    EXPECT_EQ(*doubles, 0);
    // The last argument is the number of the click in its series: the action needs a second click,
    // not merely two single ones.
    d.tap({25, 25}, 2);
    EXPECT_EQ(*doubles, 1);
}

TEST(PointerInput, DragBeginsOnlyPastItsMinimumDistance) {
    struct Log {
        std::vector<Point> changes;
        std::optional<DragValue> ended;
    };
    auto log = std::make_shared<Log>();
    Counter taps;
    // The same view also has a tap gesture, so a press stays undecided until it has moved 10
    // points or is released.
    DragGesture drag{.minimumDistance = 10,
                     .onChanged = [log](const DragValue& v) { log->changes.push_back(v.translation()); },
                     .onEnded = [log](const DragValue& v) { log->ended = v; }};
    View target = Rectangle().fill(Color::black()).frame(200, 200).onTapGesture(taps.action()).gesture(drag);
    ViewDriver d(target, {200, 200});

    // Short of the distance: no drag, and the press is still a click.
    d.drag({50, 50}, {56, 50}, 3);
    // The pointer moved 6 points, under the minimum of 10, so the release counts as a tap.
    EXPECT_TRUE(log->changes.empty());
    EXPECT_FALSE(log->ended);
    EXPECT_EQ(*taps, 1);

    // Past it: the drag takes over from the click and reports from where the press began.
    d.drag({50, 50}, {80, 90}, 5);
    ASSERT_FALSE(log->changes.empty());
    // The translation from (50, 50) to (80, 90) is measured from the press, not from the point
    // where the minimum distance was passed.
    EXPECT_EQ(log->changes.back(), (Point{30, 40}));
    ASSERT_TRUE(log->ended);
    EXPECT_EQ(log->ended->startLocation, (Point{50, 50}));
    EXPECT_EQ(log->ended->location, (Point{80, 90}));
    // Still the one tap from the first gesture: a press that became a drag no longer clicks on
    // release.
    EXPECT_EQ(*taps, 1);
}

TEST(PointerInput, ZeroDistanceDragTreatsAClickAsADrag) {
    auto ended = std::make_shared<std::vector<Point>>();
    DragGesture drag{.minimumDistance = 0, .onEnded = [ended](const DragValue& v) { ended->push_back(v.location); }};
    ViewDriver d(Rectangle().fill(Color::black()).frame(100, 100).gesture(drag), {100, 100});
    d.tap({30, 70});
    // The pointer never moved, yet the drag ends exactly once, at the place of the click.
    EXPECT_EQ(*ended, (std::vector<Point>{{30, 70}}));
}

TEST(PointerInput, ButtonStyleSeesPressedHoveredAndEnabled) {
    // Only the flags are kept: a kept label would hold the style that holds it.
    struct Seen {
        bool isPressed = false, isHovered = false, isEnabled = false;
    };
    auto seen = std::make_shared<Seen>();
    // The style runs whenever the button is built with it, so `seen` holds the flags of the latest
    // build.
    ButtonStyle spy([seen](const ButtonConfiguration& c) {
        *seen = {c.isPressed, c.isHovered, c.isEnabled};
        return c.label.frame(80, 30).background(Color::black());
    });
    auto enabled = std::make_shared<bool>(true);
    struct Sample {
        std::shared_ptr<bool> enabled;
        ButtonStyle style;
        View body() const { return Button("Go", [] {}).buttonStyle(style).disabled(!*enabled); }
    };
    ViewDriver d(Sample{enabled, spy}, {200, 100});
    d.update();
    EXPECT_FALSE(seen->isPressed);
    EXPECT_FALSE(seen->isHovered);
    d.hover({100, 50});
    EXPECT_TRUE(seen->isHovered);
    d.pressPointer({100, 50});
    EXPECT_TRUE(seen->isPressed);
    // The label is 80 by 30 in the middle of a 200 by 100 window, covering x 60 to 140 and y 35 to
    // 65, so (5, 5) is well outside.
    d.movePointer({5, 5});  // dragged off: no longer pressed, though still held
    EXPECT_FALSE(seen->isPressed);
    d.movePointer({100, 50});
    EXPECT_TRUE(seen->isPressed);
    d.releasePointer({100, 50});
    EXPECT_FALSE(seen->isPressed);
    EXPECT_TRUE(seen->isEnabled);
    *enabled = false;
    d.graph().invalidate();
    d.update();
    // Disabling reaches the style only through the rebuild, since `body` reads the shared flag
    // when it runs.
    EXPECT_FALSE(seen->isEnabled);
}

TEST(PointerInput, DisabledButtonsDoNothing) {
    Counter taps;
    ViewDriver d(Button("Go", taps.action()).disabled(), {200, 100});
    d.tap(d.label("Go"));
    EXPECT_EQ(*taps, 0);
}

TEST(PointerInput, HoverEntersAndLeavesAndTheCursorStackStaysBalanced) {
    auto log = std::make_shared<std::vector<bool>>();
    auto shown = std::make_shared<bool>(true);
    struct Sample {
        std::shared_ptr<std::vector<bool>> log;
        std::shared_ptr<bool> shown;
        View body() const {
            View spot = Rectangle().fill(Color::black()).frame(50, 50).onHover([l = log](bool in) { l->push_back(in); }).cursor(PointerShape::pointingHand);
            return ZStack({Color::white(), *shown ? spot : View()}).frame(200, 200);
        }
    };
    // The cursor stack is shared by the whole process, so depths are compared with the one found
    // here and not with zero.
    auto& cursors = CursorStack::shared();
    std::size_t depth = cursors.depth();
    ViewDriver d(Sample{log, shown}, {200, 200});
    // Several rounds, so that a cursor left behind on leaving would show as a depth that no longer
    // matches.
    for (int i = 0; i < 3; ++i) {
        d.hover({100, 100});
        EXPECT_EQ(cursors.current(), PointerShape::pointingHand);
        d.hover({10, 10});
        EXPECT_EQ(cursors.depth(), depth);
    }
    EXPECT_EQ(*log, (std::vector<bool>{true, false, true, false, true, false}));
    // A view that goes away under the pointer takes its cursor with it.
    d.hover({100, 100});
    EXPECT_EQ(cursors.depth(), depth + 1);
    *shown = false;
    d.graph().invalidate();
    d.update();
    // The pointer has not moved: taking the view out of the tree is what removes its cursor.
    EXPECT_EQ(cursors.depth(), depth);
}

TEST(PointerInput, WindowMonitorsSeePressesAndKeysFirst) {
    auto seen = std::make_shared<std::vector<std::string>>();
    Counter taps;
    // Any pointer event that is not a press is logged as "release", and key releases are left out.
    View content = Button("Go", taps.action()).onWindowEvent([seen](const WindowEvent& e) {
        if (auto* p = std::get_if<display::PointerEvent>(&e))
            seen->push_back(p->kind == display::PointerEvent::Kind::press ? "press" : "release");
        else if (auto* k = std::get_if<display::KeyEvent>(&e); k && k->kind == display::KeyEvent::Kind::press)
            seen->push_back("key");
    });
    ViewDriver d(content, {200, 100});
    d.tap(d.label("Go"));
    d.key(display::keys::tab);
    d.hover({3, 3});
    // The hover adds no entry, so plain pointer movement does not reach this monitor.
    EXPECT_EQ(*seen, (std::vector<std::string>{"press", "release", "key"}));
    EXPECT_EQ(*taps, 1);  // monitors never swallow events
}

} // namespace pointer_test
