/*
 * Checks the segmented control, progress bar, selectable tile and the card, panel, field, eyebrow
 * and dot pieces by laying them out in a ViewDriver and reading frames, colours, fonts and
 * accessibility data. Segments are found through their title text, while a track or field face is
 * found as the largest shape under a view. Selection lives in a Binding that the test holds too,
 * so it can be changed by tapping, through accessibility or from outside. After an outside change
 * the graph is invalidated before the control is read again.
 */
#include "DesignTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/OrvaneSegmentedControl.h"

#include <gtest/gtest.h>

namespace control_test {

using namespace orvane;
using namespace orvane::platform::ui;
using orvane::test::describe;
using orvane::test::shapesUnder;

namespace {

using Periods = OrvaneSegmentedControl<std::optional<int>>;

// The "All" option has nullopt as its value, so an empty optional here is a real choice and not a
// missing selection. Even with details on, Month has none, which gives one control segments of two
// heights.
Periods periods(Binding<std::optional<int>> selection, bool withDetails = false) {
    auto detail = [withDetails](const char* text) { return withDetails ? std::optional<std::string>(text) : std::nullopt; };
    return Periods{{{7, "Week", detail("7 days")}, {30, "Month", std::nullopt}, {std::nullopt, "All", detail("since the start")}}, selection, "Period"};
}

// The segment button with this title.
Inspected segment(ViewDriver& driver, const char* title) {
    // Climbs from the title's text node to the Button around it. If no Button is found on the way
    // up, the result is empty and tests false.
    Inspected n = driver.text(title);
    while (n && std::string_view(n.node().kindName()) != "Button") n = n.parent();
    return n;
}

} // namespace

TEST(OrvaneSegmentedControl, SelectedSegmentIsBoldRaisedAndFollowsTheBinding) {
    auto selection = Binding<std::optional<int>>::variable(30);
    ViewDriver driver(View(periods(selection)).frame({.width = 300}), {320, 100});
    driver.setColorScheme(ColorScheme::dark);
    // Goes through all three titles, so each call also proves that the others are not selected; an
    // empty string matches no title and so asserts that nothing is selected.
    auto check = [&](const char* selected) {
        for (const char* title : {"Week", "Month", "All"}) {
            SCOPED_TRACE(title);
            bool on = std::string(title) == selected;
            EXPECT_EQ(driver.text(title).font(), Font::named(on ? "Figtree-Bold" : "Figtree-SemiBold", 13));
            EXPECT_EQ(describe(*driver.text(title).fill()), "#F5EAD8");
            Inspected face = shapesUnder(segment(driver, title)).at(0);
            // An unselected segment still has its face shape, filled with a fully transparent
            // colour, so index 0 exists in both states.
            EXPECT_EQ(describe(*face.fill()), on ? "#1A221A" : "#000000@0.00");
            // The Shadow node is expected on unselected segments too: selection changes how a
            // segment looks, not which nodes it is made of.
            auto shadow = segment(driver, title).find([](const Node& n) { return std::string_view(n.kindName()) == "Shadow"; });
            EXPECT_TRUE(shadow);
            EXPECT_EQ(segment(driver, title).accessibility().has(AccessibilityTrait::selected), on);
            EXPECT_EQ(segment(driver, title).node().help, std::optional<std::string>(title));
        }
    };
    check("Month");
    driver.tap(segment(driver, "All"));
    // Tapping "All" writes that option's value, nullopt, into the binding.
    EXPECT_EQ(selection.get(), std::nullopt);
    check("All");
    // A change from outside moves the selection at once.
    selection.set(7);
    driver.graph().invalidate();
    check("Week");
    // A value that matches no option selects none and stays as it is.
    selection.set(365);
    driver.graph().invalidate();
    check("");
    EXPECT_EQ(selection.get(), 365);

    // The track: controlFill, 4 points around the segments, which share the width.
    Inspected track = orvane::test::largestShapeUnder(driver.root());
    EXPECT_EQ(describe(*track.fill()), "#263021");
    Rect week = segment(driver, "Week").frame(), month = segment(driver, "Month").frame();
    EXPECT_DOUBLE_EQ(week.minX() - track.frame().minX(), 4);
    EXPECT_DOUBLE_EQ(week.width, month.width);
    EXPECT_DOUBLE_EQ(month.minX() - week.maxX(), 4);
}

TEST(OrvaneSegmentedControl, SegmentsAreThirtyHighOrFortyWithADetail) {
    auto selection = Binding<std::optional<int>>::variable(7);
    {
        ViewDriver driver(View(periods(selection)).frame({.width = 300}), {320, 100});
        for (const char* title : {"Week", "Month", "All"}) EXPECT_EQ(segment(driver, title).frame().height, 30);
        // The 30-point segment plus 4 points of track above and below gives 38.
        EXPECT_EQ(orvane::test::largestShapeUnder(driver.root()).node().frame().height, 38);
    }
    ViewDriver driver(View(periods(selection, true)).frame({.width = 300}), {320, 100});
    EXPECT_EQ(segment(driver, "Week").frame().height, 40);
    // A segment without a detail keeps its 30 points beside taller ones; the track follows the
    // tallest, 40 + 4 + 4 = 48.
    EXPECT_EQ(segment(driver, "Month").frame().height, 30);
    EXPECT_EQ(orvane::test::largestShapeUnder(driver.root()).node().frame().height, 48);  // the tallest segment
    EXPECT_EQ(driver.text("7 days").font(), Font::named("Figtree-Regular", 11));
}

TEST(OrvaneSegmentedControl, LongTitlesShrinkToEightyPercentThenTruncate) {
    const char* title = "Balanced";
    auto selection = Binding<int>::variable(1);
    // One segment: the text has the control's width less the track's and the segment's padding.
    auto control = [&](double width) { return View(OrvaneSegmentedControl<int>{{{1, title}}, selection, "Mode"}).frame({.width = width}); };
    // The unscaled width is measured in a control with room to spare, so the cases below don't
    // depend on the font's exact metrics.
    double natural = [&] {
        ViewDriver driver(control(300), {320, 80});
        EXPECT_EQ(driver.text(title).textScale(), 1);
        return driver.text(title).frame().width;
    }();
    {
        // The 28 points are 8 for the track's two sides and 20 for the segment's. If the title
        // were 60 points wide, the control would be 82 and leave 54 for the text, which needs a
        // scale of 0.9.
        ViewDriver driver(control(natural * 0.9 + 28), {320, 80});
        EXPECT_NEAR(driver.text(title).textScale(), 0.9, 0.03);
        EXPECT_FALSE(driver.text(title).isTruncated());
    }
    // Half the natural width would need a scale of 0.5, so shrinking stops at the 0.8 floor and
    // the rest is truncated.
    ViewDriver driver(control(natural * 0.5 + 28), {320, 80});
    EXPECT_NEAR(driver.text(title).textScale(), 0.8, 1e-9);
    EXPECT_TRUE(driver.text(title).isTruncated());
}

TEST(OrvaneSegmentedControl, ReadsAsOneLabelledGroupWithTheSelectedSegmentMarked) {
    auto selection = Binding<std::optional<int>>::variable(30);
    ViewDriver driver(periods(selection), {320, 100});
    AccessibilityElement group = driver.accessibilityElement("Period");
    // The children are indexed right below, so a wrong count has to end the test here. They come
    // in the order of the options.
    ASSERT_EQ(group.children.size(), 3u);
    EXPECT_EQ(group.children[1].label, "Month");
    EXPECT_TRUE(group.children[1].has(AccessibilityTrait::selected));
    EXPECT_TRUE(group.children[1].has(AccessibilityTrait::button));
    EXPECT_FALSE(group.children[0].has(AccessibilityTrait::selected));
    // Activating through accessibility must write the binding just as a tap does.
    EXPECT_TRUE(driver.accessibilityActivate(group.children[0]));
    EXPECT_EQ(selection.get(), 7);
}

TEST(OrvaneProgressBar, FillsTheClampedFractionOfTheOfferedWidth) {
    // Each pair is a fraction and the fill width expected out of 200, so 0.5 gives 100, and values
    // outside 0 to 1 stop at the nearer end. NaN compares false with both bounds and would pass
    // through std::clamp, yet the bar has to come out empty.
    const std::pair<double, double> cases[] = {{-0.2, 0}, {0, 0}, {0.5, 100}, {1, 200}, {1.7, 200}, {std::nan(""), 0}};
    for (auto [fraction, width] : cases) {
        SCOPED_TRACE(fraction);
        ViewDriver driver(OrvaneProgressBar{fraction, 6, OrvanePalette::moss(), OrvanePalette::hairline()}.body().frame({.width = 200}), {240, 40});
        auto capsules = shapesUnder(driver.root());
        ASSERT_EQ(capsules.size(), 2u);
        EXPECT_EQ(capsules[0].node().frame().width, 200);
        EXPECT_EQ(capsules[0].node().frame().height, 6);
        EXPECT_EQ(capsules[1].node().frame().width, width);
        // The fill keeps the track's leading edge at every fraction, even when its width is 0.
        EXPECT_EQ(capsules[1].node().frame().minX(), capsules[0].node().frame().minX());
        EXPECT_EQ(describe(*capsules[1].fill()), "#7A8A5E");
        EXPECT_TRUE(driver.accessibilityElements().empty());
    }
}

TEST(OrvaneChrome, EyebrowCardPanelFieldAndDot) {
    // A plain rectangle as content adds exactly one shape, which comes first under each modified
    // view, before the face and the outline.
    auto content = [] { return Rectangle().fill(Color::black()).frame(50, 20); };
    ViewDriver driver(VStack(HorizontalAlignment::leading, 12, {
                                 OrvaneEyebrow{"Today", OrvanePalette::accentText()},
                                 content().modifier(OrvaneCardModifier{}).accessibilityIdentifier("bare"),
                                 content().modifier(OrvaneCardModifier{EdgeInsets{1, 2, 3, 4}}).accessibilityIdentifier("padded"),
                                 content().modifier(OrvanePanelModifier{true}).accessibilityIdentifier("raised"),
                                 TextField("Name", Binding<std::string>::variable("Thesis")).textFieldStyle(TextFieldStyle::plain).frame({.width = 160}).modifier(OrvaneFieldModifier{36}).accessibilityIdentifier("field"),
                                 ProjectDot{"#FFF", 12},
                             }),
                      {300, 400});
    driver.setColorScheme(ColorScheme::dark);
    // The eyebrow was given "Today" but is looked up in capitals, because it draws its text in
    // upper case.
    Inspected eyebrow = driver.text("TODAY");
    EXPECT_EQ(eyebrow.font(), Font::named("Figtree-SemiBold", 11));
    EXPECT_EQ(describe(*eyebrow.fill()), "#AEBF92");

    // Content, face, outline. A card without padding lets the content touch its edge.
    auto bare = shapesUnder(driver.identifier("bare"));
    ASSERT_EQ(bare.size(), 3u);
    EXPECT_EQ(bare[1].node().frame(), bare[0].node().frame());
    EXPECT_EQ(describe(*bare[1].fill()), "#1A221A");
    EXPECT_EQ(describe(*bare[2].stroke()), "#F5EAD8@0.11");
    EXPECT_EQ(bare[2].strokeStyle()->lineWidth, 1);
    auto padded = shapesUnder(driver.identifier("padded"));
    // Four different insets expose swapped sides. They run top, leading, bottom, trailing, so
    // content of 50 by 20 gets a card of 56 by 24.
    Rect inner = padded[0].node().frame(), card = padded[1].node().frame();
    EXPECT_EQ(inner.minY() - card.minY(), 1);
    EXPECT_EQ(inner.minX() - card.minX(), 2);
    EXPECT_EQ(card.maxY() - inner.maxY(), 3);
    EXPECT_EQ(card.maxX() - inner.maxX(), 4);

    auto raised = shapesUnder(driver.identifier("raised"));
    EXPECT_EQ(raised[1].node().frame(), raised[0].node().frame());  // no padding of its own
    EXPECT_EQ(describe(*raised[1].fill()), "#263021");
    EXPECT_EQ(describe(*raised[2].stroke()), "#F5EAD8@0.11");

    Inspected field = orvane::test::largestShapeUnder(driver.identifier("field"));
    // The modifier adds 12 points on each side of the 160-point text field, 184 in all; the 36 it
    // is given is a minimum height.
    EXPECT_EQ(field.node().frame().width, 160 + 2 * 12);
    EXPECT_GE(field.node().frame().height, 36);
    EXPECT_EQ(describe(*field.fill()), "#1F281E");
    EXPECT_EQ(describe(*shapesUnder(driver.identifier("field")).back().stroke()), "#F5EAD8@0.14");
    // The text field sets no font or colour of its own here; both reach it from the modifier
    // around it.
    EXPECT_EQ(driver.label("Name").font(), Font::named("Figtree-Regular", 14));
    EXPECT_EQ(driver.label("Name").node().environment().foreground, Paint(OrvanePalette::textPrimary()));

    // The dot has no identifier, so it is found by its width of 12, which no other shape in this
    // column shares.
    Inspected dot = driver.root().find([](const Node& n) { return n.kind() == NodeKind::shape && n.frame().width == 12; });
    EXPECT_EQ(dot.node().frame().height, 12);
    // Three digits are not doubled as in CSS: "FFF" is read as the number 0x000FFF, so the result
    // is #000FFF and not white.
    EXPECT_EQ(describe(*dot.fill()), "#000FFF");
    EXPECT_TRUE(dot.parent().accessibility().hidden || dot.accessibility().hidden);
}

TEST(OrvaneSelectableTileStyle, SelectedTilesAreFilledAndOutlinedAndDimWhilePressed) {
    ViewDriver driver(VStack({Button("Every display", [] {}).buttonStyle(OrvaneSelectableTileStyle{true}),
                              Button("Main display", [] {}).buttonStyle(OrvaneSelectableTileStyle{false})})
                          .frame({.width = 240}),
                      {260, 200});
    driver.setColorScheme(ColorScheme::light);
    auto selected = shapesUnder(driver.label("Every display"));
    auto plain = shapesUnder(driver.label("Main display"));
    EXPECT_EQ(describe(*selected.at(0).fill()), "#E1EECC");
    EXPECT_EQ(describe(*selected.at(1).stroke()), "#7A8A5E");
    EXPECT_EQ(selected.at(1).strokeStyle()->lineWidth, 1.5);
    EXPECT_EQ(describe(*plain.at(0).fill()), "#FFFFFF");
    EXPECT_EQ(describe(*plain.at(1).stroke()), "#201E1D@0.12");
    EXPECT_EQ(plain.at(1).strokeStyle()->lineWidth, 1);
    // Full width, label leading.
    EXPECT_EQ(driver.label("Main display").frame().width, 240);
    EXPECT_EQ(driver.text("Main display").frame().minX() - driver.label("Main display").frame().minX(), 14);

    Rect tile = driver.label("Every display").frame();
    driver.pressPointer({tile.midX(), tile.midY()});
    // Pressing dims the label through its opacity, while the fill colour and the 1.5-point outline
    // stay as they were and the other tile is untouched.
    EXPECT_NEAR(driver.text("Every display").opacity(), 0.82, 1e-9);
    EXPECT_EQ(describe(*shapesUnder(driver.label("Every display")).at(0).fill()), "#E1EECC");
    EXPECT_EQ(shapesUnder(driver.label("Every display")).at(1).strokeStyle()->lineWidth, 1.5);
    EXPECT_NEAR(driver.text("Main display").opacity(), 1, 1e-9);
}

} // namespace control_test
