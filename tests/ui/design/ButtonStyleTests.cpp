/*
 * Checks the button styles and the hand cursor modifier against exact sizes, colours, opacities
 * and cursor depths. Small view trees are hosted in a ViewDriver; where a test hovers or presses,
 * it looks the shapes up again afterwards, so it reads the tree as the last event left it. Fill
 * and outline are told apart by their place in shapesUnder: the background fill is at index 0, the
 * overlaid outline at index 1.
 */
#include "DesignTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CursorStack.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/TimerPrimaryButtonStyle.h"

#include <gtest/gtest.h>

namespace button_style_test {

using namespace orvane;
using namespace orvane::platform::ui;
using orvane::test::describe;
using orvane::test::shapesUnder;
using ButtonSize = OrvanePrimaryButtonStyle::Size;

namespace {

// Without a foreground the style picks the label colour, which then follows the colour scheme.
View primary(const char* title, ButtonSize size, std::optional<Color> foreground = std::nullopt) {
    return Button(title, [] {}).buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::actionTint(), foreground, size});
}
View secondary(const char* title, ButtonSize size) {
    return Button(title, [] {}).buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), size});
}

// The button's rounded fill.
Inspected fillOf(ViewDriver& driver, const char* title) { return shapesUnder(driver.label(title)).at(0); }

} // namespace

TEST(OrvaneButtonStyles, SizesSetTheFontThePaddingAndOnlyAMinimumHeight) {
    struct Case {
        ButtonSize size;
        double primaryHeight, secondaryHeight;
        const char* primaryFace;
        double primaryPoints;
        double secondaryPoints;
        double padding;
    };
    const Case cases[] = {
        {ButtonSize::compact, 42, 38, "Figtree-Bold", 12, 11, 12},
        {ButtonSize::regular, 42, 38, "Figtree-Bold", 14, 13, 18},
        {ButtonSize::large, 48, 40, "Figtree-Bold", 15, 14, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.size));
        // fixedSize keeps the row from stretching into the 400 by 200 on offer, so the heights
        // below are the styles' own minimums.
        ViewDriver driver(HStack({primary("Start", c.size), secondary("Later", c.size)}).fixedSize(), {400, 200});
        Inspected start = driver.label("Start"), later = driver.label("Later");
        EXPECT_EQ(start.frame().height, c.primaryHeight);
        EXPECT_EQ(later.frame().height, c.secondaryHeight);
        EXPECT_EQ(driver.text("Start").font(), Font::named(c.primaryFace, c.primaryPoints));
        EXPECT_EQ(driver.text("Later").font(), Font::named("Figtree-SemiBold", c.secondaryPoints));
        // Padding is the gap between the button's edge and its text: at the regular size the text
        // starts 18 points in and ends 18 points before the trailing edge.
        EXPECT_DOUBLE_EQ(driver.text("Start").frame().minX() - start.frame().minX(), c.padding);
        EXPECT_DOUBLE_EQ(start.frame().maxX() - driver.text("Start").frame().maxX(), c.padding);
        EXPECT_DOUBLE_EQ(driver.text("Later").frame().minX() - later.frame().minX(), c.padding);
        // The label sits in the middle of the height.
        EXPECT_NEAR(driver.text("Start").frame().midY(), start.frame().midY(), 0.5);
        EXPECT_EQ(fillOf(driver, "Start").node().frame().height, c.primaryHeight);
    }
}

