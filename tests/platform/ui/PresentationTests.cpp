/*
 * Drives small sample views through a ViewDriver and checks how alerts, confirmation dialogs,
 * popovers, sheets and tooltips open, take input and close. Except for tooltips, a sample keeps a
 * flag in its state and hands the flag's binding to the presentation: a tap sets it, the
 * presentation shows up in d.presentations(), and closing clears it. Results leave the views as
 * text the driver can look up, or through shared pointers the test also holds. Tooltips have no
 * flag; they depend on pointer position and on time moved forward by hand.
 */
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewDriver.h"

#include <gtest/gtest.h>

namespace presentation_test {

using namespace orvane::platform::ui;
namespace platform = orvane::platform;
namespace keys = orvane::platform::display::keys;

namespace {

// A view with a button that raises an alert (or dialog) over a flag it keeps in state.
struct Confirming {
    // Shared with the test, so titles appended by button actions deep in the view can be read
    // outside it.
    std::shared_ptr<std::vector<std::string>> log;
    std::vector<AlertButton> buttons;
    bool dialog = false;
    View body(Context& c) const {
        auto asking = c.state<bool>(false);
        // The actions capture this local pointer rather than the view, so they do not depend on
        // this Confirming object staying alive.
        auto l = log;
        std::vector<AlertButton> withLog;
        // Takes each button by value because body is const. The action a test passed in is
        // replaced, which is why the cases can give {} and still see presses in the log.
        for (auto b : buttons) {
            auto title = b.title;
            b.action = [l, title] { l->push_back(title); };
            withLog.push_back(b);
        }
        View content = VStack({Button("End session…", [asking] { asking.set(true); }), Text(*asking ? "asking" : "idle")}).frame(400, 300);
        const char* message = "Completed rounds are kept.";
        return dialog ? content.confirmationDialog("End this timer preset?", asking.binding(), withLog, message)
                      : content.alert("End this timer preset?", asking.binding(), withLog, message);
    }
};

} // namespace

TEST(Alerts, ButtonsDismissThenActAndEscapeCancels) {
    auto log = std::make_shared<std::vector<std::string>>();
    ViewDriver d(Confirming{log, {AlertButton::destructive("End Preset", {}), AlertButton::cancel("Keep Running")}}, {400, 300});
    d.tap(d.label("End session…"));
    ASSERT_EQ(d.presentations().size(), 1u);
    EXPECT_EQ(d.presentations()[0]->kind(), PresentationKind::alert);
    EXPECT_TRUE(d.text("Completed rounds are kept."));
    // Modal: the window's own buttons take no clicks while it is open.
    d.tap(d.label("End session…"));
    EXPECT_TRUE(log->empty());
    d.tap(d.label("End Preset"));
    EXPECT_EQ(*log, (std::vector<std::string>{"End Preset"}));
    EXPECT_TRUE(d.presentations().empty());
    EXPECT_TRUE(d.text("idle"));  // the binding was cleared

    d.tap(d.label("End session…"));
    d.key(keys::escape);  // the cancel button
    // The log is not emptied between the two rounds, so the first title is still expected ahead of
    // the second.
    EXPECT_EQ(*log, (std::vector<std::string>{"End Preset", "Keep Running"}));
    EXPECT_TRUE(d.text("idle"));
}

// The label of the control the graph focuses (read from the wrappers around it).
std::string focusedLabel(ViewGraph& graph) {
    for (Node* n = graph.focusedNode(); n; n = n->parent())
        if (n->accessibility.label) return *n->accessibility.label;
    // Tells a focused control without a label on it or its ancestors ("?") from no focus at all
    // ("none").
    return graph.focusedNode() ? "?" : "none";
}

TEST(Alerts, OpenWithTheFocusOnTheButtonReturnPressesTheSafeOneWhenTheOtherDestroys) {
    struct Case {
        std::vector<AlertButton> buttons;
        const char* focused;  // and pressed by Return
    };
    // A plain button wins even when a destructive one comes before it, as "Keep" does after
    // "Discard". With just a destructive and a cancel button, the cancel button is chosen.
    const Case cases[] = {
        {{AlertButton{"Save"}, AlertButton::cancel()}, "Save"},
        {{AlertButton::destructive("End Preset", {}), AlertButton::cancel("Keep Running")}, "Keep Running"},
        {{AlertButton::destructive("Discard", {}), AlertButton{"Keep"}, AlertButton::cancel()}, "Keep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focused);
        auto log = std::make_shared<std::vector<std::string>>();
        ViewDriver d(Confirming{log, c.buttons}, {400, 300});
        d.tap(d.label("End session…"));
        ASSERT_EQ(d.presentations().size(), 1u);
        d.update();
        // The presentation has a graph of its own, so focus is looked up there and not in the
        // window's graph.
        EXPECT_EQ(focusedLabel(d.presentations()[0]->graph()), c.focused);
        // Both must be the same node, or the button shown as focused could differ from the one
        // Return presses.
        EXPECT_EQ(d.presentations()[0]->graph().defaultControl(), d.presentations()[0]->graph().focusedNode());
        d.key(keys::returnKey);
        EXPECT_EQ(*log, std::vector<std::string>{c.focused});
        EXPECT_TRUE(d.presentations().empty());
    }
}

TEST(Alerts, WithoutButtonsAnOKDismissesAndReturnPressesIt) {
    auto log = std::make_shared<std::vector<std::string>>();
    // With no buttons given, OK comes from the alert itself and has no logging action, so the
    // checks read the flag's text instead of the log.
    ViewDriver d(Confirming{log, {}}, {400, 300});
    d.tap(d.label("End session…"));
    EXPECT_TRUE(d.label("OK"));
    d.key(keys::returnKey);
    EXPECT_TRUE(d.presentations().empty());
    EXPECT_TRUE(d.text("idle"));
    // Escape without a cancel button dismisses too.
    d.tap(d.label("End session…"));
    d.key(keys::escape);
    EXPECT_TRUE(d.presentations().empty());
}

TEST(Alerts, ConfirmationDialogsAddACancelButton) {
    auto log = std::make_shared<std::vector<std::string>>();
    // The trailing true selects the dialog branch. Cancel is not in the list passed in, so
    // pressing it must leave the log empty.
    ViewDriver d(Confirming{log, {AlertButton::destructive("Discard", {})}, true}, {400, 300});
    d.tap(d.label("End session…"));
    d.tap(d.label("Cancel"));
    EXPECT_TRUE(d.presentations().empty());
    EXPECT_TRUE(log->empty());
}

TEST(Popovers, OpenOnTheirEdgeFlipWhenThereIsNoRoomAndCloseOnAnOutsideClick) {
    struct Sample {
        Alignment where;
        View body(Context& c) const {
            auto open = c.state<bool>(false);
            View anchor = Button("Pick tree", [open] { open.set(true); })
                              .popover(open.binding(), [] { return Text("Oak").padding(20); });
            // The frame fills the window and the alignment pushes the anchor against one edge,
            // which decides whether there is room below it.
            return VStack({anchor, Text(*open ? "open" : "closed")}).frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = where});
        }
    };
    ViewDriver top(Sample{Alignment::top()}, {400, 300});
    top.tap(top.label("Pick tree"));
    ASSERT_EQ(top.presentations().size(), 1u);
    Rect anchor = top.label("Pick tree").frame();
    EXPECT_EQ(top.presentations()[0]->openedEdge(), Edges::bottom);
    EXPECT_GE(top.presentations()[0]->frame().y, anchor.maxY());
    // This point is 10 points from the right and bottom edges of the 400 by 300 window, well away
    // from the anchor at the top centre.
    top.tap({390, 290});
    EXPECT_TRUE(top.presentations().empty());
    EXPECT_TRUE(top.text("closed"));

