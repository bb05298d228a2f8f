// The status line under the task settings: a spinner while busy, then the last error sentence.

#include "tasks/TaskSyncFixture.h"

#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "ui/tasks/TaskSyncStatusView.h"

namespace orvane::testing {
namespace {

using namespace platform::ui;

// Checks that the status view takes up room only while it has something to say. column() sets it
// between two markers, whose distance shows how much height it adds, and the tests set the busy
// flag and the error on the coordinator directly. open() has to run before column(), which takes a
// raw pointer to the coordinator.
struct TaskSyncStatusViewTest : TaskSyncFixture {
    View column() {
        return VStack(HorizontalAlignment::leading, 10, {
                                                            Rectangle().frame(10, 10).accessibilityIdentifier("above"),
                                                            TaskSyncStatusView{sync.get()},
                                                            Rectangle().frame(10, 10).accessibilityIdentifier("below"),
                                                        })
            .frame({.width = 220, .alignment = Alignment::topLeading()});
    }
    std::vector<Inspected> spinners(ViewDriver& d) {
        return d.findAll([](const Node& n) { return std::string(n.kindName()) == "ProgressView"; });
    }
};

TEST_F(TaskSyncStatusViewTest, IdleWithoutAnErrorIsNothingAtAll) {
    open(connectedState({"inbox"}, {}));
    ViewDriver d(column(), {220, 200});
    // One marker's height of 10 plus a single spacing of 10. An empty child that still counted in
    // the stack would bring a second spacing and make it 30.
    EXPECT_EQ(d.identifier("below").frame().y - d.identifier("above").frame().y, 20);
    EXPECT_TRUE(spinners(d).empty());
}

TEST_F(TaskSyncStatusViewTest, TheSpinnerComesFirstThenTheWholeMessage) {
    open(connectedState({"inbox"}, {}));
    ViewDriver d(column(), {220, 400});
    const std::string message = "Reminders could not be updated. Check that the task lists are reachable, then try again "
                                "from the settings page.";
    sync->isBusy.set(true);
    sync->errorMessage.set(message);
    ASSERT_EQ(spinners(d).size(), 1u);
    auto text = d.text(message);
    EXPECT_LT(spinners(d)[0].frame().maxY(), text.frame().y);
    EXPECT_FALSE(text.isTruncated());
    // More than 3 × 11 = 33 high at a width of 220, so the sentence wraps and is not cut to one
    // line.
    EXPECT_GT(text.frame().height, 3 * text.font().size);   // wrapped over several lines
    EXPECT_EQ(text.font().face, "Figtree-Regular");
    EXPECT_EQ(text.font().size, 11);

    sync->isBusy.set(false);
    EXPECT_TRUE(spinners(d).empty());
    sync->errorMessage.set(std::nullopt);
    // With both cleared the view is gone again, spacing included.
    EXPECT_EQ(d.identifier("below").frame().y - d.identifier("above").frame().y, 20);
}

} // namespace
} // namespace orvane::testing