TEST(OrvaneButtonStyles, PrimaryLabelIsOnAccentUnlessGivenAndTheFillFollowsHoverAndPress) {
    ViewDriver driver(VStack({primary("Start", ButtonSize::regular), primary("Custom", ButtonSize::regular, OrvanePalette::fixedCream())}).fixedSize(), {300, 200});
    driver.setColorScheme(ColorScheme::dark);
    EXPECT_EQ(describe(*driver.text("Start").fill()), "#101510");
    EXPECT_EQ(describe(*driver.text("Custom").fill()), "#F5EAD8");
    driver.setColorScheme(ColorScheme::light);
    EXPECT_EQ(describe(*driver.text("Start").fill()), "#FDF9F1");
    EXPECT_EQ(fillOf(driver, "Start").node().kind(), NodeKind::shape);
    EXPECT_EQ(describe(*fillOf(driver, "Start").fill()), "#7A8A5E");  // moss in the light look

    // One point serves for hover, press and release, so after the release the pointer is still
    // over the button and the fill returns to 0.88, not to 1.
    Rect frame = driver.label("Start").frame();
    Point centre{frame.midX(), frame.midY()};
    driver.hover(centre);
    EXPECT_NEAR(fillOf(driver, "Start").fill()->a, 0.88, 1e-9);
    driver.pressPointer(centre);
    EXPECT_NEAR(fillOf(driver, "Start").fill()->a, 0.76, 1e-9);  // pressed wins over hovered
    driver.releasePointer(centre);
    EXPECT_NEAR(fillOf(driver, "Start").fill()->a, 0.88, 1e-9);
    driver.hover({frame.midX(), frame.maxY() + 40});
    EXPECT_NEAR(fillOf(driver, "Start").fill()->a, 1, 1e-9);

    // Pressing anywhere in the rounded area counts, not only on the label.
    bool pressed = false;
    ViewDriver wide(Button(Text("Go"), [&] { pressed = true; }).buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::moss(), std::nullopt, ButtonSize::large}).accessibilityLabel("Go").fixedSize());
    Rect go = wide.label("Go").frame();
    // Large padding is 24 points, so a tap 4 points in from the edge lands 20 points short of the
    // text. The middle of the height keeps it clear of the rounded corners.
    wide.tap(Point{go.minX() + 4, go.midY()});
    EXPECT_TRUE(pressed);
}

TEST(OrvaneButtonStyles, SecondaryFillDarkensWhilePressed) {
    ViewDriver driver(secondary("Later", ButtonSize::regular).fixedSize(), {300, 200});
    driver.setColorScheme(ColorScheme::dark);
    Inspected fill = fillOf(driver, "Later");
    EXPECT_EQ(describe(*fill.fill()), "#263021");  // controlFill
    // The outline's colour reads with an opacity suffix because describe adds one whenever alpha
    // is not 1.
    auto outline = shapesUnder(driver.label("Later")).at(1);
    EXPECT_EQ(describe(*outline.stroke()), "#F5EAD8@0.14");
    EXPECT_EQ(outline.strokeStyle()->lineWidth, 1);
    Rect frame = driver.label("Later").frame();
    driver.pressPointer({frame.midX(), frame.midY()});
    EXPECT_EQ(describe(*fillOf(driver, "Later").fill()), "#2B3826");  // controlFillActive
    driver.releasePointer({frame.midX(), frame.midY()});
}

TEST(OrvaneButtonStyles, EveryStyleFadesADisabledButtonWhole) {
    struct Case {
        const char* style;
        ButtonStyle made;
    };
    const Case cases[] = {
        {"primary", OrvanePrimaryButtonStyle{OrvanePalette::actionTint(), std::nullopt, ButtonSize::regular}},
        {"secondary", OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), ButtonSize::compact}},
        {"selectable tile", OrvaneSelectableTileStyle{true}},
        {"timer primary", TimerPrimaryButtonStyle{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // Both buttons take the same style value and differ in disabled() alone, so the enabled
        // one is the reference for the other.
        ViewDriver driver(VStack({Button("On", [] {}).buttonStyle(c.made), Button("Off", [] {}).buttonStyle(c.made).disabled()}).fixedSize(),
                          {300, 200});
        EXPECT_EQ(driver.text("On").opacity(), 1);
        EXPECT_EQ(shapesUnder(driver.label("On")).at(0).opacity(), 1);
        // The label and the fill behind it fade together, colours unchanged.
        EXPECT_DOUBLE_EQ(driver.text("Off").opacity(), disabledButtonOpacity);
        EXPECT_DOUBLE_EQ(shapesUnder(driver.label("Off")).at(0).opacity(), disabledButtonOpacity);
        // Equal fills show that the fade is a view opacity; a style that lowered the colour's
        // alpha instead would fail here.
        EXPECT_EQ(*shapesUnder(driver.label("Off")).at(0).fill(), *shapesUnder(driver.label("On")).at(0).fill());
    }
}

