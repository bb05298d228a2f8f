/*
 * Checks the sidebar's navigation row and its brand header as they are drawn: colours, weights,
 * sizes, hover, clicks and what accessibility reports. Each row test puts one row at the top of a
 * small fixed area and leaves empty space below it, so the pointer can leave the row without
 * leaving the window. Helpers then read the title's ink and the row's background from the drawn
 * tree. Colours are compared as text, with an opacity after "@" where it is not full.
 */
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "ui/dashboard/DashboardBrandHeader.h"
#include "ui/dashboard/DashboardSidebarNavigationRow.h"
#include "ui/design/DesignTestSupport.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace platform::ui;
using test::describe;
using test::largestShapeUnder;

// One row together with a click counter. The counter is shared with the action inside the view, so
// it can be read after the view has been handed to a driver.
struct Row {
    std::shared_ptr<int> clicks = std::make_shared<int>(0);
    View view(bool selected, std::string title = "Progress") const {
        auto c = clicks;
        return VStack({DashboardSidebarNavigationRow{std::move(title), "chart.bar", selected, [c] { ++*c; }}, Spacer()}).frame(208, 120, Alignment::top());
    }
};

// The row's rounded background (the button's focus ring is a stroke).
Inspected background(ViewDriver& d) {
    // Takes the first shape that has a fill, skipping shapes that are only stroked. If there is
    // none, an empty result comes back.
    for (auto& shape : test::shapesUnder(d.root()))
        if (shape.fill()) return shape;
    return {};
}

// Title ink and background fill of the row, as drawn.
std::pair<std::string, std::string> colours(ViewDriver& d, std::string_view title) {
    return {describe(*d.text(title).fill()), describe(*background(d).fill())};
}

TEST(DashboardSidebarRow, SelectionHoverAndRestInBothAppearances) {
    struct Case {
        ColorScheme scheme;
        bool selected;
        bool hovered;
        std::pair<std::string, std::string> drawn;
    };
    const Case cases[] = {
        {ColorScheme::light, true, false, {"#3D472B", "#E1EECC"}},
        {ColorScheme::dark, true, false, {"#F5EAD8", "#2B3826"}},
        {ColorScheme::light, true, true, {"#3D472B", "#E1EECC"}},   // selection wins over hover
        {ColorScheme::light, false, true, {"#55503F", "#201E1D@0.05"}},
        {ColorScheme::dark, false, true, {"#F5EAD8@0.62", "#F5EAD8@0.05"}},
        {ColorScheme::light, false, false, {"#55503F", "#000000@0.00"}},
    };
    for (const auto& c : cases) {
        Row row;
        ViewDriver d(row.view(c.selected), {208, 120});
        d.setColorScheme(c.scheme);
        // The row is 38 points high, so y = 19 is its middle.
        if (c.hovered) d.hover({150, 19});
        EXPECT_EQ(colours(d, "Progress"), c.drawn) << c.selected << c.hovered << static_cast<int>(c.scheme);
        EXPECT_EQ(d.text("Progress").font().face, c.selected ? "Figtree-SemiBold" : "Figtree-Medium");
        EXPECT_EQ(d.accessibilityElement("Progress").has(AccessibilityTrait::selected), c.selected);
    }
}

TEST(DashboardSidebarRow, LeavingClearsTheHoverAndAClickAnywhereRunsTheActionOnce) {
    Row row;
    ViewDriver d(row.view(false), {208, 120});
    d.setColorScheme(ColorScheme::light);
    d.hover({150, 19});
    EXPECT_EQ(colours(d, "Progress").second, "#201E1D@0.05");
    // Still inside the window but below the row. Leaving the window altogether is a separate way
    // to end the hover and is tried after this one.
    d.hover({150, 100});
    EXPECT_EQ(colours(d, "Progress").second, "#000000@0.00");
    d.hover({150, 19});
    d.leaveWindow();
    EXPECT_EQ(colours(d, "Progress").second, "#000000@0.00");

    // The empty space right of the title takes the click.
    EXPECT_TRUE(d.tap(Point{200, 19}));
    // Exactly one, as the hovering and leaving before the click must not run the action.
    EXPECT_EQ(*row.clicks, 1);
}

TEST(DashboardSidebarRow, StaysOneLine38PointsHigh) {
    Row row;
    ViewDriver d(row.view(true, "A section title far too long for the sidebar of the dashboard"), {208, 120});
    // The full title is still found by its text, although only part of it fits. The row has to cut
    // the title short instead of wrapping, which would make it higher than 38 points.
    auto title = d.text("A section title far too long for the sidebar of the dashboard");
    EXPECT_TRUE(title.isTruncated());
    EXPECT_LT(title.frame().height, 24);
    EXPECT_EQ(background(d).frame().height, 38);
    EXPECT_EQ(background(d).frame().width, 208);
    EXPECT_EQ(title.frame().minX(), 12 + 18 + 11);   // inset, symbol column, spacing
}

TEST(DashboardBrandHeader, ReadsAsOneLabelWithoutTheLogo) {
    ViewDriver d(DashboardBrandHeader{}, {232, 60});
    auto elements = d.accessibilityElements();
    // Asserted, because the lines below read the first element. The logo must not appear as an
    // image of its own, nor as a child of the label.
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].label, "ORVANE");
    EXPECT_FALSE(elements[0].has(AccessibilityTrait::image));
    EXPECT_TRUE(elements[0].children.empty());
    EXPECT_EQ(d.text("ORVANE").font().face, "Caprasimo-Regular");
    // The logo tile: 34 points on the selection fill, the artwork inside it.
    auto tile = largestShapeUnder(d.root());
    // The tile is picked as the largest shape in the header, so a larger shape added there would
    // be measured in its place.
    EXPECT_EQ(tile.frame().width, 34);
    EXPECT_EQ(tile.frame().height, 34);
    EXPECT_EQ(d.text("ORVANE").frame().minX() - tile.frame().maxX(), 10);
    // Drawn: the artwork covers the middle of the tile.
    EXPECT_NE(d.pixel({tile.frame().midX(), tile.frame().midY()}), d.pixel({tile.frame().minX() + 1.5, tile.frame().minY() + 6}));
}

} // namespace
} // namespace orvane
