/*
 * Probes single points of laid-out views and checks which view takes the hit. Most tests tag views
 * with accessibility identifiers and compare the name that hitAt finds; the last one taps real
 * buttons instead. Together they cover paint and opacity, content shapes, stacking, offsets,
 * clips, text and hit testing that is switched while running.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"

#include <gtest/gtest.h>

namespace hit_test_test {

using namespace orvane::platform::ui;

namespace {
// Names the hit by the nearest identifier, walking from the hit node up through its parents, since
// the identifier often sits on a wrapper around what is painted. An empty string means no hit, and
// "?" a hit with no identifier on the way up.
std::string hitAt(ViewDriver& d, Point p) {
    auto hit = d.hitTest(p);
    for (Node* n = hit ? &hit.node() : nullptr; n; n = n->parent())
        if (n->accessibility.identifier) return *n->accessibility.identifier;
    return hit ? "?" : "";
}
} // namespace

TEST(HitTesting, WhatIsPaintedTakesHitsEvenWhenNearlyTransparent) {
    struct Case {
        const char* name;
        View view;
        bool hit;
    };
    // An opacity of 0.001 still takes hits, while exactly 0 does not. The stroked rectangle has
    // paint along its edges alone, so its centre is empty.
    Case cases[] = {
        {"solid", Rectangle().fill(Color::black()), true},
        {"nearly clear fill", Rectangle().fill(Color::black().opacity(0.001)), true},
        {"nearly clear view", Rectangle().fill(Color::black()).opacity(0.001), true},
        {"clear colour", View(Color::clear()), false},
        {"opacity zero", Rectangle().fill(Color::black()).opacity(0), false},
        {"hit testing off", Rectangle().fill(Color::black()).allowsHitTesting(false), false},
        {"hidden", Rectangle().fill(Color::black()).hidden(), false},
        {"stroke only, centre", Rectangle().stroke(Color::black(), 2), false},
    };
    for (auto& c : cases) {
        ViewDriver d(c.view.accessibilityIdentifier("target").frame(100, 100), {100, 100});
        // Both "" and "?" count as a miss here, as neither equals "target".
        EXPECT_EQ(hitAt(d, {50, 50}) == "target", c.hit) << c.name;
    }
}

TEST(HitTesting, ContentShapeWidensAndLimitsTheHitArea) {
    // A row with a gap: without a content shape the gap takes no hit; with one it does.
    auto row = [] { return HStack(0, {Rectangle().fill(Color::black()).frame(20, 20), Spacer(), Rectangle().fill(Color::black()).frame(20, 20)}); };
    ViewDriver plain(row().accessibilityIdentifier("row").frame(200, 20), {200, 20});
    // The squares cover 0 to 20 and 180 to 200, so x = 100 lies in the gap.
    EXPECT_EQ(hitAt(plain, {100, 10}), "");
    ViewDriver shaped(row().contentShape(Rectangle()).accessibilityIdentifier("row").frame(200, 20), {200, 20});
    EXPECT_EQ(hitAt(shaped, {100, 10}), "row");
    EXPECT_EQ(hitAt(shaped, {10, 10}), "row");
    // A circular content shape refuses its corners even where something is painted.
    ViewDriver round(Rectangle().fill(Color::black()).contentShape(Circle()).accessibilityIdentifier("dot").frame(100, 100), {100, 100});
    EXPECT_EQ(hitAt(round, {50, 50}), "dot");
    // The circle has its centre at (50, 50) and a radius of 50; (3, 3) is about 66 away from it.
    EXPECT_EQ(hitAt(round, {3, 3}), "");
}

TEST(HitTesting, TopmostWinsAndTransformsAndClipsAreFollowed) {
    // The children are centred at (100, 100) before their offsets. The front square is therefore
    // drawn from x = 120 to 140, and the clipped one from 10 to 70 on both axes, with a circle of
    // radius 30 around (40, 40). The point (12, 12) is about 40 from that centre, so it falls
    // through to the back.
    ViewDriver d(ZStack({
                     Rectangle().fill(Color::black()).accessibilityIdentifier("back"),
                     Rectangle().fill(Color::white()).frame(20, 20).offset(30, 0).accessibilityIdentifier("front"),
                     Rectangle().fill(Color::white()).frame(60, 60).clipShape(Circle()).offset(-60, -60).accessibilityIdentifier("clipped"),
                 })
                     .frame(200, 200),
                 {200, 200});
    EXPECT_EQ(hitAt(d, {100, 100}), "back");  // where the front square was laid out
    EXPECT_EQ(hitAt(d, {130, 100}), "front");  // where it is drawn
    EXPECT_EQ(hitAt(d, {40, 40}), "clipped");
    EXPECT_EQ(hitAt(d, {12, 12}), "back");  // outside the circle, inside its square
}

TEST(HitTesting, TextTakesHitsInItsFrame) {
    ViewDriver d(Text("Start").accessibilityIdentifier("label"), {200, 100});
    Rect f = d.text("Start").frame();
    EXPECT_EQ(hitAt(d, Point{f.midX(), f.midY()}), "label");
    // The text takes its own size and not the window's, so a point 2 to the left of its frame hits
    // nothing.
    EXPECT_EQ(hitAt(d, {f.x - 2, f.midY()}), "");
}

TEST(HitTesting, SwitchingHitsOffAndOnKeepsTheStateBelow) {
    struct Counter {
        View body(Context& c) const {
            auto count = c.state(0);
            // The count is read when the button is pressed, not when the view is built.
            return Button("Count " + std::to_string(*count), [count] { count.set(count.get() + 1); });
        }
    };
    struct Host {
        View body(Context& c) const {
            auto takesHits = c.state(true);
            // The modifier is applied in both cases with a changing value. The tree keeps its
            // shape that way, so the counter keeps its place and its state.
            return VStack({View(Counter{}).allowsHitTesting(*takesHits),
                           Button("Switch", [takesHits] { takesHits.set(!takesHits.get()); })});
        }
    };
    ViewDriver d(Host{}, {200, 100});
    d.tap(d.label("Count 0"));
    d.tap(d.label("Switch"));
    EXPECT_TRUE(d.label("Count 1"));
    d.tap(d.label("Count 1"));
    EXPECT_TRUE(d.label("Count 1")) << "no hits while off";
    d.tap(d.label("Switch"));
    // Still 1: the tap while off did not count, and switching twice did not reset the state.
    EXPECT_TRUE(d.label("Count 1"));
}

} // namespace hit_test_test
