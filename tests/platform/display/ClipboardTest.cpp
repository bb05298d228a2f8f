// Cut, copy and paste between text fields, the headless host's clipboard and other programs on
// the X server.

#include "X11Fixture.h"

#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/Stack.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewContent.h"

namespace clipboard_test {

using namespace orvane::platform;
using namespace orvane::platform::display;
using orvane::testing::X11Fixture;

namespace {

// A window showing one text field over a string the test reads.
struct FieldWindow {
    std::shared_ptr<std::string> text = std::make_shared<std::string>();
    std::shared_ptr<ui::ViewContent> content;
    std::shared_ptr<display::Window> window;

    FieldWindow(DisplayHost& host, std::string initial) {
        *text = std::move(initial);
        auto t = text;
        ui::Binding<std::string> binding([t] { return *t; }, [t](std::string v) { *t = std::move(v); });
        content = std::make_shared<ui::ViewContent>(ui::VStack({ui::TextField("Intention", binding)}).padding(8));
        window = host.createWindow(WindowOptions{.kind = WindowKind::normal, .title = "Field", .size = {240, 60}});
        window->setContent(content);
        content->graph().update();
        content->graph().focus(*content->graph().root());
    }
    bool perform(ui::EditCommand command) { return content->graph().perform(command); }
};

TEST(HeadlessClipboard, TheHostKeepsWhatItsWindowsCopy) {
    ManualRunLoop loop;
    HeadlessHost host(loop);
    FieldWindow from(host, "Plant a tree"), to(host, "");
    ASSERT_TRUE(from.perform(ui::EditCommand::selectAll));
    ASSERT_TRUE(from.perform(ui::EditCommand::copy));
    EXPECT_EQ(host.clipboard().text(), "Plant a tree");
    host.clipboard().setText("Water it");
    ASSERT_TRUE(to.perform(ui::EditCommand::paste));
    EXPECT_EQ(*to.text, "Water it");
}

// The peer's answers to requests for the CLIPBOARD selection it owns.
struct PeerOwner {
    ::Window window = 0;
    std::string text;
};

} // namespace

TEST_F(X11Fixture, CopiedTextIsOfferedToOtherProgramsAsUTF8AndText) {
    const std::string copied = "Plant a tree \xE2\x9C\x93";
    host->clipboard().setText(copied);
    host->sync();
    Atom clipboard = atom("CLIPBOARD");
    ASSERT_NE(XGetSelectionOwner(peer, clipboard), None);
    ::Window reader = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 1, 1, 0, 0, 0);
    struct Answer {
        Atom type = None;
        int format = 0;
        std::string bytes;
        std::vector<long> items;
    };
    auto ask = [&](const char* target) {
        std::optional<XSelectionEvent> notified;
        onPeerEvent = [&](XEvent& e) {
            if (e.type == SelectionNotify) notified = e.xselection;
        };
        XConvertSelection(peer, clipboard, atom(target), atom("ANSWER"), reader, CurrentTime);
        EXPECT_TRUE(spin([&] { return notified.has_value(); })) << target;
        Answer answer;
        if (!notified || notified->property == None) return answer;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(peer, reader, notified->property, 0, 1 << 16, True, AnyPropertyType, &answer.type, &answer.format,
                           &count, &after, &data);
        if (data && answer.format == 8) answer.bytes.assign(reinterpret_cast<char*>(data), count);
        if (data && answer.format == 32) answer.items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data) XFree(data);
        return answer;
    };
    auto targets = ask("TARGETS");
    for (const char* name : {"UTF8_STRING", "TEXT", "TARGETS"})
        EXPECT_NE(std::find(targets.items.begin(), targets.items.end(), static_cast<long>(atom(name))), targets.items.end()) << name;
    for (const char* target : {"UTF8_STRING", "TEXT"}) {
        auto answer = ask(target);
        EXPECT_EQ(answer.type, atom("UTF8_STRING")) << target;
        EXPECT_EQ(answer.bytes, copied) << target;
    }
    EXPECT_EQ(ask("image/png").type, None);  // nothing else is offered
    XDestroyWindow(peer, reader);
}

