/*
 * Sends pointer events in screen coordinates to a pet panel that shows only its interaction
 * surface, and checks how they become clicks, drags and hover. The surface's callbacks and the
 * controller's isDragging changes append to one list, so the order between them is tested as well.
 * A test calls startWithSurface first, then presses, moves and releases around a fixed point while
 * the panel's frame follows. The last test calls the region view directly, outside any window.
 */
#include "PetWindowFixture.h"

#include "platform/display/ScreenSpace.h"
#include "platform/observe/Published.h"
#include "platform/ui/UI.h"
#include "ui/companion/FennoluxPetDragRegion.h"
#include "ui/companion/FennoluxPetInteractionSurface.h"

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

using display::Point;
using display::Rect;
using Kind = display::PointerEvent::Kind;

// The pet's panel showing only the interaction surface, driven with pointer events in screen
// space as the window under the pointer receives them.
struct DragRegionTest : PetWindowFixture {
    std::vector<std::string> events;
    // Off by default, so hover reports do not get into the exact event lists of the other tests.
    bool recordsHover = false;
    // Observed by the content: setting it to false replaces the surface with a plain colour once
    // the loop has run.
    platform::Published<bool> showsSurface{true};

    void startWithSurface() {
        start();
        pet->makeContent = [this] {
            struct Content {
                DragRegionTest* test;
                platform::ui::View body(platform::ui::Context& context) const {
                    context.observe(test->showsSurface);
                    if (!test->showsSurface()) return platform::ui::View(platform::ui::Color());
                    return platform::ui::View(FennoluxPetInteractionSurface{
                        *test->pet, [t = test] { t->events.push_back("click"); },
                        [t = test](bool inside) {
                            if (t->recordsHover) t->events.push_back(inside ? "hover" : "unhover");
                        }});
                }
            };
            return platform::ui::View(Content{this});
        };
        pet->show();
        panel().setFrame({100, 200, 220, 260});
        engine.loop.runUntilIdle();
        isDragging = pet->isDragging.observe([this](bool dragging) { events.push_back(dragging ? "began" : "ended"); });
    }
    platform::Subscription isDragging;

    void send(Kind kind, Point screen) {
        display::PointerEvent e;
        e.kind = kind;
        e.button = kind == Kind::enter || kind == Kind::leave ? display::PointerButton::none : display::PointerButton::left;
        e.clickCount = kind == Kind::press || kind == Kind::release ? 1 : 0;
        // Converted with the frame at this very moment, because a drag moves the panel and the
        // same screen point then lies elsewhere in the window.
        e.location = display::ScreenSpace::screenToWindow(frame(), screen);
        host->sendPointer(panel(), e);
    }
    void press(Point p) { send(Kind::press, p); }
    void move(Point p) { send(Kind::drag, p); }
    void release(Point p) { send(Kind::release, p); }
};

// The centre of the panel as startWithSurface places it: 100 + 220 / 2 and 200 + 260 / 2.
const Point origin{210, 330};
Point by(double dx, double dy) { return {origin.x + dx, origin.y + dy}; }

TEST_F(DragRegionTest, APressWithinFourPointsIsAClick) {
    startWithSurface();
    press(origin);
    move(by(3, 0));
    release(by(3, 0));
    press(origin);
    move(by(3, 0));
    // Still a click: the distance from the press is √(3² + 2²), about 3.6, below four.
    move(by(3, -2));
    release(by(3, -2));
    EXPECT_EQ(events, (std::vector<std::string>{"click", "click"}));
    EXPECT_EQ(frame(), (Rect{100, 200, 220, 260}));
}

TEST_F(DragRegionTest, ADragMovesThePanelAndTurnsThePet) {
    startWithSurface();
    press(origin);
    move(by(5, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"began"}));
    // The panel moves by the whole offset from the press, 100 + 5, with the threshold not taken
    // off.
    EXPECT_EQ(frame(), (Rect{105, 200, 220, 260}));
    EXPECT_EQ(pet->dragDirection(), FennoluxPetDragDirection::right);
    // Going back by 0.3 is too little to turn the pet; the next step, back by 2, turns it left.
    move(by(4.7, 0));
    EXPECT_EQ(pet->dragDirection(), FennoluxPetDragDirection::right);
    move(by(2.7, 0));
    EXPECT_EQ(pet->dragDirection(), FennoluxPetDragDirection::left);
    EXPECT_NEAR(frame().x, 102.7, 1e-9);
    move(by(2.7, 30));
    EXPECT_NEAR(frame().x, 102.7, 1e-9);
    EXPECT_EQ(frame().y, 230);

    // Back to where it started: still a drag, no click.
    move(origin);
    release(origin);
    EXPECT_EQ(events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(frame(), (Rect{100, 200, 220, 260}));
    // Ending the drag stores the frame, even when the panel is back where it started.
    EXPECT_EQ(defaults.doubleArray(FennoluxPetWindowController::frameAutosaveName), (std::vector<double>{100, 200, 220, 260}));
}

TEST_F(DragRegionTest, ARegionRemovedMidDragEndsItOnce) {
    startWithSurface();
    recordsHover = true;
    send(Kind::enter, origin);
    press(origin);
    move(by(10, 0));
    // The surface goes while the button is down, so the drag has to end without a release; the
    // later release must not add a second "ended" or a click.
    showsSurface.set(false);
    engine.loop.runUntilIdle();
    release(by(10, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"hover", "began", "ended", "unhover"}));
}

TEST(FennoluxPetDragRegionView, NothingIsReportedWithoutARecordedPress) {
    FennoluxPetDragRegionView region;
    int reports = 0;
    // All the callbacks share one counter, so a single zero at the end covers every kind of
    // report.
    region.onClick = region.onDragBegan = region.onDragEnded = [&] { ++reports; };
    region.onDragChanged = [&](double) { ++reports; };
    region.mouseUp();
    // A press while the region lies in no window records nothing.
    region.mouseDown({0, 0});
    // Far beyond four points, so this would begin a drag had the press been recorded.
    region.mouseDragged({50, 0});
    region.mouseUp();
    EXPECT_EQ(reports, 0);
}

} // namespace
} // namespace orvane::testing