    // With the anchor at the bottom there is no room below, so the popover must open upwards and
    // end at or above the anchor's top.
    ViewDriver bottom(Sample{Alignment::bottom()}, {400, 300});
    bottom.tap(bottom.label("Pick tree"));
    ASSERT_EQ(bottom.presentations().size(), 1u);
    EXPECT_EQ(bottom.presentations()[0]->openedEdge(), Edges::top);
    EXPECT_LE(bottom.presentations()[0]->frame().maxY(), bottom.label("Pick tree").frame().y);
    bottom.key(keys::escape);
    EXPECT_TRUE(bottom.presentations().empty());
}

TEST(Sheets, HoldTheirOwnStateAndFocusAndReportEveryClose) {
    struct Sample {
        std::shared_ptr<int> closes;
        View body(Context& c) const {
            auto open = c.state<bool>(false);
            auto c2 = closes;
            return Button("New project", [open] { open.set(true); })
                .sheet(open.binding(), [open] {
                    struct Editor {
                        // The parent's flag, handed in so that Done can close the sheet from
                        // inside. The typed name, by contrast, is state of the editor itself.
                        State<bool> open;
                        View body(Context& c) const {
                            auto name = c.state<std::string>("");
                            auto o = open;
                            return VStack({TextField("Name", name.binding()).frame(200, 24), Text("typed " + *name),
                                           Button("Done", [o] { o.set(false); }).keyboardShortcut(KeyboardShortcut::defaultAction())})
                                .padding(20);
                        }
                    };
                    return View(Editor{open});
                }, [c2] { ++*c2; })
                .frame(400, 300);
        }
    };
    auto closes = std::make_shared<int>(0);
    ViewDriver d(Sample{closes}, {400, 300});
    d.tap(d.label("New project"));
    d.tap(d.label("Name"));
    d.type("Garden");
    EXPECT_TRUE(d.text("typed Garden"));
    d.key(keys::returnKey);  // the sheet's default button
    EXPECT_TRUE(d.presentations().empty());
    // Return closes by way of Done clearing the flag, and Escape further down closes without Done;
    // each must run the close callback exactly once.
    EXPECT_EQ(*closes, 1);
    d.tap(d.label("New project"));
    d.key(keys::escape);
    EXPECT_TRUE(d.presentations().empty());
    EXPECT_EQ(*closes, 2);
}

