/*
 * Drives small views through a `ViewDriver` and checks what runs, and when, as they are built,
 * changed, removed and torn down; the later tests do the same for animations. The sample views
 * read their inputs through shared pointers, so a test changes a value, invalidates the graph and
 * updates, and the next build sees it. Callbacks append to shared logs that are compared whole, so
 * order and repeats count as well as presence. Tests that depend on time put a manual run loop in
 * the environment and step it with `advance`.
 */
#include "platform/observe/Published.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TimelineView.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ViewDriver.h"

#include <gtest/gtest.h>

namespace lifecycle_test {

using namespace orvane::platform::ui;
namespace platform = orvane::platform;

namespace {

// A page that shows a child view while `shown`, with a value the test changes.
struct Page {
    // Shared because the driver is given a `Page` of its own: the test changes what these point to
    // and the next build reads it.
    std::shared_ptr<std::vector<std::string>> log;
    std::shared_ptr<bool> shown;
    std::shared_ptr<int> value;
    View body() const {
        auto l = log;
        View child = Text("child").onAppear([l] { l->push_back("appear"); }).onDisappear([l] { l->push_back("disappear"); });
        return VStack({*shown ? child : View(), Text("value")})
            .onChange(*value, [l](const int& old, const int& now) { l->push_back("change " + std::to_string(old) + "→" + std::to_string(now)); })
            .task(*value, [l](TaskToken token) {
                // The cancel handler is registered on each run of the task, so every "cancel" in
                // the log belongs to a "task" logged before it.
                l->push_back("task");
                token.onCancel([l] { l->push_back("cancel"); });
            });
    }
};

// `driver` is declared last, so the shared values exist before the constructor builds the page
// from them. It is optional so that a test can destroy it early and still read the log.
struct Fixture {
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<bool> shown = std::make_shared<bool>(true);
    std::shared_ptr<int> value = std::make_shared<int>(1);
    std::optional<ViewDriver> driver;
    Fixture() { driver.emplace(Page{log, shown, value}, Size{200, 100}); }
    // Forces a rebuild and returns what was logged since the last call, clearing the log so that
    // each expectation covers one step. The first call also returns what was logged while the
    // driver was constructed.
    std::vector<std::string> settle() {
        driver->graph().invalidate();
        driver->update();
        auto out = *log;
        log->clear();
        return out;
    }
};

// A bar whose width is state the test writes (through `width`).
struct Bar {
    // Filled in by `body`, so it is empty until the first build; a test must have built the view
    // before it dereferences this.
    std::shared_ptr<std::optional<State<double>>> width;
    View body(Context& c) const {
        auto w = c.state<double>(100);
        *width = w;
        return Rectangle().fill(Color::black()).frame(*w, 10).accessibilityIdentifier("bar");
    }
};

// Shows a value it observes.
struct Shown {
    // Not owned: the published value must outlive the driver that shows it, so tests declare it
    // first.
    const platform::Published<std::string>* value;
    View body(Context& context) const {
        context.observe(*value);
        return Text(value->get());
    }
};

} // namespace

TEST(Lifecycle, AppearDisappearAndChangesAfterTheBuild) {
    Fixture f;
    // In tree order, outside in; no change for the first value.
    EXPECT_EQ(f.settle(), (std::vector<std::string>{"task", "appear"}));
    EXPECT_TRUE(f.settle().empty());                                      // a rebuild with nothing new
    *f.shown = false;
    // Only the child's callback runs: the task hangs on the stack, which stays, and its value is
    // still 1.
    EXPECT_EQ(f.settle(), (std::vector<std::string>{"disappear"}));
    *f.value = 2;
    *f.shown = true;
    // The task restarts for the new value, the old one cancelled first.
    EXPECT_EQ(f.settle(), (std::vector<std::string>{"cancel", "task", "change 1→2", "appear"}));
    f.driver.reset();  // the window goes: tasks are cancelled
    EXPECT_EQ(*f.log, (std::vector<std::string>{"cancel"}));
}

TEST(Lifecycle, NothingThatWatchesIsStillNothingToItsStack) {
    int appeared = 0, changed = 0;
    // The callbacks hold references to the counters, which are therefore declared before the
    // driver.
    auto watching = [&](int value) { return View().onAppear([&] { ++appeared; }).onChange(value, [&] { ++changed; }); };
    auto page = [&](int value) {
        return VStack(8, {Rectangle().frame(20, 10), watching(value), Rectangle().frame(20, 10).accessibilityIdentifier("below")});
    };
    ViewDriver d(page(1), {100, 100});
    // The first square is 10 high and one gap of 8 follows, giving 18. Were the empty view counted
    // as a child, a second gap would make it 26. Taking the difference of two frames leaves out
    // where the stack sits in the window.
    EXPECT_DOUBLE_EQ(d.identifier("below").frame().y - d.root().find([](const Node& n) { return n.kind() == NodeKind::shape; }).frame().y, 18);
    EXPECT_EQ(appeared, 1);
    d.graph().setRoot(page(2));
    d.update();
    // One change for 1 to 2, although the whole root was replaced: the new tree is matched with
    // the old one rather than started afresh.
    EXPECT_EQ(changed, 1);
}

TEST(Lifecycle, CleanUpThatWritesStateWhileTheWindowGoesIsHarmless) {
    struct Sample {
        View body(Context& c) const {
            // Both callbacks below capture this state, so they may write to it while the graph
            // that holds it is being taken down.
            auto status = c.state<std::string>("running");
            auto open = c.state<bool>(true);
            return Text(*status)
                .task([status](TaskToken token) { token.onCancel([status] { status.set("cancelled"); }); })
                .sheet(open.binding(), [] { return Text("sheet"); }, [status] { status.set("closed"); });
        }
    };
    auto d = std::make_unique<ViewDriver>(Sample{}, Size{200, 100});
    // `open` starts as true, so the sheet is up before the driver goes and its teardown is part of
    // the test.
    EXPECT_EQ(d->presentations().size(), 1u);
    // Nothing is checked afterwards: the test passes by getting through this destruction.
    d.reset();
}

TEST(Lifecycle, TimelinesBuildAgainAtEachPeriod) {
    platform::ManualRunLoop loop(platform::Date(1000.5));
    auto builds = std::make_shared<std::vector<double>>();
    ViewDriver d(TimelineView(1, [builds](platform::Date now) {
                     builds->push_back(now.secondsSinceReferenceDate);
                     return Text("tick");
                 }),
                 {100, 40}, Environment{}.withRunLoop(loop));
    d.update();
    d.advance(2.6);
    // The first build gets the current time, 1000.5; later ones fall on whole seconds, not at
    // 1001.5 and so on. Advancing 2.6 ends at 1003.1, so 1003 is the last entry.
    EXPECT_EQ(*builds, (std::vector<double>{1000.5, 1001, 1002, 1003}));
}

TEST(Lifecycle, APeriodicTimelineCountsFromItsStartAndMovesWhenTheStartDoes) {
    platform::ManualRunLoop loop(platform::Date(1000.5));
    auto builds = std::make_shared<std::vector<double>>();
    auto start = std::make_shared<double>(1000.5);
    struct Periodic {
        std::shared_ptr<double> start;
        std::shared_ptr<std::vector<double>> builds;
        View body() const {
            auto log = builds;
            return TimelineView(platform::Date(*start), 60, [log](platform::Date entry) {
                log->push_back(entry.secondsSinceReferenceDate);
                return Text("tick");
            });
        }
    };
    ViewDriver d(Periodic{start, builds}, {100, 40}, Environment{}.withRunLoop(loop));
    d.update();
    d.advance(59);
    // The clock stands at 1059.5, one second short of the first period's end at 1060.5.
    EXPECT_EQ(*builds, (std::vector<double>{1000.5}));
    d.advance(1);
    EXPECT_EQ(*builds, (std::vector<double>{1000.5, 1060.5}));
    // Started again 10 seconds later: the next entry follows the new start, not the old one.
    *start = 1070.5;
    // The clock reaches 1070.5, the new start, before the rebuild reads it. The old schedule would
    // next fire at 1120.5, which must not show up in the log.
    d.advance(10);
    d.graph().invalidate();
    d.update();
    d.advance(60);
    EXPECT_EQ(*builds, (std::vector<double>{1000.5, 1060.5, 1070.5, 1130.5}));
}

TEST(Animations, AValueIsHalfwayHalfwayThroughAndLandsAtOnceUnderReduceMotion) {
    struct Fade {
        std::shared_ptr<bool> visible;
        View body() const {
            // The identifier sits inside the opacity and the offset, yet the driver reports the
            // square's opacity and frame with both applied.
            return Rectangle().fill(Color::black()).frame(50, 50).accessibilityIdentifier("square").opacity(*visible ? 1 : 0).offset(*visible ? 100 : 0, 0)
                .animation(Animation::linear(0.4), *visible);
        }
    };
    for (bool reduce : {false, true}) {
        platform::ManualRunLoop loop;
        auto visible = std::make_shared<bool>(false);
        Environment env = Environment{}.withRunLoop(loop);
        env.reduceMotion = reduce;
        ViewDriver d(Fade{visible}, {300, 100}, env);
        EXPECT_EQ(d.identifier("square").opacity(), 0);
        *visible = true;
        d.graph().invalidate();
        d.update();
        // Half of the 0.4 seconds: opacity 0.5 and an offset of 50, so the left edge is at 175.
        d.advance(0.2);
        double x0 = 125;  // the square's laid-out left edge, centred in the window
        if (reduce) {
            EXPECT_EQ(d.identifier("square").opacity(), 1);
            EXPECT_EQ(d.identifier("square").frame().x, x0 + 100);
            EXPECT_FALSE(d.graph().isAnimating());
        } else {
            EXPECT_NEAR(d.identifier("square").opacity(), 0.5, 1e-9);
            EXPECT_NEAR(d.identifier("square").frame().x, x0 + 50, 1e-9);
            EXPECT_TRUE(d.graph().isAnimating());
            // 0.45 seconds in all, past the end of the animation.
            d.advance(0.25);
            EXPECT_EQ(d.identifier("square").opacity(), 1);
            EXPECT_FALSE(d.graph().isAnimating());
        }
    }
}

TEST(Animations, WithAnimationAnimatesTheChangesItMakesAndARetargetStartsFromWhereItIs) {
    platform::ManualRunLoop loop;
    auto width = std::make_shared<std::optional<State<double>>>();
    ViewDriver d(Bar{width}, {400, 40}, Environment{}.withRunLoop(loop));
    d.update();
    withAnimation(Animation::linear(1), [&] { (*width)->set(300); });
    d.advance(0.5);
    // Halfway from 100 to 300.
    EXPECT_NEAR(d.identifier("bar").frame().width, 200, 1e-9);
    withAnimation(Animation::linear(1), [&] { (*width)->set(100); });  // back from 200
    d.advance(0.5);
    // Halfway from 200 to 100. Had the second animation started from the first one's target of
    // 300, this would be 200.
    EXPECT_NEAR(d.identifier("bar").frame().width, 150, 1e-9);
    (*width)->set(50);  // without animation: at once
    // No time is advanced, so the width can only be 50 if the plain write also ended the animation
    // still under way.
    d.update();
    EXPECT_EQ(d.identifier("bar").frame().width, 50);
}

TEST(Animations, AFrameKeptByAnUnrelatedRebuildKeepsMovingAndMovesWhatFollowsIt) {
    platform::ManualRunLoop loop;
    platform::Published<std::string> clock{"12:00"};
    auto width = std::make_shared<std::optional<State<double>>>();
    ViewDriver d(VStack(HorizontalAlignment::leading, 0, {Shown{&clock}, HStack(0, {Bar{width}, Text("after")})}), {400, 100},
                 Environment{}.withRunLoop(loop));
    d.update();
    withAnimation(Animation::linear(1), [&] { (*width)->set(300); });
    d.advance(0.25);
    // The bar's own build is over; this rebuild finds it where it was, still moving.
    clock.set("12:01");
    d.advance(0.25);
    // Half a second of 100 to 300 in total. If the rebuild had restarted the animation from the
    // 150 reached by then, the width would be 187.5.
    EXPECT_NEAR(d.identifier("bar").frame().width, 200, 1e-9);
    // The row has no spacing, so the text must start where the bar ends: the moving width takes
    // part in layout and is not just painted.
    EXPECT_NEAR(d.text("after").frame().x, d.identifier("bar").frame().maxX(), 1e-9);
    d.advance(1);
    EXPECT_NEAR(d.identifier("bar").frame().width, 300, 1e-9);
    EXPECT_NEAR(d.text("after").frame().x, d.identifier("bar").frame().maxX(), 1e-9);
}

TEST(Animations, TransitionsFadeViewsInAndOut) {
    platform::ManualRunLoop loop;
    struct Sample {
        std::shared_ptr<bool> shown;
        View body() const {
            // The transition belongs to the tile, while the animation that times it is on the
            // stack around it, which stays when the tile goes.
            View tile = Rectangle().fill(Color::black()).frame(40, 40).accessibilityIdentifier("tile").transition(Transition::opacity());
            return ZStack({Color::white(), *shown ? tile : View()}).frame(100, 100).animation(Animation::linear(0.4), *shown);
        }
    };
    auto shown = std::make_shared<bool>(false);
    ViewDriver d(Sample{shown}, {100, 100}, Environment{}.withRunLoop(loop));
    // Black over white: the red value is 1 minus the tile's opacity, so it shows the fade even
    // when the tile is no longer in the tree.
    auto centre = [&] { return d.pixel({50, 50}).r; };
    EXPECT_DOUBLE_EQ(centre(), 1);
    *shown = true;
    d.graph().invalidate();
    d.update();
    d.advance(0.2);
    EXPECT_NEAR(centre(), 0.5, 0.02);
    d.advance(0.3);
    EXPECT_NEAR(centre(), 0, 0.01);
    EXPECT_TRUE(d.identifier("tile"));
    *shown = false;
    d.graph().invalidate();
    d.update();
    d.advance(0.1);  // gone from the tree, still fading out
    EXPECT_FALSE(d.identifier("tile"));
    // A quarter of the 0.4 seconds has passed, so the tile is still at opacity 0.75 and the red
    // value is 0.25.
    EXPECT_NEAR(centre(), 0.25, 0.02);
    d.advance(0.4);
    EXPECT_DOUBLE_EQ(centre(), 1);
}

TEST(Animations, ASwitchKnobSlidesUnlessMotionIsReduced) {
    for (bool reduce : {false, true}) {
        platform::ManualRunLoop loop;
        auto on = std::make_shared<bool>(false);
        Environment env = Environment{}.withRunLoop(loop);
        env.reduceMotion = reduce;
        ViewDriver d(Toggle("Sound", Binding<bool>([on] { return *on; }, [on](bool v) { *on = v; })).toggleStyle(ToggleStyle::switchStyle).labelsHidden(),
                     {100, 40}, env);
        d.tap(d.label("Sound"));
        // Checked right after the tap, before any time passes: with reduced motion no animation
        // may start at all.
        EXPECT_EQ(d.graph().isAnimating(), !reduce);
        d.advance(1);
        EXPECT_FALSE(d.graph().isAnimating());
    }
}

} // namespace lifecycle_test
