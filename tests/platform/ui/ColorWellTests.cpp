/*
 * Checks the conversion between RGB and HSB, then works a colour well's chooser and a disclosure
 * group as a user would, by pointer and through accessibility. The chooser writes to the bound
 * RGBA, and the tests read that value after each gesture. The gestures in the chooser test build
 * on one another, since each starts from the hue, saturation and brightness left by the one
 * before.
 */
#include "platform/ui/ColorWell.h"
#include "platform/ui/DisclosureGroup.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace color_well_test {

using namespace orvane::platform::ui;

namespace {

// Compares each component by itself. A NaN in either colour makes it false, because a comparison
// with NaN doesn't hold.
bool near(const RGBA& a, const RGBA& b, double tolerance = 1e-9) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

// Both closures hold the same pointer, so the test sees what a control writes, and the value lives
// as long as the binding.
template <class T> Binding<T> bound(std::shared_ptr<T> value) {
    return Binding<T>([value] { return *value; }, [value](T v) { *value = v; });
}

} // namespace

TEST(HSB, ConvertsBothWays) {
    struct Case {
        RGBA rgb;
        HSB hsb;
    };
    // All three numbers run from 0 to 1, with hue as a fraction of a full turn. For {0.2, 0.4,
    // 0.8} the largest is 0.8 and the spread 0.6: saturation is 0.6 / 0.8 = 0.75 and hue (4 + (0.2
    // - 0.4) / 0.6) / 6 = 11/18. Grey and black have no hue of their own and get 0.
    const Case cases[] = {
        {{1, 0, 0, 1}, {0, 1, 1}},
        {{0, 1, 0, 1}, {1 / 3.0, 1, 1}},
        {{0, 0, 1, 1}, {2 / 3.0, 1, 1}},
        {{1, 0, 1, 1}, {5 / 6.0, 1, 1}},
        {{0.5, 0.5, 0.5, 1}, {0, 0, 0.5}},
        {{0, 0, 0, 1}, {0, 0, 0}},
        {{0.2, 0.4, 0.8, 1}, {11 / 18.0, 0.75, 0.8}},
    };
    for (const Case& c : cases) {
        HSB h = HSB::fromRGB(c.rgb);
        EXPECT_NEAR(h.hue, c.hsb.hue, 1e-9);
        EXPECT_NEAR(h.saturation, c.hsb.saturation, 1e-9);
        EXPECT_NEAR(h.brightness, c.hsb.brightness, 1e-9);
        EXPECT_TRUE(near(c.hsb.rgb(), c.rgb));
    }
    // Out-of-range and non-finite components are brought inside before converting.
    HSB odd = HSB::fromRGB({-0.2, std::numeric_limits<double>::quiet_NaN(), 1.3, 1});
    // -0.2 and NaN become 0 and 1.3 becomes 1, which leaves pure blue.
    EXPECT_TRUE(near(odd.rgb(), {0, 0, 1, 1}));
    // A hue of 1 is a full turn and lands on red again, like 0.
    EXPECT_TRUE(near(HSB{1, 1, 1}.rgb(), {1, 0, 0, 1}));
}

