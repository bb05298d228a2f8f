/*
 * Checks how a tree of views becomes the elements that assistive technology reads, and how actions
 * sent to those elements come back to the views. Each test builds its views, gives them to a
 * ViewDriver with a size, and asks the driver for the resulting elements, which may hold children
 * of their own. Later tests also adjust, activate or tab through the driver, then look at counters
 * shared with the view's closures or at the graph's focused node.
 */
#include "platform/ui/AccessibilityTree.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"

#include <gtest/gtest.h>

namespace accessibility_test {

using namespace orvane::platform::ui;

namespace {
// Takes the given level only and does not go down into children, so a nested element shows up in a
// comparison only when its parent's children are passed in.
std::vector<std::string> labels(const std::vector<AccessibilityElement>& elements) {
    std::vector<std::string> out;
    for (auto& e : elements) out.push_back(e.label);
    return out;
}
} // namespace

TEST(AccessibilityTree, ReadsLabelsValuesHintsIdentifiersAndTraits) {
    View page = VStack({
        Text("Timer").accessibilityAddTraits(AccessibilityTrait::header),
        Button("Start", [] {}).accessibilityHint("Starts a focus session").accessibilityIdentifier("timer.start"),
        Capsule().fill(Color::black()).frame(30, 6).accessibilityLabel("Round 2 of 4").accessibilityValue("half done"),
        Image::symbol("leaf.fill").accessibilityHidden(),
        Rectangle().fill(Color::black()).frame(10, 10).hidden().accessibilityLabel("invisible"),
        Text("Week").accessibilityAddTraits(AccessibilityTrait::selected).padding(4),
    });
    ViewDriver d(page, {300, 200});
    // Six children give four elements: the hidden symbol and the hidden rectangle drop out, the
    // rectangle even though it has a label. "Week", the sixth child, is therefore elements[3].
    auto elements = d.accessibilityElements();
    // A stack that says nothing of itself leaves its children to stand on their own.
    EXPECT_EQ(labels(elements), (std::vector<std::string>{"Timer", "Start", "Round 2 of 4", "Week"}));
    EXPECT_TRUE(elements[0].has(AccessibilityTrait::header));
    EXPECT_TRUE(elements[1].has(AccessibilityTrait::button));
    EXPECT_EQ(elements[1].hint, "Starts a focus session");
    EXPECT_EQ(elements[1].identifier, "timer.start");
    EXPECT_EQ(elements[2].value, "half done");
    EXPECT_TRUE(elements[3].has(AccessibilityTrait::selected));
    EXPECT_EQ(elements[1].frame, d.label("Start").frame());
}

TEST(AccessibilityTree, CombinedContainedAndIgnoredChildren) {
    // No label is set here, so the merged element takes its label from its texts, joined in order
    // with a comma: "25, min".
    View minutes = HStack({Text("25"), Text("min")}).accessibilityElement(AccessibilityChildren::combine);
    View controls = HStack({Button("Pause", [] {}), Button("End", [] {})}).accessibilityElement(AccessibilityChildren::contain).accessibilityLabel("Controls");
    // With no argument, the capsules' own labels "one" and "two" appear neither in the label nor
    // as children; only the label set on the stack is read.
    View markers = HStack({Capsule().frame(20, 4).accessibilityLabel("one"), Capsule().frame(20, 4).accessibilityLabel("two")})
                       .accessibilityElement()
                       .accessibilityLabel("Round 1 of 2");
    ViewDriver d(VStack({minutes, controls, markers}), {300, 200});
    auto elements = d.accessibilityElements();
    EXPECT_EQ(labels(elements), (std::vector<std::string>{"25, min", "Controls", "Round 1 of 2"}));
    EXPECT_TRUE(elements[0].children.empty());
    EXPECT_EQ(labels(elements[1].children), (std::vector<std::string>{"Pause", "End"}));
    EXPECT_TRUE(elements[2].children.empty());
}

TEST(AccessibilityTree, AdjustableAndDefaultActions) {
    // The closures hold their own shared pointers to these integers, so the test sees what the
    // actions change.
    auto minutes = std::make_shared<int>(25);
    auto presses = std::make_shared<int>(0);
    View dial = Circle()
                    .frame(60, 60)
                    .accessibilityLabel("Focus length")
                    .accessibilityAdjustableAction([minutes](AccessibilityAdjustment a) { *minutes += a == AccessibilityAdjustment::increment ? 5 : -5; })
                    .accessibilityAction([presses] { ++*presses; });
    ViewDriver d(dial, {100, 100});
    auto e = d.accessibilityElement("Focus length");
    EXPECT_TRUE(e.has(AccessibilityTrait::adjustable));
    d.accessibilityAdjust(e, AccessibilityAdjustment::increment);
    d.accessibilityAdjust(e, AccessibilityAdjustment::increment);
    d.accessibilityAdjust(e, AccessibilityAdjustment::decrement);
    // Two steps up and one down: 25 + 5 + 5 - 5 = 30.
    EXPECT_EQ(*minutes, 30);
    EXPECT_TRUE(d.accessibilityActivate(e));
    EXPECT_EQ(*presses, 1);
    // A text without an action has nothing to activate, and the driver reports that by returning
    // false.
    ViewDriver plain(Text("Just text"), {100, 40});
    EXPECT_FALSE(plain.accessibilityActivate(plain.accessibilityElement("Just text")));
}

} // namespace accessibility_test

namespace accessibility_test {

// A state and its Change button merged into one element: the button's Tab stop reads as the
// whole, so the keyboard never lands on an element no one can hear.
TEST(AccessibilityTree, AMergedElementWithOneControlIsThatControl) {
    View chip = HStack({Text("Visible on your main display"), Button("Change", [] {})}).accessibilityElement(AccessibilityChildren::combine);
    ViewDriver d(VStack({chip, HStack({Button("A", [] {}), Button("B", [] {})}).accessibilityElement(AccessibilityChildren::combine)}),
                 {400, 200});
    auto elements = d.accessibilityElements();
    // The checks below index both elements, so any other count ends the test here.
    ASSERT_EQ(elements.size(), 2u);
    d.tab();
    // The merged element's content is the very node that the first Tab focuses, not the stack
    // around it.
    EXPECT_EQ(elements[0].content, d.graph().focusedNode());
    EXPECT_EQ(elements[0].label, "Visible on your main display, Change");
    // With two controls inside there is no one control to stand for it.
    EXPECT_FALSE(isAccessibilityControl(*elements[1].content));
}

} // namespace accessibility_test
