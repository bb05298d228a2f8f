/*
 * Lays out small view trees in a ViewDriver of a given size and compares the resulting frames with
 * sums worked out by hand. Views are found again by accessibility identifier or by their text, and
 * frames are read in the driver's own coordinates, where content smaller than the driver sits
 * centred. Where an identifier stands in a modifier chain matters: set before a padding or frame
 * it measures the inner view, set after it measures the wrapper. Tests build their own drivers and
 * share no mutable state, so they can run in any order.
 */
#include "platform/ui/Canvas.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"

#include <gtest/gtest.h>

namespace layout_test {

using namespace orvane::platform::ui;

namespace {

// A box that is exactly `w` × `h` and findable by `name`.
View box(const char* name, double w, double h) { return View(Color::black()).frame(w, h).accessibilityIdentifier(name); }
// Has no frame of its own, so it fills whatever it is offered and its measured size shows what the
// parent proposed.
View flexible(const char* name) { return View(Color::black()).accessibilityIdentifier(name); }

Rect frameOf(ViewDriver& d, const char* name) { return d.identifier(name).frame(); }

// The guide is measured from the view's own top edge, so the frame's y is added to make baselines
// of different views comparable.
double baselineOf(Inspected n) {
    Rect f = n.frame();
    return f.y + n.node().guide(VerticalAlignment::firstTextBaseline, f.size());
}

// Must be long enough to wrap at 120 points and to pass 300 on one line, as the truncation test
// relies on both.
const char* longText = "Ending early keeps the time in your history, but no tree is planted.";

} // namespace

// No default spacing appears beside a spacer: it takes 300 - 50 - 30 = 220, so b starts at 270.
// The y of 40 is the 20-point row centred in 100.
TEST(StackLayout, SpacerTakesTheRestAndTouchesItsNeighbours) {
    ViewDriver d(HStack({box("a", 50, 20), Spacer(), box("b", 30, 20)}), {300, 100});
    EXPECT_EQ(frameOf(d, "a"), Rect(0, 40, 50, 20));
    EXPECT_EQ(frameOf(d, "b"), Rect(270, 40, 30, 20));
}

TEST(StackLayout, DefaultSpacingIsEightAndExplicitSpacingReplacesIt) {
    ViewDriver d(VStack({box("a", 10, 10), box("b", 10, 10), VStack(3, {box("c", 10, 10), box("d", 10, 10)})}), {100, 200});
    EXPECT_DOUBLE_EQ(frameOf(d, "b").y - frameOf(d, "a").maxY(), 8);
    EXPECT_DOUBLE_EQ(frameOf(d, "c").y - frameOf(d, "b").maxY(), 8);
    EXPECT_DOUBLE_EQ(frameOf(d, "d").y - frameOf(d, "c").maxY(), 3);
}

// The open child is listed first, so x = 0 shows that the order of sizing does not change the
// order of placement.
TEST(StackLayout, LeastFlexibleChildrenAreOfferedSpaceFirst) {
    // The capped child is offered half and keeps 60; the open one gets everything left.
    ViewDriver d(HStack(0, {flexible("open"), flexible("capped").frame({.maxWidth = 60})}), {300, 40});
    EXPECT_DOUBLE_EQ(frameOf(d, "capped").width, 60);
    EXPECT_DOUBLE_EQ(frameOf(d, "open").width, 240);
    EXPECT_DOUBLE_EQ(frameOf(d, "open").x, 0);
}

// The minimums of the lower group, 40 and 0, are held back first, which leaves high 300 - 40 =
// 260. The 40 points then remaining all go to low, because its minimum needs them.
TEST(StackLayout, HigherPriorityTakesAllButTheOthersMinimum) {
    ViewDriver d(HStack(0, {
                     flexible("low").frame({.minWidth = 40, .maxWidth = infinity}),
                     flexible("high").layoutPriority(1),
                     flexible("low2"),
                 }),
                 {300, 40});
    EXPECT_DOUBLE_EQ(frameOf(d, "high").width, 260);
    EXPECT_DOUBLE_EQ(frameOf(d, "low").width, 40);
    EXPECT_DOUBLE_EQ(frameOf(d, "low2").width, 0);
}

// The priority is set beneath two modifiers and must still reach the stack. Then b's branch gets
// all 300 points, and 5 of padding on both sides leaves 290 for the identified view.
TEST(StackLayout, PriorityPassesThroughModifiers) {
    ViewDriver d(HStack(0, {flexible("a"), flexible("b").layoutPriority(1).padding(5).opacity(0.5)}), {300, 40});
    EXPECT_DOUBLE_EQ(frameOf(d, "b").width, 290);
}

// The row needs 200 + 20 + 200 = 420 points but has 300. Just the gap is checked, since that is
// what must survive the overflow.
TEST(StackLayout, SpacerKeepsItsMinimumWhenTheRowOverflows) {
    ViewDriver d(HStack({box("a", 200, 10), Spacer(20), box("b", 200, 10)}), {300, 40});
    EXPECT_DOUBLE_EQ(frameOf(d, "b").x - frameOf(d, "a").maxX(), 20);
}

// An empty view counted as a child of zero height would put spacing on both sides of it and make
// the gap 16.
TEST(StackLayout, EmptyChildrenTakeNoSpacing) {
    ViewDriver d(VStack({box("a", 10, 10), View(), box("b", 10, 10)}), {100, 100});
    EXPECT_DOUBLE_EQ(frameOf(d, "b").y - frameOf(d, "a").maxY(), 8);
}

TEST(StackLayout, CrossAlignment) {
    struct Case {
        HorizontalAlignment alignment;
        double expectedX;
    };
    // The stack is as wide as its widest child, 100, so the narrow one has 40 points to spare: 0,
    // 20 or 40 of them fall on its left. The top-leading frame keeps the stack at x = 0, so the
    // values can be compared directly.
    for (auto c : {Case{HorizontalAlignment::leading, 0}, Case{HorizontalAlignment::center, 20}, Case{HorizontalAlignment::trailing, 40}}) {
        ViewDriver d(VStack(c.alignment, {box("wide", 100, 10), box("narrow", 60, 10)}).frame(100, 100, Alignment::topLeading()), {100, 100});
        EXPECT_DOUBLE_EQ(frameOf(d, "narrow").x, c.expectedX);
    }
}

// The lower-priority fill is offered the label's 80 × 24 instead of the full 300 × 300, so it
// cannot enlarge the stack.
TEST(StackLayout, ZStackIsSizedByItsHighestPriorityChildren) {
    ViewDriver d(ZStack({flexible("fill"), box("label", 80, 24).layoutPriority(1)}).accessibilityIdentifier("stack"), {300, 300});
    EXPECT_EQ(frameOf(d, "stack").size(), (Size{80, 24}));
    EXPECT_EQ(frameOf(d, "fill"), frameOf(d, "label"));
}

// With a maximum, the frame takes the offer clamped to its limits, so 50 to 120 offered 300 gives
// 120. With just a minimum it keeps the child's length unless that is too small, so 20 becomes 100
// rather than 300. An axis without limits follows the child.
TEST(FrameLayout, FlexibleFrames) {
    struct Case {
        Frame frame;
        Size expected;
    };
    // A 20 × 10 child offered 300 × 200.
    const Case cases[] = {
        {{.minWidth = 100}, {100, 10}},
        {{.maxWidth = infinity}, {300, 10}},
        {{.maxWidth = 60}, {60, 10}},
        {{.minWidth = 400}, {400, 10}},               // a minimum beats the proposal
        {{.minWidth = 50, .maxWidth = 120}, {120, 10}},
        {{.minHeight = 42}, {20, 42}},
        {{.maxWidth = infinity, .maxHeight = infinity}, {300, 200}},
        {{.maxWidth = 5}, {5, 10}},                    // the child keeps its size inside
    };
    for (auto& c : cases) {
        ViewDriver d(box("child", 20, 10).frame(c.frame).accessibilityIdentifier("frame"), {300, 200});
        EXPECT_EQ(frameOf(d, "frame").size(), c.expected);
        EXPECT_EQ(frameOf(d, "child").size(), (Size{20, 10}));
    }
}

// fixedSize drops the 300 × 300 offer, and without an offer the frame falls back on its ideal
// lengths and passes them to the colour inside.
TEST(FrameLayout, IdealLengthIsUsedWhenAskedForTheIdealSize) {
    ViewDriver d(flexible("x").frame({.idealWidth = 77, .idealHeight = 33}).fixedSize(), {300, 300});
    EXPECT_EQ(frameOf(d, "x").size(), (Size{77, 33}));
}

// Both frames are 100 × 50, so the outer alignment has no slack to distribute and the inner one
// alone decides: 100 - 10 = 90 and 50 - 10 = 40.
TEST(FrameLayout, ContentIsAlignedInsideAFixedFrame) {
    ViewDriver d(box("dot", 10, 10).frame(100, 50, Alignment::bottomTrailing()).frame(100, 50, Alignment::topLeading()), {100, 50});
    EXPECT_EQ(frameOf(d, "dot"), Rect(90, 40, 10, 10));
}

// The insets are top -20 and leading -10, so the padded frame is 90 × 30 while the box inside
// stays 100 × 50. That frame starts at y = 50, below the first box, and its content begins 20
// higher and 10 to the left.
TEST(PaddingLayout, NegativePaddingShrinksTheFrameAndLetsTheContentReachOut) {
    ViewDriver d(VStack(HorizontalAlignment::leading, 0, {box("top", 100, 50), box("under", 100, 50).padding(EdgeInsets{-20, -10, 0, 0}).accessibilityIdentifier("pad")})
                     .frame(300, 300, Alignment::topLeading()),
                 {300, 300});
    Rect pad = frameOf(d, "pad"), under = frameOf(d, "under");
    EXPECT_EQ(pad.size(), (Size{90, 30}));
    EXPECT_DOUBLE_EQ(under.y, 30);  // pulled up over the box above
    EXPECT_DOUBLE_EQ(under.x, -10);
}

// Baselines must pass through wrappers: the padded text's guide has to include its 7 points of top
// padding, and the inner stack has to report its first line's baseline. The symbol is there to
// share the row with text; its position is not checked.
TEST(TextLayout, FirstBaselineAlignmentAcrossFontsPaddingAndStacks) {
    ViewDriver d(HStack(VerticalAlignment::firstTextBaseline, {
                     Text("Big").font(Font::named("Caprasimo-Regular", 40)),
                     Text("small").font(Font::named("Figtree-Regular", 13)).padding(Edges::top, 7),
                     VStack({Text("stacked").font(Font::named("Figtree-Bold", 18)), Text("second line")}),
                     Image::symbol("clock"),
                 }),
                 {400, 200});
    double big = baselineOf(d.text("Big"));
    EXPECT_NEAR(baselineOf(d.text("small")), big, 0.01);
    EXPECT_NEAR(baselineOf(d.text("stacked")), big, 0.01);
    EXPECT_GT(d.text("second line").frame().y, big);
}

TEST(TextLayout, LastBaselineAlignmentUsesTheLowestLine) {
    ViewDriver d(HStack(VerticalAlignment::lastTextBaseline, {
                     VStack({Text("one"), Text("two")}),
                     Text("side").font(Font::named("Figtree-Regular", 20)),
                 }),
                 {300, 200});
    // baselineOf reads the first baseline, so the last one is worked out here by hand.
    Rect two = d.text("two").frame(), side = d.text("side").frame();
    double twoBaseline = two.y + d.text("two").node().guide(VerticalAlignment::lastTextBaseline, two.size());
    double sideBaseline = side.y + d.text("side").node().guide(VerticalAlignment::lastTextBaseline, side.size());
    EXPECT_NEAR(twoBaseline, sideBaseline, 0.01);
}

// The four texts differ in which axes ignore the offer: fixedSize(false, true) still wraps at 120
// but takes its full height, while plain fixedSize ignores the width too and stays on one line.
TEST(TextLayout, WrapsToTheProposedWidthAndTruncatesToTheProposedHeight) {
    ViewDriver d(VStack({
                     Text(longText).frame({.width = 120}).accessibilityIdentifier("wrapped"),
                     Text(longText).frame(120, 20).accessibilityIdentifier("short"),
                     Text(longText).fixedSize(false, true).frame(120, 20).accessibilityIdentifier("fixed"),
                     Text(longText).fixedSize().frame(120, 20),
                 }),
                 {400, 600});
    auto texts = d.texts(longText);
    // Stops the test on a wrong count, since the indexing below would otherwise run past the end.
    // The indices follow the order of the stack's children.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_LE(texts[0].frame().width, 120);
    EXPECT_GT(texts[0].frame().height, 40);  // several lines
    EXPECT_FALSE(texts[0].isTruncated());
    EXPECT_LE(texts[1].frame().height, 20);  // one line fits the 20 points offered
    EXPECT_TRUE(texts[1].isTruncated());
    EXPECT_EQ(texts[2].frame().height, texts[0].frame().height);  // every line, past the frame
    EXPECT_FALSE(texts[2].isTruncated());
    EXPECT_GT(texts[3].frame().width, 300);  // one unwrapped line
}

// The builder has to run again after setSize: half of 300 gives 150, then half of 200 gives 100.
TEST(GeometryLayout, ReaderTakesTheOfferAndBuildsWithIt) {
    ViewDriver d(GeometryReader([](const GeometryProxy& g) { return box("half", g.size.width / 2, 6); }).frame({.height = 6}), {300, 100});
    EXPECT_DOUBLE_EQ(frameOf(d, "half").width, 150);
    d.setSize({200, 100});
    EXPECT_DOUBLE_EQ(frameOf(d, "half").width, 100);
}

// The flexible background would fill 300 × 300 if it took part in sizing; it gets the content's 80
// × 30 instead. The badge's right edge meets the content's, hence maxX - 8.
TEST(GeometryLayout, BackgroundAndOverlayTakeTheContentSize) {
    ViewDriver d(box("content", 80, 30)
                     .background(flexible("behind"))
                     .overlay(box("badge", 8, 8), Alignment::topTrailing()),
                 {300, 300});
    EXPECT_EQ(frameOf(d, "behind"), frameOf(d, "content"));
    EXPECT_EQ(frameOf(d, "badge"), Rect(frameOf(d, "content").maxX() - 8, frameOf(d, "content").y, 8, 8));
}

// b's slot still runs from 40 to 80, so its centre stays at 60 despite a's offset and its own
// rotation. The reported frame is the box around the turned square, 40√2 or about 56.57 wide,
// compared with a tolerance for rounding.
TEST(GeometryLayout, OffsetAndRotationMoveTheDrawingNotTheLayout) {
    ViewDriver d(HStack(0, {box("a", 40, 40).offset(10, 5), box("b", 40, 40).rotationEffect(Angle::degrees(45))}).frame(80, 40), {80, 40});
    EXPECT_EQ(frameOf(d, "a"), Rect(10, 5, 40, 40));
    Rect b = frameOf(d, "b");
    EXPECT_NEAR(b.width, 40 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(b.midX(), 60, 1e-9);
}

TEST(GeometryLayout, AspectRatio) {
    struct Case {
        ContentMode mode;
        std::optional<double> ratio;
        Size offer;
        Size expected;
    };
    // Fit keeps the result inside the offer and fill covers it: ratio 2 in 300 × 300 gives 300 ×
    // 150 or 600 × 300. Without a ratio, 10 / 20 = 0.5 is used, and a height of 100 allows a width
    // of 50.
    const Case cases[] = {
        {ContentMode::fit, 2.0, {300, 300}, {300, 150}},
        {ContentMode::fill, 2.0, {300, 300}, {600, 300}},
        {ContentMode::fit, 0.5, {300, 300}, {150, 300}},
        {ContentMode::fit, std::nullopt, {300, 100}, {50, 100}},  // the child's own 10 × 20
    };
    for (auto& c : cases) {
        // The ideal lengths supply the ratio when none is given, and the infinite maximums let the
        // child grow beyond them to fill the result.
        View child = c.ratio ? flexible("x") : flexible("x").frame({.idealWidth = 10, .maxWidth = infinity, .idealHeight = 20, .maxHeight = infinity});
        ViewDriver d(child.aspectRatio(c.ratio, c.mode).accessibilityIdentifier("ratio"), c.offer);
        EXPECT_EQ(frameOf(d, "ratio").size(), c.expected);
    }
}

// b's leading guide returns its width, 30, instead of 0, so its right edge lands on the line where
// a's left edge sits.
TEST(GeometryLayout, AlignmentGuideShiftsOneChild) {
    ViewDriver d(VStack(HorizontalAlignment::leading, {
                     box("a", 50, 10),
                     box("b", 30, 10).alignmentGuide(HorizontalAlignment::leading, [](const ViewDimensions& v) { return v.width(); }),
                 }),
                 {200, 100});
    EXPECT_DOUBLE_EQ(frameOf(d, "b").maxX(), frameOf(d, "a").x);
}

TEST(GridLayout, FlexibleFixedAndAdaptiveColumns) {
    struct Case {
        std::vector<GridItem> columns;
        std::vector<double> widths;
    };
    // Spacing of 8 comes off the 300 first: (300 - 8) / 2 = 146, and 300 - 50 - 8 = 242. A column
    // capped at 100 does not pass its unused 46 points on, so its neighbour keeps 146. The
    // adaptive item becomes three columns, since 3 × 90 + 16 = 286 fits and four would need 384;
    // they share (300 - 16) / 3.
    const Case cases[] = {
        {{GridItem::flexible(), GridItem::flexible()}, {146, 146}},
        {{GridItem::fixed(50), GridItem::flexible()}, {50, 242}},
        {{GridItem::flexible(10, 100), GridItem::flexible()}, {100, 146}},
        {{GridItem::adaptive(90)}, {94.666666666666671, 94.666666666666671, 94.666666666666671}},
    };
    for (auto& c : cases) {
        std::vector<View> cells;
        // Six cells give even the three-column case a second row, which the last check needs.
        for (int i = 0; i < 6; ++i) cells.push_back(flexible(("cell" + std::to_string(i)).c_str()).frame({.height = 20}));
        ViewDriver d(LazyVGrid(c.columns, ViewList(cells)).frame(300, 300, Alignment::top()), {300, 300});
        for (std::size_t i = 0; i < c.widths.size(); ++i) EXPECT_NEAR(frameOf(d, ("cell" + std::to_string(i)).c_str()).width, c.widths[i], 1e-9) << i;
        // The row after the first starts below it with the spacing.
        EXPECT_DOUBLE_EQ(frameOf(d, ("cell" + std::to_string(c.widths.size())).c_str()).y, frameOf(d, "cell0").maxY() + 8);
    }
}

// c ends exactly at 60 + 10 + 60 + 10 + 60 = 200 and still fits. d would start at 210, so it opens
// a new line at y = 20 + 5.
TEST(FlowLayout, WrapsWhenTheNextItemDoesNotFit) {
    ViewDriver d(Flow({box("a", 60, 20), box("b", 60, 20), box("c", 60, 20), box("d", 30, 30)}, 10, 5).frame(200, 200, Alignment::topLeading()),
                 {200, 200});
    EXPECT_EQ(frameOf(d, "c").origin(), (Point{140, 0}));
    EXPECT_EQ(frameOf(d, "d").origin(), (Point{0, 25}));
}

TEST(ViewThatFitsLayout, ChoosesTheFirstThatFitsElseTheLast) {
    auto choice = [] { return ViewThatFits({box("wide", 250, 10), box("medium", 150, 10), box("narrow", 50, 10)}); };
    for (auto [width, expected] : {std::pair{300.0, "wide"}, std::pair{200.0, "medium"}, std::pair{100.0, "narrow"}, std::pair{20.0, "narrow"}}) {
        ViewDriver d(choice(), {width, 50});
        // Relies on a candidate that was not chosen reporting no positive width, so one comparison
        // covers both the chosen view and the rejected ones. At 20 nothing fits, and the last
        // candidate is used.
        for (const char* name : {"wide", "medium", "narrow"})
            EXPECT_EQ(frameOf(d, name).width > 0, std::string(name) == expected) << width << " " << name;
    }
}

namespace {
// Places children on a diagonal, each 10 points right and down of the previous one.
class Diagonal : public Layout {
public:
    // Ignores the incoming proposal and returns the furthest right and bottom edges any child
    // reaches once shifted by 10 × i. Three 20-point squares reach 20, 30 and 40, giving 40 × 40;
    // with no children the initial size is returned.
    Size sizeThatFits(ProposedSize, const LayoutSubviews& subviews) override {
        Size s;
        for (std::size_t i = 0; i < subviews.size(); ++i) {
            Size c = subviews[i].sizeThatFits(ProposedSize());
            s.width = std::max(s.width, 10.0 * i + c.width);
            s.height = std::max(s.height, 10.0 * i + c.height);
        }
        return s;
    }
    // Uses the same default proposal as the measuring pass, so children are placed at the sizes
    // that were counted. Positions start from the bounds' origin, which need not be zero.
    void placeSubviews(const Rect& bounds, ProposedSize, const LayoutSubviews& subviews) override {
        for (std::size_t i = 0; i < subviews.size(); ++i)
            subviews[i].place({bounds.x + 10.0 * i, bounds.y + 10.0 * i}, UnitPoint::topLeading(), ProposedSize());
    }
};
} // namespace

// The 40 × 40 layout is centred at (30, 30), so c is checked relative to that origin; a placement
// that ignored the bounds would fail.
TEST(CustomLayout, SizesAndPlacesThroughTheProtocol) {
    ViewDriver d(CustomLayout(std::make_shared<Diagonal>(), {box("a", 20, 20), box("b", 20, 20), box("c", 20, 20)}).accessibilityIdentifier("layout"),
                 {100, 100});
    Rect layout = frameOf(d, "layout");
    EXPECT_EQ(layout.size(), (Size{40, 40}));
    EXPECT_EQ(frameOf(d, "c").origin(), (Point{layout.x + 20, layout.y + 20}));
}

// Spacers must yield to the text: an even three-way split of 150 would offer it just 50 points.
// The test needs a label whose natural width fits in 150.
TEST(StackLayout, ALabelBesideSpacersKeepsItsWholeWidth) {
    ViewDriver d(HStack({Spacer(), Text("Reminders and more"), Spacer()}).frame({.width = 150}), {300, 100});
    auto label = d.text("Reminders and more");
    // Measured alone in a wider driver, so the expected size comes from the font in use rather
    // than a fixed number.
    Size natural;
    {
        ViewDriver alone(Text("Reminders and more"), {300, 100});
        natural = alone.text("Reminders and more").frame().size();
    }
    EXPECT_EQ(label.frame().size(), natural);
    EXPECT_NEAR(label.frame().midX(), 150, 0.01);
}

} // namespace layout_test
