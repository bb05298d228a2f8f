/*
 * Drives a selectable text with pointer and keyboard and checks what ends up selected and what
 * reaches the clipboard. The first two tests put the sample view in a ViewDriver and, after each
 * step, read the selection from the SelectableTextNode in its tree. The last one sends raw events
 * through a HeadlessHost window, where content, showing and focus have to come before the events.
 */
#include "platform/display/Clipboard.h"
#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/nodes/SelectableTextNode.h"

#include <gtest/gtest.h>

namespace selectable_text_test {

using namespace orvane::platform;
using namespace orvane::platform::ui;
namespace keys = orvane::platform::display::keys;

namespace {

// A selectable intention above a button, and a plain text that cannot be selected.
struct Intention {
    // Shared, so a test can replace the string after the view is built; body() reads it anew on
    // each call.
    std::shared_ptr<std::string> text = std::make_shared<std::string>("Outline chapter two");
    View body() const {
        return VStack(HorizontalAlignment::leading, 10,
                      {Text(*text).font(Font::named("Figtree-Regular", 14)).textSelection(), Text("Not selectable"), Button("Other", [] {})})
            .padding(10)
            .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()});
    }
};

// Looks the node up afresh on each call, so a check after a rebuild reads the tree as it then
// stands.
const SelectableTextNode& selectable(ViewDriver& d) {
    auto found = d.root().find([](const Node& n) { return dynamic_cast<const SelectableTextNode*>(&n) != nullptr; });
    return dynamic_cast<const SelectableTextNode&>(found.node());
}

} // namespace

TEST(SelectableText, DragDoubleAndTripleClicksSelectAndCtrlCCopies) {
    Intention intention;
    ViewDriver d(intention.body(), {300, 150});
    Rect f = d.text("Outline chapter two").frame();

    // A drag from the start to the end of the first word.
    double wordEnd = f.x + f.width * 7 / 19;
    // "Outline" is 7 of the 19 characters, but letters differ in width, so 7/19 of the frame only
    // comes near the word's end. The check therefore accepts one character either way.
    d.drag({f.x + 0.5, f.midY()}, {wordEnd, f.midY()});
    std::string dragged = selectable(d).selectedText();
    EXPECT_TRUE(dragged == "Outline" || dragged == "Outlin" || dragged == "Outline ") << dragged;
    EXPECT_TRUE(d.key('c', display::Modifier::control));
    EXPECT_EQ(d.clipboardText(), dragged);

    // 0.6 of 19 characters is about 11.4, inside "chapter", which spans characters 8 to 15.
    d.tap({f.x + f.width * 0.6, f.midY()}, 2);
    EXPECT_EQ(selectable(d).selectedText(), "chapter");
    d.tap({f.x + 2, f.midY()}, 3);
    EXPECT_EQ(selectable(d).selectedText(), "Outline chapter two");
    d.key('c', display::Modifier::control);
    EXPECT_EQ(d.clipboardText(), "Outline chapter two");

    // Ctrl+A takes everything; with nothing selected Ctrl+C leaves the clipboard alone.
    d.tap({f.x + 2, f.midY()});
    EXPECT_EQ(selectable(d).selectedText(), "");
    // A known text goes in first, so a copy of an empty selection would show as a changed
    // clipboard.
    display::Clipboard::local().setText("copied earlier");
    EXPECT_FALSE(d.key('c', display::Modifier::control));
    EXPECT_EQ(d.clipboardText(), "copied earlier");
    d.key('a', display::Modifier::control);
    EXPECT_EQ(selectable(d).selectedText(), "Outline chapter two");

    // A plain text takes no part: a click there selects nothing and takes nothing away.
    d.tap(d.text("Not selectable"));
    EXPECT_EQ(selectable(d).selectedText(), "Outline chapter two");
}

TEST(SelectableText, TheSelectionGoesWithTheFocusOrWhenTheTextChanges) {
    Intention intention;
    ViewDriver d(intention.body(), {300, 150});
    Rect f = d.text("Outline chapter two").frame();
    d.tap({f.x + 2, f.midY()}, 3);
    EXPECT_EQ(selectable(d).selectedText(), "Outline chapter two");
    d.tab();  // on to the button
    EXPECT_EQ(selectable(d).selectedText(), "");

    d.tap({f.x + 2, f.midY()}, 3);
    *intention.text = "Plan the week";
    // Nothing observes the shared string, so the view has to be built again and set as root for
    // the new text to arrive.
    d.graph().setRoot(intention.body());
    EXPECT_EQ(selectable(d).selectedText(), "");
    EXPECT_FALSE(d.key('c', display::Modifier::control));
}

TEST(SelectableText, AWindowCopiesToItsHostsClipboard) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    Intention intention;
    auto window = host.createWindow(display::WindowOptions::normal("Intention", {300, 150}));
    auto content = std::make_shared<ViewContent>(intention.body());
    window->setContent(content);
    window->show();
    host.focus(window.get());
    loop.runUntilIdle();
    Node* text = nullptr;
    // Walks the whole tree but keeps the first match, since `text` is set only while null.
    std::function<void(Node&)> find = [&](Node& n) {
        if (!text && dynamic_cast<SelectableTextNode*>(&n)) text = &n;
        for (auto& c : n.children()) find(*c);
    };
    find(*content->graph().root());
    ASSERT_TRUE(text);
    Point at{text->frame().x + 2, text->frame().midY()};
    // One press and release with a click count of 3 is enough to select everything; the two
    // earlier clicks aren't sent.
    for (auto kind : {display::PointerEvent::Kind::press, display::PointerEvent::Kind::release}) {
        display::PointerEvent e;
        e.kind = kind;
        e.button = display::PointerButton::left;
        e.location = e.screenLocation = at;
        e.clickCount = 3;
        host.sendPointer(*window, e);
    }
    display::KeyEvent copy;
    copy.keysym = 'c';
    copy.modifiers = display::Modifier::control;
    // No window is passed here, unlike with the pointer: the key depends on the focus given above.
    host.sendKey(copy);
    loop.runUntilIdle();
    EXPECT_EQ(host.clipboard().text(), "Outline chapter two");
}

} // namespace selectable_text_test