TEST(ColorWells, OpenAChooserWhoseSquareAndStripPickOpaqueColours) {
    auto colour = std::make_shared<RGBA>(RGBA{0.5, 0.5, 0.5, 1});
    ViewDriver d(ColorWell("Custom color", bound(colour)).labelsHidden().frame(36, 36).padding(20), {320, 320});
    EXPECT_TRUE(d.presentations().empty());
    d.tap(d.label("Custom color"));
    ASSERT_EQ(d.presentations().size(), 1u);
    EXPECT_EQ(d.presentations()[0]->kind(), PresentationKind::popover);

    // The square's trailing top corner is the hue at full saturation and brightness (grey reads
    // as hue 0: red).
    Rect square = d.label("Saturation and brightness").frame();
    d.drag({square.midX(), square.midY()}, {square.maxX(), square.minY()});
    EXPECT_TRUE(near(*colour, {1, 0, 0, 1}));
    // Half way along the strip is cyan; the square's spot is kept.
    Rect strip = d.label("Hue").frame();
    d.tap({strip.midX(), strip.midY()});
    // The corner left saturation and brightness at 1, so a hue of 0.5 gives full green and blue.
    EXPECT_TRUE(near(*colour, {0, 1, 1, 1}, 0.02));
    // Dragging to black and back keeps the chosen hue (the square's corners are rounded: start
    // inside them).
    double right = square.maxX() - 4;
    // The bound colour can't carry the hue through black: fromRGB would give 0, and the way back
    // would end in red. Cyan returns only if the chooser keeps its hue apart from the colour.
    d.drag({right, square.minY() + 4}, {square.maxX(), square.maxY()});
    EXPECT_TRUE(near(*colour, {0, 0, 0, 1}));
    d.drag({right, square.maxY() - 4}, {square.maxX(), square.minY()});
    EXPECT_TRUE(near(*colour, {0, 1, 1, 1}, 0.02));
    // Assistive technology steps the hue and the brightness.
    auto hue = d.accessibilityElement("Hue");
    EXPECT_TRUE(d.accessibilityAdjust(hue, AccessibilityAdjustment::increment));
    // One step is 10 degrees, 1/36 of a turn, from 180 to the 190 read out below.
    EXPECT_NEAR(HSB::fromRGB(*colour).hue, 0.5 + 1 / 36.0, 0.02);
    EXPECT_DOUBLE_EQ(colour->a, 1);
    // Each read and set in the numbers and words a screen reader says: degrees round the wheel,
    // a percentage of brightness.
    EXPECT_EQ(d.accessibilityElement("Hue").value, "190 degrees");
    EXPECT_EQ(d.accessibilityElement("Saturation and brightness").value, "100 percent");
    // Values are set in the unit that is read out: 120 degrees is a hue of 1/3, green, and 50 is
    // half the brightness, on a range that ends at 100.
    EXPECT_TRUE(d.accessibilitySetValue(d.accessibilityElement("Hue"), 120));
    EXPECT_TRUE(near(*colour, {0, 1, 0, 1}, 0.02));
    EXPECT_TRUE(d.accessibilitySetValue(d.accessibilityElement("Saturation and brightness"), 50));
    EXPECT_NEAR(HSB::fromRGB(*colour).brightness, 0.5, 0.01);
    EXPECT_EQ(d.accessibilityElement("Saturation and brightness").range->upper, 100);
    // Outside the popover a click closes it.
    d.tap({310, 310});
    EXPECT_TRUE(d.presentations().empty());
}

TEST(ColorWells, TheTitleLeadsUnlessLabelsAreHidden) {
    auto colour = std::make_shared<RGBA>(RGBA{0, 0, 1, 1});
    ViewDriver shown(ColorWell("Accent", bound(colour)), {300, 60});
    EXPECT_TRUE(shown.text("Accent"));
    ViewDriver hidden(ColorWell("Accent", bound(colour)).labelsHidden(), {300, 60});
    EXPECT_TRUE(hidden.texts("Accent").empty());
    // Hiding the label removes only the drawn text; the title still names the control for a screen
    // reader.
    EXPECT_EQ(hidden.accessibilityElement("Accent").label, "Accent");
}

TEST(DisclosureGroups, ShowTheirContentOnlyWhileExpanded) {
    struct Sample {
        View body(Context& context) const {
            // The open flag lives in the view's state, so a tap on the title, which writes through
            // the binding, builds the body again with the content in place.
            auto open = context.state<bool>(false);
            return VStack(HorizontalAlignment::leading, 0, {DisclosureGroup("Advanced", open.binding(), Text("Linked folder")), Text("below")});
        }
    };
    ViewDriver d(Sample{}, {300, 200});
    EXPECT_TRUE(d.texts("Linked folder").empty());
    EXPECT_EQ(d.accessibilityElement("Advanced").value, "collapsed");
    // Kept from the collapsed layout, to show that the content pushes the next view down and
    // doesn't cover it.
    double collapsedBelow = d.text("below").frame().minY();
    d.tap(d.label("Advanced"));
    EXPECT_TRUE(d.text("Linked folder"));
    EXPECT_EQ(d.accessibilityElement("Advanced").value, "expanded");
    EXPECT_GT(d.text("below").frame().minY(), collapsedBelow);
    EXPECT_GE(d.text("Linked folder").frame().minY(), d.text("Advanced").frame().maxY());
    // The accessibility action flips the same flag as the tap, so a second activation closes the
    // group.
    EXPECT_TRUE(d.accessibilityActivate(d.accessibilityElement("Advanced")));
    EXPECT_TRUE(d.texts("Linked folder").empty());
}

} // namespace color_well_test
