/*
 * Checks colours both as values, resolved for a colour scheme, and as drawn, by reading pixels
 * back from a ViewDriver. A dynamic colour stays undecided until it is resolved, so the same
 * colour can differ between two parts of one window. Opacity is covered on a single colour, where
 * factors multiply, and on a group of views, where it applies once to the finished group.
 */
#include "platform/ui/Color.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace color_test {

using namespace orvane::platform::ui;

TEST(Colors, HexTexts) {
    struct Case {
        const char* text;
        RGBA expected;
    };
    // Six digits are read with or without the #, and eight carry the alpha last. Texts of another
    // length or with other characters fall back to opaque black.
    const Case cases[] = {
        {"#F5EAD8", {0xF5 / 255.0, 0xEA / 255.0, 0xD8 / 255.0, 1}},
        {"101510", {0x10 / 255.0, 0x15 / 255.0, 0x10 / 255.0, 1}},
        {"#00000080", {0, 0, 0, 0x80 / 255.0}},
        {"#FFF", {0, 0, 0, 1}},
        {"#ZZZZZZ", {0, 0, 0, 1}},
        {"", {0, 0, 0, 1}},
    };
    for (auto& c : cases) EXPECT_EQ(Color::hex(c.text).resolve(ColorScheme::light), c.expected) << c.text;
    // The second argument sets the alpha, here for a text that has none.
    EXPECT_DOUBLE_EQ(Color::hex("#F5EAD8", 0.62).resolve(ColorScheme::dark).a, 0.62);
    EXPECT_EQ(Color::hex("#F5EAD8").hexString(), "#F5EAD8");
    // NaN becomes 0, and 2 and -1 are held to 1 and 0.
    EXPECT_EQ(Color::rgb(NAN, 2, -1).resolve(ColorScheme::light), (RGBA{0, 1, 0, 1}));
}

TEST(Colors, DynamicColoursResolveInTheAppearanceOfTheViewThatDrawsThem) {
    // The dark appearance comes first, the light one second: outside, in a light window, red is
    // 0x20, and inside the dark stack it is 0xF5.
    Color text = Color::dynamic(Color::hex("#F5EAD8"), Color::hex("#201E1D"));
    ViewDriver d(VStack(0, {
                     Rectangle().fill(text).frame(40, 40).accessibilityIdentifier("outside"),
                     VStack(0, {Rectangle().fill(text).frame(40, 40).accessibilityIdentifier("inside"), Text("Dark page").foreground(text)})
                         .colorScheme(ColorScheme::dark),
                 }),
                 {40, 120});
    EXPECT_EQ(d.identifier("outside").fill(), text.resolve(ColorScheme::light));
    EXPECT_EQ(d.identifier("inside").fill(), text.resolve(ColorScheme::dark));
    EXPECT_EQ(d.text("Dark page").fill(), text.resolve(ColorScheme::dark));
    EXPECT_EQ(d.text("Dark page").colorScheme(), ColorScheme::dark);
    Rect outside = d.identifier("outside").frame(), inside = d.identifier("inside").frame();
    EXPECT_NEAR(d.pixel(Point{outside.midX(), outside.midY()}).r, 0x20 / 255.0, 0.01);
    EXPECT_NEAR(d.pixel(Point{inside.midX(), inside.midY()}).r, 0xF5 / 255.0, 0.01);

    // Switching the window's appearance changes the outside only.
    d.setColorScheme(ColorScheme::dark);
    EXPECT_NEAR(d.pixel(Point{outside.midX(), outside.midY()}).r, 0xF5 / 255.0, 0.01);
    // The inner stack sets its own scheme, which wins over the one in the environment.
    d.changeEnvironment([](Environment& e) { e.colorScheme = ColorScheme::light; });
    EXPECT_NEAR(d.pixel(Point{inside.midX(), inside.midY()}).r, 0xF5 / 255.0, 0.01);
}

TEST(Colors, OpacityMultipliesAndGroupOpacityComposesOnce) {
    EXPECT_DOUBLE_EQ(Color::black().opacity(0.5).opacity(0.5).resolve(ColorScheme::light).a, 0.25);
    // Two overlapping squares faded as a group show one alpha where they overlap, not two.
    ViewDriver d(ZStack({Rectangle().fill(Color::black()).frame(40, 40), Rectangle().fill(Color::black()).frame(20, 20)}).opacity(0.5), {40, 40});
    // The small square covers 10 to 30 both ways, so (20, 20) lies under both and (2, 2) under the
    // large one only. Fading each square by itself would give 1 - 0.5 × 0.5 = 0.75 in the middle.
    EXPECT_NEAR(d.pixel({20, 20}).a, 0.5, 0.01);
    EXPECT_NEAR(d.pixel({2, 2}).a, 0.5, 0.01);
    EXPECT_DOUBLE_EQ(d.root().find([](const Node& n) { return n.kind() == NodeKind::shape; }).opacity(), 0.5);
}

} // namespace color_test
