#include "platform/ui/Layout.h"
#include "platform/ui/Shape.h"
#include "platform/ui/ViewDriver.h"
#include "ui/design/EvenColumnsLayout.h"

#include <gtest/gtest.h>

namespace even_columns_test {

using namespace orvane;
using namespace orvane::platform::ui;

namespace {

// Tiles as wide as they ideally want, filling whatever column they are given.
View tile(int index, double idealWidth) {
    return Rectangle()
        .fill(Color::black())
        .frame({.minWidth = 0, .idealWidth = idealWidth, .maxWidth = infinity, .minHeight = 40, .maxHeight = 40})
        .accessibilityIdentifier("tile" + std::to_string(index));
}

} // namespace

// All in one row while each fits its share of the width; else as few rows as keep each whole,
// filled evenly (two and two rather than three and one). Tiles whose text may shrink count their
// text at that scale, their padding whole.
TEST(EvenColumnsLayout, OneRowWhileEachFitsElseFewRowsFilledEvenly) {
    struct Case {
        const char* name;
        std::vector<double> ideals;
        double width, inset, scale;
        std::vector<Rect> frames;
    };
    const Case cases[] = {
        {"room for all", {100, 120, 140}, 470, 0, 1, {{0, 0, 150, 40}, {160, 0, 150, 40}, {320, 0, 150, 40}}},
        {"the widest wants more than a third", {100, 120, 140}, 420, 0, 1, {{0, 0, 205, 40}, {215, 0, 205, 40}, {0, 50, 205, 40}}},
        {"its text may shrink that far", {100, 120, 140}, 420, 28, 0.85, {{0, 0, 133.33, 40}, {143.33, 0, 133.33, 40}, {286.67, 0, 133.33, 40}}},
        {"four in two rows of two", {110, 110, 110, 118}, 450, 0, 1, {{0, 0, 220, 40}, {230, 0, 220, 40}, {0, 50, 220, 40}, {230, 50, 220, 40}}},
        {"one to a row", {100, 300}, 250, 0, 1, {{0, 0, 250, 40}, {0, 50, 250, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<View> tiles;
        for (std::size_t i = 0; i < c.ideals.size(); ++i) tiles.push_back(tile(int(i), c.ideals[i]));
        ViewDriver d(CustomLayout(std::make_shared<EvenColumnsLayout>(10, 10, c.inset, c.scale), ViewList(std::move(tiles)))
                         .frame({.width = c.width, .alignment = Alignment::topLeading()})
                         .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()}),
                     {c.width, 400});
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const Rect f = d.identifier("tile" + std::to_string(i)).frame();
            EXPECT_NEAR(f.x, c.frames[i].x, 0.01) << i;
            EXPECT_NEAR(f.y, c.frames[i].y, 0.01) << i;
            EXPECT_NEAR(f.width, c.frames[i].width, 0.01) << i;
            EXPECT_NEAR(f.height, c.frames[i].height, 0.01) << i;
        }
    }
}

} // namespace even_columns_test