TEST(Tooltips, ShowAfterTheHoverDelayAndHideOnLeavingOrPressing) {
    // Declared before the driver, so it is destroyed after it.
    platform::ManualRunLoop loop;
    // The spacer pushes the 40 point squares to the ends of the 300 point row: x 0 to 40 has the
    // help, x 260 to 300 has none. Hence 20 and 280 as pointer positions.
    ViewDriver d(HStack({Rectangle().fill(Color::black()).frame(40, 40).help("Companion"), Spacer(), Rectangle().fill(Color::black()).frame(40, 40)})
                     .frame(300, 60),
                 {300, 60}, Environment{}.withRunLoop(loop));
    d.hover({20, 30});
    // Together the two steps bracket the delay: nothing after 0.9 seconds, the tooltip by 1.1.
    d.advance(0.9);
    EXPECT_TRUE(d.presentations().empty());
    d.advance(0.2);
    ASSERT_EQ(d.presentations().size(), 1u);
    EXPECT_EQ(d.presentations()[0]->kind(), PresentationKind::tooltip);
    EXPECT_TRUE(d.text("Companion"));
    d.tap({20, 30});  // a press hides it and it stays hidden while the pointer stays
    d.advance(2);
    EXPECT_TRUE(d.presentations().empty());
    // The pointer has to leave and return before the wait can start again after the press.
    d.hover({280, 30});
    d.hover({20, 30});
    d.advance(1.1);
    EXPECT_EQ(d.presentations().size(), 1u);
    // No time is advanced here: leaving must hide the tooltip at once.
    d.hover({280, 30});
    EXPECT_TRUE(d.presentations().empty());
}

// A window that appears under a resting pointer (or whose compositor reports a stale pointer)
// shows no help until the pointer moves over it; hover still lights what is under it.
TEST(Tooltips, WaitForThePointerToMoveAfterTheWindowAppearedUnderIt) {
    platform::ManualRunLoop loop;
    ViewDriver d(HStack({Rectangle().fill(Color::black()).frame(40, 40).help("Companion"), Spacer()}).frame(300, 60), {300, 60},
                 Environment{}.withRunLoop(loop));
    d.enterWindow({20, 30});
    // Far longer than the hover delay, so an empty list cannot be put down to too short a wait.
    d.advance(3);
    EXPECT_TRUE(d.presentations().empty());
    // One point of movement, still on the same square, is enough to start the wait.
    d.hover({21, 30});
    d.advance(1.1);
    ASSERT_EQ(d.presentations().size(), 1u);
    EXPECT_TRUE(d.text("Companion"));
}

} // namespace presentation_test
