// The flow of task-list chips: rows broken at the offered width, chips at their ideal size,
// centred on their row.

#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "ui/tasks/FlowChips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

using namespace platform::ui;

View chip(const std::string& id, double width, double height = 20) {
    return Rectangle().fill(Color::black()).frame(width, height).accessibilityIdentifier(id);
}

// The flow offered `width` (none: left open), in the top-leading corner of a large window.
View offered(std::optional<double> width, ViewList chips, double spacing = 8) {
    View flow = FlowChips(spacing)(std::move(chips)).accessibilityIdentifier("flow");
    flow = width ? flow.frame({.width = *width}) : flow.fixedSize();
    return VStack({flow, Spacer()}).frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()});
}

TEST(FlowChips, BreaksARowOnlyWhenTheNextChipWouldPassTheWidth) {
    // 100 + 8 + 100 + 8 + 100 = 316: a chip that fits exactly stays on its row.
    ViewDriver exact(offered(316, {chip("a", 100), chip("b", 100), chip("c", 100)}), {600, 300});
    EXPECT_EQ(exact.identifier("c").frame(), (Rect{216, 0, 100, 20}));
    EXPECT_EQ(exact.identifier("flow").frame().height, 20);

    ViewDriver narrower(offered(308, {chip("a", 100), chip("b", 100, 24), chip("c", 100, 30)}), {600, 300});
    EXPECT_EQ(narrower.identifier("b").frame(), (Rect{108, 0, 100, 24}));
    EXPECT_EQ(narrower.identifier("c").frame(), (Rect{0, 32, 100, 30}));
    // Both rows' heights and one spacing; the flow claims the width it was offered.
    EXPECT_EQ(narrower.identifier("flow").frame(), (Rect{0, 0, 308, 24 + 8 + 30}));
}

TEST(FlowChips, CentresChipsOnTheirRowAndLetsAWideChipOverflowAlone) {
    ViewDriver mixed(offered(400, {chip("short", 50, 20), chip("tall", 50, 28)}), {600, 300});
    EXPECT_EQ(mixed.identifier("short").frame().y, 4);
    EXPECT_EQ(mixed.identifier("tall").frame().y, 0);

    ViewDriver wide(offered(150, {chip("small", 40), chip("wide", 200), chip("after", 40)}), {600, 300});
    EXPECT_EQ(wide.identifier("small").frame(), (Rect{0, 0, 40, 20}));
    EXPECT_EQ(wide.identifier("wide").frame(), (Rect{0, 28, 200, 20}));
    EXPECT_EQ(wide.identifier("after").frame(), (Rect{0, 56, 40, 20}));
}

TEST(FlowChips, AnOpenWidthKeepsOneRowAndNoChipsTakeNoHeight) {
    ViewDriver open(offered(std::nullopt, {chip("a", 100), chip("b", 60), chip("c", 100)}, 6), {400, 300});
    EXPECT_EQ(open.identifier("flow").frame(), (Rect{0, 0, 272, 20}));
    EXPECT_EQ(open.identifier("c").frame().y, 0);

    ViewDriver none(offered(300, {}), {600, 300});
    EXPECT_EQ(none.identifier("flow").frame().size(), (Size{300, 0}));
    ViewDriver noneOpen(offered(std::nullopt, {}), {600, 300});
    EXPECT_EQ(noneOpen.identifier("flow").frame().size(), (Size{0, 0}));
}

} // namespace
} // namespace orvane