TEST_F(X11Fixture, TextAnotherProgramOwnsIsPastedIntoTheFocusedField) {
    FieldWindow field(*host, "Note: ");
    host->clipboard().setText("ours");  // taken over below
    host->sync();

    PeerOwner owner{XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 1, 1, 0, 0, 0), "from another program"};
    onPeerEvent = [&](XEvent& e) {
        if (e.type != SelectionRequest) return;
        const XSelectionRequestEvent& request = e.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        if (request.target == atom("UTF8_STRING")) {
            XChangeProperty(peer, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(owner.text.data()), static_cast<int>(owner.text.size()));
            reply.property = request.property;
        }
        XSendEvent(peer, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(peer);
    };
    XSetSelectionOwner(peer, atom("CLIPBOARD"), owner.window, CurrentTime);
    XSync(peer, False);
    settle();

    // The program focused the field, so its text is selected and the paste replaces it.
    ASSERT_TRUE(field.perform(ui::EditCommand::paste));
    EXPECT_TRUE(spin([&] { return *field.text == "from another program"; })) << *field.text;

    // Undo takes the paste back as one step.
    ASSERT_TRUE(field.perform(ui::EditCommand::undo));
    EXPECT_EQ(*field.text, "Note: ");
    XDestroyWindow(peer, owner.window);
}

// A cut takes the clipboard dated by what asked for it: a key the program handles, or, for a
// screen reader's cut, which comes with no input of the program's, the server's time now, never
// the time of an older key. A cut whose claim the server refuses (dated before another program's
// claim) leaves the text in the field.
TEST_F(X11Fixture, ACutTakesTheClipboardDatedByWhatAskedAndACutRefusedLeavesTheText) {
    FieldWindow field(*host, "Plant a tree");
    host->sync();
    ::Window ours = static_cast<::Window>(field.window->nativeID());
    // A key dated `time` reaching our window, as the server sends it.
    auto keyAt = [&](KeySym sym, unsigned state, Time time) {
        for (int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey.type = type;
            e.xkey.window = ours;
            e.xkey.root = DefaultRootWindow(peer);
            e.xkey.time = time;
            e.xkey.state = state;
            e.xkey.same_screen = True;
            e.xkey.keycode = XKeysymToKeycode(peer, sym);
            XSendEvent(peer, ours, False, NoEventMask, &e);
        }
        XSync(peer, False);
        settle();
    };
    ::Window other = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 1, 1, 0, 0, 0);
    auto otherTakesTheClipboard = [&] {
        XSetSelectionOwner(peer, atom("CLIPBOARD"), other, CurrentTime);
        XSync(peer, False);
        settle();
    };
    ASSERT_TRUE(field.perform(ui::EditCommand::selectAll));
    otherTakesTheClipboard();
    // Control+X handled for a key pressed before another program's claim: refused, and the text
    // stays.
    keyAt(XK_x, ControlMask, 1);
    EXPECT_EQ(XGetSelectionOwner(peer, atom("CLIPBOARD")), other);
    EXPECT_EQ(*field.text, "Plant a tree") << "the cut removed the text the clipboard did not take";

    // A screen reader's cut, after the program handled that key and another program took the
    // clipboard again.
    otherTakesTheClipboard();
    ASSERT_TRUE(field.perform(ui::EditCommand::selectAll));
    ASSERT_TRUE(field.perform(ui::EditCommand::cut));
    host->sync();
    EXPECT_NE(XGetSelectionOwner(peer, atom("CLIPBOARD")), other) << "the clipboard was refused the cut";
    std::optional<std::string> held;
    host->clipboard().requestText([&](std::optional<std::string> text) { held = std::move(text); });
    EXPECT_TRUE(spin([&] { return held.has_value(); }));
    EXPECT_EQ(held, "Plant a tree");
    EXPECT_EQ(*field.text, "");
    XDestroyWindow(peer, other);
}

} // namespace clipboard_test
