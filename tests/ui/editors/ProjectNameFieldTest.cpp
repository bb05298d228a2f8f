/*
 * Runs the project name field inside a small host view and watches what it does to its two
 * bindings, the text and the focus flag. Caller holds the values and logs the writes that come
 * from the field; Host redraws when one of the values changes. A focus request is not met during
 * an update but on the next turn of the run loop, which the tests step by hand.
 */
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "support/UtcDate.h"
#include "ui/editors/ProjectNameField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace project_name_field_test {

using namespace orvane;
using namespace orvane::platform::ui;
namespace keys = orvane::platform::display::keys;

namespace {

// The field's caller: what it binds, and every write the field makes.
struct Caller {
    platform::Published<std::string> text{std::string("Deep Work")};
    platform::Published<bool> focused{false};
    platform::Published<bool> enabled{true};
    // Filled only by the setters of the bindings. A test that sets text or focused directly leaves
    // no entry, so the two sources can be told apart.
    std::vector<std::string> textWrites;
    std::vector<bool> focusWrites;
    int submits = 0;
};

struct Host {
    Caller* caller;
    View body(Context& context) const {
        context.observe(caller->text);
        context.observe(caller->focused);
        context.observe(caller->enabled);
        // The closures copy this pointer rather than capture the Host, so they do not depend on
        // how long that view value lives. The Caller must outlive the driver.
        Caller* c = caller;
        return VStack({
                   View(ProjectNameField{Binding<std::string>([c] { return c->text.get(); },
                                                              [c](std::string v) {
                                                                  c->textWrites.push_back(v);
                                                                  c->text.set(v);
                                                              }),
                                         Binding<bool>([c] { return c->focused.get(); },
                                                       [c](bool v) {
                                                           c->focusWrites.push_back(v);
                                                           c->focused.set(v);
                                                       }),
                                         c->enabled.get(), [c] { ++c->submits; }})
                       .frame(200, 18),
                   Button("Elsewhere", [] {}),
               })
            .padding(10);
    }
};

struct ProjectNameFieldTest : ::testing::Test {
    platform::ManualRunLoop loop{orvane::testing::utc(2026, 3, 2, 10, 0, 0)};
    Caller caller;
    // Declared last because it uses both loop and caller; members are destroyed in reverse order,
    // so the driver goes first.
    ViewDriver d{Host{&caller}, {300, 120}, Environment{}.withRunLoop(loop)};

    // The field holds the keyboard focus.
    bool editing() {
        Node* f = d.graph().focusedNode();
        return f && std::string_view(f->kindName()) == "TextField";
    }
    // Advancing by 0 runs the work that is due without moving the clock; the update then shows its
    // effect.
    void nextTurn() {
        loop.advance(0);
        d.update();
    }
};

} // namespace

TEST_F(ProjectNameFieldTest, EveryKeystrokeWritesTheTextAndFocusFollowsEditing) {
    EXPECT_EQ(d.accessibilityElement("Project name").value, "Deep Work");
    d.tap(d.label("Project name"));
    EXPECT_TRUE(editing());
    EXPECT_EQ(caller.focusWrites, std::vector<bool>{true});
    d.key('a', command);
    d.type("Plan");
    d.key(keys::backSpace);
    // The first key replaces the selected "Deep Work", so the writes start at "P". Selecting the
    // text writes nothing, and the backspace adds the second "Pla".
    EXPECT_EQ(caller.textWrites, (std::vector<std::string>{"P", "Pl", "Pla", "Plan", "Pla"}));
    EXPECT_TRUE(caller.focused.get());
    d.key(keys::returnKey);
    EXPECT_EQ(caller.submits, 1);
    // Leaving the field ends editing.
    d.tab();
    EXPECT_FALSE(editing());
    EXPECT_EQ(caller.focusWrites, (std::vector<bool>{true, false}));
}

TEST_F(ProjectNameFieldTest, AFocusRequestTakesTheFocusOnTheNextTurnWithTheNameSelected) {
    caller.focused.set(true);
    d.update();
    // An update alone does not move the focus; the request waits for the loop.
    EXPECT_FALSE(editing());
    nextTurn();
    EXPECT_TRUE(editing());
    // The whole name is selected: typing replaces it.
    d.type("X");
    EXPECT_EQ(caller.text.get(), "X");
    // Clearing the flag from outside keeps the focus.
    caller.focused.set(false);
    nextTurn();
    EXPECT_TRUE(editing());
}

TEST_F(ProjectNameFieldTest, ARequestWhileDisabledWaitsForTheFieldToBeEnabled) {
    caller.enabled.set(false);
    caller.focused.set(true);
    nextTurn();
    EXPECT_FALSE(editing());
    // The field leaves the flag set while it is disabled, and that is what keeps the request
    // alive.
    EXPECT_TRUE(caller.focused.get());
    caller.enabled.set(true);
    nextTurn();
    EXPECT_TRUE(editing());
}

TEST_F(ProjectNameFieldTest, TextSetFromOutsideReplacesWhatIsShown) {
    caller.text.set("Reports");
    d.update();
    EXPECT_EQ(d.accessibilityElement("Project name").value, "Reports");
    // An empty field shows the placeholder.
    caller.text.set("");
    d.update();
    EXPECT_EQ(d.accessibilityElement("Project name").value, "");
    // A change from outside is shown but not written back through the binding, which would
    // otherwise echo each update to the caller.
    EXPECT_TRUE(caller.textWrites.empty());
}

} // namespace project_name_field_test