TEST(OrvaneButtonStyles, ALongLabelIsNeverClipped) {
    const char* title = "Plant a tree for every focused half hour of the afternoon";
    // Compact padding of 12 on each side leaves 136 of the 160 points for the text, so this title
    // has to wrap. The 42 below is a floor for the height, not a fixed value.
    ViewDriver driver(primary(title, ButtonSize::compact).frame({.width = 160}), {400, 300});
    EXPECT_FALSE(driver.text(title).isTruncated());
    EXPECT_GE(driver.label(title).frame().height, 42);
    EXPECT_GE(fillOf(driver, title).node().frame().height, driver.text(title).frame().height);
    EXPECT_TRUE(driver.root().findAll([](const Node& n) { return std::string_view(n.kindName()) == "Clip"; }).empty());
}

namespace {
// A view whose dial can leave the tree while the pointer is over it. Nothing observes the plain
// shared bool, so after changing it a test must invalidate the graph for body to run again.
struct Hoverable {
    Binding<bool> isHovered;
    std::shared_ptr<bool> shown;
    View body() const {
        // The Spacer pushes the 80-point dial to the top of the 200-point square, which leaves (5,
        // 195) free as a point outside it.
        View dial = Circle().fill(OrvanePalette::moss()).frame(80, 80).accessibilityIdentifier("dial").modifier(OrvanePointingHandCursorModifier{isHovered});
        return VStack({*shown ? dial : View(Text("gone")), Spacer()}).frame(200, 200);
    }
};
} // namespace

TEST(OrvanePointingHandCursor, PushesOnceAndAlwaysPops) {
    auto& cursors = CursorStack::shared();
    // The stack is shared and may already hold cursors, so the checks compare with this starting
    // depth.
    std::size_t depth = cursors.depth();
    auto hovered = Binding<bool>::variable(false);
    auto shown = std::make_shared<bool>(true);
    {
        // The driver has its own block so that it is destroyed, with the hand still pushed, before
        // the last check.
        ViewDriver driver(Hoverable{hovered, shown}, {200, 200});
        Rect dial = driver.identifier("dial").frame();
        Point inside{dial.midX(), dial.midY()}, outside{5, 195};
        // Repeated so that a missed pop or a double push would add up. The second hover moves one
        // point within the dial and must not push again.
        for (int i = 0; i < 5; ++i) {
            driver.hover(inside);
            driver.hover({inside.x + 1, inside.y + 1});
            EXPECT_TRUE(hovered.get());
            EXPECT_EQ(cursors.depth(), depth + 1);
            EXPECT_EQ(cursors.current(), PointerShape::pointingHand);
            driver.hover(outside);
            EXPECT_FALSE(hovered.get());
            EXPECT_EQ(cursors.depth(), depth);
        }

        // The view goes away under the pointer: its hand goes with it.
        driver.hover(inside);
        EXPECT_EQ(cursors.depth(), depth + 1);
        *shown = false;
        driver.graph().invalidate();
        driver.update();
        EXPECT_TRUE(driver.text("gone"));
        // Removal has to reset the binding as well as the cursor, although the pointer itself
        // never moved out.
        EXPECT_FALSE(hovered.get());
        EXPECT_EQ(cursors.depth(), depth);

        // And when the whole window goes away.
        *shown = true;
        driver.graph().invalidate();
        // The pointer was last inside, so it goes out and comes back to enter the restored dial
        // anew.
        driver.hover(outside);
        driver.hover(inside);
        EXPECT_EQ(cursors.depth(), depth + 1);
    }
    EXPECT_EQ(cursors.depth(), depth);
}

} // namespace button_style_test
