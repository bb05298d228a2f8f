// The example at the top of UI.h, kept compiling and true.

#include "platform/ui/UI.h"
#include "platform/ui/ViewDriver.h"

#include <gtest/gtest.h>

namespace api_test {

using namespace orvane::platform::ui;

namespace {
const Color fixedMoss = Color::hex("#AEBF92");
const Color fixedCream = Color::hex("#F5EAD8");

// A view in its plainest form, a struct with a const body(), which ViewDriver takes by value like
// any built-in view.
struct RoundMarkers {
    int rounds;
    int done;
    View body() const {
        std::vector<View> marks;
        // The lower limit of 1 keeps a mark in the row when rounds is 0 or negative. With {4, 1}
        // only i = 1 passes i <= done and is moss; the other three are faded cream.
        for (int i = 1; i <= std::max(1, rounds); ++i)
            marks.push_back(Capsule().fill(i <= done ? fixedMoss : fixedCream.opacity(0.2)).frame(34, 6));
        return HStack(8, ViewList(marks)).accessibilityElement().accessibilityLabel("Round 2 of 4");
    }
};
} // namespace

TEST(ViewApi, TheGuideExampleBuilds) {
    ViewDriver d(RoundMarkers{4, 1}, {300, 40});
    auto row = d.label("Round 2 of 4");
    // Four marks of 34 and three gaps of 8 make 160, so the row takes its own size and not the 300
    // × 40 it is offered.
    EXPECT_EQ(row.frame().size(), (Size{4 * 34 + 3 * 8, 6}));
    EXPECT_EQ(row.accessibility().children, AccessibilityChildren::ignore);
    auto marks = row.findAll([](const Node& n) { return n.kind() == NodeKind::shape; });
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].fill(), fixedMoss.resolve(ColorScheme::light));
    EXPECT_EQ(marks[1].fill(), fixedCream.opacity(0.2).resolve(ColorScheme::light));
    ViewDriver none(RoundMarkers{0, 0}, {300, 40});
    EXPECT_EQ(none.label("Round 2 of 4").findAll([](const Node& n) { return n.kind() == NodeKind::shape; }).size(), 1u);
}

} // namespace api_test
