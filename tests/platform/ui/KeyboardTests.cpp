#include "platform/display/Clipboard.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/detail/Interaction.h"
#include "platform/ui/nodes/TextFieldNode.h"

#include <gtest/gtest.h>

namespace keyboard_test {

using namespace orvane::platform::ui;
namespace display = orvane::platform::display;
namespace keys = orvane::platform::display::keys;

namespace {

// A text field over a string the test owns, with a log of submits.
struct Field {
    std::shared_ptr<std::string> text = std::make_shared<std::string>();
    std::shared_ptr<int> submits = std::make_shared<int>(0);
    Binding<std::string> binding() const {
        auto t = text;
        return Binding<std::string>([t] { return *t; }, [t](std::string v) { *t = std::move(v); });
    }
    View view(const char* placeholder = "Intention") const {
        auto s = submits;
        return TextField(placeholder, binding()).onSubmit([s] { ++*s; }).frame(240, 24);
    }
};

const TextFieldNode& fieldNode(ViewDriver& d) {
    auto found = d.root().find([](const Node& n) { return dynamic_cast<const TextFieldNode*>(&n) != nullptr; });
    return dynamic_cast<const TextFieldNode&>(found.node());
}

} // namespace

TEST(TextEditing, TypesDeletesAndMovesByWholeCharacters) {
    Field field;
    ViewDriver d(field.view(), {300, 60});
    d.tap(d.label("Intention"));
    // "e" followed by a combining acute, a thumbs-up with a skin tone, and a family of four
    // joined by zero-width joiners: each is one character to the reader.
    const std::string accented = "e\xCC\x81", thumbs = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
                      family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
    d.type("ab" + accented + thumbs + family);
    EXPECT_EQ(*field.text, "ab" + accented + thumbs + family);  // written on every keystroke

    d.key(keys::backSpace);  // the whole family
    EXPECT_EQ(*field.text, "ab" + accented + thumbs);
    d.key(keys::left);       // before the thumbs-up, not inside it
    d.key(keys::backSpace);  // the accented e, mark and all
    EXPECT_EQ(*field.text, "ab" + thumbs);
    d.key(keys::deleteKey);
    EXPECT_EQ(*field.text, "ab");
    d.key(keys::home);
    d.type("x");
    EXPECT_EQ(*field.text, "xab");
    d.key(keys::right, Modifier::shift);
    d.key(keys::right, Modifier::shift);
    d.type("Y");  // replaces the selection
    EXPECT_EQ(*field.text, "xY");
    EXPECT_EQ(fieldNode(d).editState()->caret, 2u);
}

TEST(TextEditing, ReturnSubmitsAndFocusFromTheKeyboardSelectsAll) {
    Field field;
    *field.text = "Read";
    ViewDriver d(VStack({Button("Before", [] {}), field.view()}), {300, 100});
    d.tab();  // the button
    d.tab();  // the field: everything selected, ready to be replaced
    ASSERT_TRUE(fieldNode(d).isEditing());
    auto* s = fieldNode(d).editState();
    EXPECT_EQ(s->anchor, 0u);
    EXPECT_EQ(s->caret, 4u);
    d.type("Write");
    EXPECT_EQ(*field.text, "Write");
    d.key(keys::returnKey);
    EXPECT_EQ(*field.submits, 1);
    // Control-A selects all; control keys never type.
    d.key('a', command);
    d.key('q', command);
    EXPECT_EQ(*field.text, "Write");
    d.key(keys::backSpace);
    EXPECT_EQ(*field.text, "");
}

TEST(TextEditing, BrokenAndControlCharactersNeverEnterTheText) {
    Field field;
    ViewDriver d(field.view(), {300, 60});
    d.tap(d.label("Intention"));
    d.type(std::string("a\x01") + "b");
    display::KeyEvent e;
    e.keysym = 0x01000000 + 0xFFFD;
    e.text = std::string("c\xFF\xFE") + "\n" + "d";
    d.graph().keyEvent(e);
    d.update();
    EXPECT_EQ(*field.text, "abc d");  // a line break in a single-line field is a space
}

TEST(TextEditing, ClickPlacesTheCaretAndDoubleClickSelectsAWord) {
    Field field;
    *field.text = "plant a tree";
    ViewDriver d(field.view(), {300, 60});
    Rect f = d.label("Intention").frame();
    d.tap({f.maxX() - 4, f.midY()});
    auto* s = fieldNode(d).editState();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->caret, 12u);  // past the end of the text
    d.tap({f.x + 9, f.midY()}, 2);
    s = fieldNode(d).editState();
    EXPECT_EQ(s->anchor, 0u);
    EXPECT_EQ(s->caret, 5u);
}

TEST(TextEditing, AChangeFromOutsideReachesAFieldBeingEdited) {
    struct Sample {
        View body(Context& c) const {
            auto text = c.state<std::string>("draft");
            return VStack({TextField("Note", text.binding()).frame(200, 24), Button("Clear", [text] { text.set(""); })});
        }
    };
    ViewDriver d(Sample{}, {300, 100});
    d.tap(d.label("Note"));
    d.tap(d.label("Clear"));
    EXPECT_EQ(fieldNode(d).text(), "");
    d.type("x");
    EXPECT_EQ(fieldNode(d).text(), "x");
}

TEST(TextEditing, EditorBreaksLinesAndMovesBetweenThem) {
    Field field;
    ViewDriver d(TextEditor(field.binding(), "Description").frame(200, 80), {300, 100});
    d.tap(d.label("Description"));
    d.type("one");
    d.key(keys::returnKey);
    d.type("two");
    EXPECT_EQ(*field.text, "one\ntwo");
    d.key(keys::up);
    d.type("!");
    EXPECT_EQ(*field.text, "one!\ntwo");
    d.key(keys::down);
    d.key(keys::end);
    d.type("?");
    EXPECT_EQ(*field.text, "one!\ntwo?");
}

TEST(TextEditing, CopyInOneFieldPasteInAnotherAndCutThroughTheClipboard) {
    Field from, to;
    *from.text = "Plant a tree";
    ViewDriver d(VStack({from.view("From"), to.view("To")}), {300, 100});
    EXPECT_FALSE(d.graph().canPerform(EditCommand::paste));  // nothing focused
    d.tap(d.label("From"));
    EXPECT_FALSE(d.graph().canPerform(EditCommand::copy));  // no selection
    d.key('a', Modifier::control);
    EXPECT_TRUE(d.key('c', Modifier::control));
    std::optional<std::string> copied;
    display::Clipboard::local().requestText([&](std::optional<std::string> text) { copied = std::move(text); });
    EXPECT_EQ(copied, "Plant a tree");
    d.tap(d.label("To"));
    d.type("> ");
    EXPECT_TRUE(d.key('v', Modifier::control));
    EXPECT_EQ(*to.text, "> Plant a tree");

    // The Edit menu's commands reach the focused field the same way.
    d.tap(d.label("From"));
    d.key(keys::end);
    d.key(keys::left, Modifier::shift | Modifier::control);  // "tree"
    EXPECT_TRUE(d.graph().perform(EditCommand::cut));
    EXPECT_EQ(*from.text, "Plant a ");
    EXPECT_TRUE(d.graph().perform(EditCommand::paste));
    EXPECT_TRUE(d.graph().perform(EditCommand::paste));
    EXPECT_EQ(*from.text, "Plant a treetree");
    EXPECT_TRUE(d.graph().perform(EditCommand::selectAll));
    EXPECT_EQ(fieldNode(d).editState()->caret - fieldNode(d).editState()->anchor, from.text->size());

    // Lines pasted into one line become spaces; control characters never arrive.
    display::Clipboard::local().setText("two\nlines\x07");
    d.tap(d.label("To"));
    d.key('a', Modifier::control);
    d.graph().perform(EditCommand::paste);
    EXPECT_EQ(*to.text, "two lines");
}

TEST(TextEditing, UndoAndRedoStepThroughRunsOfTypingAndDeleting) {
    Field field;
    ViewDriver d(field.view(), {300, 60});
    d.tap(d.label("Intention"));
    EXPECT_FALSE(d.graph().canPerform(EditCommand::undo));
    d.type("abc");       // one step
    d.key(keys::backSpace);
    d.key(keys::backSpace);  // one step
    d.type("x");
    d.key(keys::left);   // moving ends the run
    d.type("y");
    EXPECT_EQ(*field.text, "ayx");
    std::vector<std::string> undone;
    while (d.key('z', Modifier::control)) undone.push_back(*field.text);
    EXPECT_EQ(undone, (std::vector<std::string>{"ax", "a", "abc", ""}));  // the binding follows each step

    EXPECT_TRUE(d.key('z', Modifier::control | Modifier::shift));
    EXPECT_EQ(*field.text, "abc");
    EXPECT_TRUE(d.key('y', Modifier::control));
    EXPECT_EQ(*field.text, "a");
    EXPECT_EQ(fieldNode(d).editState()->caret, 1u);
    d.type("q");  // a new edit ends the way forward
    EXPECT_FALSE(d.graph().canPerform(EditCommand::redo));
    EXPECT_FALSE(d.graph().perform(EditCommand::redo));
    EXPECT_TRUE(d.graph().perform(EditCommand::undo));
    EXPECT_EQ(*field.text, "a");
}

TEST(TextEditing, APasteAnsweredLaterGoesOnlyIntoAFieldStillBeingEdited) {
    // Another program's clipboard answers when it answers.
    struct LateClipboard final : display::Clipboard {
        std::vector<std::function<void(std::optional<std::string>)>> asked;
        bool setText(std::string) override { return true; }
        void requestText(std::function<void(std::optional<std::string>)> done) override { asked.push_back(std::move(done)); }
    } late;
    Field field;
    *field.text = "Read";
    auto d = std::make_unique<ViewDriver>(VStack({field.view(), Button("Elsewhere", [] {})}), Size{300, 100});
    d->graph().setClipboard([&] { return &late; });
    d->tap(d->label("Intention"));
    d->graph().perform(EditCommand::paste);
    ASSERT_EQ(late.asked.size(), 1u);
    late.asked[0](" more");
    EXPECT_EQ(*field.text, "Read more");

    d->graph().perform(EditCommand::paste);
    d->graph().clearFocus();
    late.asked[1](" never");
    EXPECT_EQ(*field.text, "Read more");

    d->tap(d->label("Intention"));
    d->graph().perform(EditCommand::paste);
    d.reset();
    late.asked[2](" gone");  // the window closed meanwhile
    EXPECT_EQ(*field.text, "Read more");
}

TEST(IntegerFields, CommitOnReturnFocusLossOrACommandKeyInTheLocaleFormat) {
    struct Sample {
        std::shared_ptr<int> value;
        View body() const {
            auto v = value;
            Binding<int> b([v] { return *v; }, [v](int x) { *v = x; });
            return VStack({IntegerField("Minutes", b).frame(120, 24), Button("Elsewhere", [] {})});
        }
    };
    auto value = std::make_shared<int>(1200);
    ViewDriver d(Sample{value}, {300, 100});
    d.changeEnvironment([](Environment& e) { e.localeID = "en_US"; });
    EXPECT_EQ(fieldNode(d).text(), "1,200");
    d.tap(d.label("Minutes"));
    d.key('a', command);
    d.type("2,500");
    EXPECT_EQ(*value, 1200);  // not yet committed
    d.key(keys::returnKey);
    EXPECT_EQ(*value, 2500);
    EXPECT_EQ(fieldNode(d).text(), "2,500");
    // Leaving the field commits too; text that is no number puts the value back.
    d.key('a', command);
    d.type("45");
    d.tab();
    EXPECT_EQ(*value, 45);
    d.tap(d.label("Minutes"));
    d.key('a', command);
    d.type("twelve");
    d.tab();
    EXPECT_EQ(*value, 45);
    EXPECT_EQ(fieldNode(d).text(), "45");
    // A key with Ctrl that no view takes may be one of the program's commands, which reads what
    // was typed; Ctrl pressed on its way to a key is none yet.
    d.tap(d.label("Minutes"));
    d.key('a', command);
    d.type("30");
    d.key(0xffe3, command);  // Control_L
    EXPECT_EQ(*value, 45);
    EXPECT_FALSE(d.key('q', command));
    EXPECT_EQ(*value, 30);
    d.changeEnvironment([](Environment& e) { e.localeID = "de_DE"; });
    *value = 1200;
    d.graph().invalidate();
    EXPECT_EQ(fieldNode(d).text(), "1.200");
}

TEST(KeyboardFocus, TabVisitsFocusableViewsInTreeOrderAndWraps) {
    auto names = [](ViewDriver& d) {
        Node* f = d.graph().focusedNode();
        for (Node* n = f; n; n = n->parent())
            if (n->accessibility.label) return *n->accessibility.label;
        return std::string(f ? "?" : "none");
    };
    View form = VStack({
        HStack({Button("A", [] {}), Button("B", [] {}).disabled(), Button("C", [] {})}),
        Text("not focusable"),
        Button("D", [] {}).hidden(),
        Rectangle().fill(Color::black()).frame(10, 10).focusable().accessibilityLabel("E"),
    });
    ViewDriver d(form, {300, 200});
    EXPECT_EQ(names(d), "none");
    std::vector<std::string> forward, backward;
    for (int i = 0; i < 4; ++i) {
        d.tab();
        forward.push_back(names(d));
    }
    for (int i = 0; i < 3; ++i) {
        d.tab(true);
        backward.push_back(names(d));
    }
    EXPECT_EQ(forward, (std::vector<std::string>{"A", "C", "E", "A"}));
    EXPECT_EQ(backward, (std::vector<std::string>{"E", "C", "A"}));
}

TEST(KeyboardShortcuts, ShortcutsComeBeforeTheFocusedControl) {
    Field field;
    auto started = std::make_shared<int>(0);
    View panel = VStack({
        field.view(),
        Button("Start", [started] { ++*started; }).keyboardShortcut(KeyEquivalent::returnKey(), command),
        Button("Search", [started] { *started += 10; }).keyboardShortcut(KeyEquivalent::character('f'), command),
    });
    ViewDriver d(panel, {300, 120});
    d.tap(d.label("Intention"));
    d.type("Read");
    // Ctrl+Return is the Start button's, though the focused field takes Return; the field
    // neither submits nor changes.
    EXPECT_TRUE(d.key(keys::returnKey, command));
    EXPECT_EQ(*started, 1);
    EXPECT_EQ(*field.submits, 0);
    EXPECT_EQ(*field.text, "Read");
    EXPECT_TRUE(d.key('f', command));
    EXPECT_EQ(*started, 11);
    // Plain Return still belongs to the field; an unmatched combination reaches nobody.
    d.key(keys::returnKey);
    EXPECT_EQ(*field.submits, 1);
    EXPECT_FALSE(d.key('g', command));
    EXPECT_EQ(*started, 11);
}

TEST(KeyboardShortcuts, MatchingRules) {
    auto press = [](std::uint32_t keysym, Modifiers m) {
        display::KeyEvent e;
        e.keysym = keysym;
        e.modifiers = m;
        return e;
    };
    struct Case {
        KeyboardShortcut shortcut;
        display::KeyEvent event;
        bool matches;
    };
    Case cases[] = {
        {{KeyEquivalent::character('f'), command}, press('f', command), true},
        {{KeyEquivalent::character('f'), command}, press('F', command | Modifier::shift), false},  // Shift not asked for
        {{KeyEquivalent::character('F'), command}, press('F', command | Modifier::shift), true},
        {{KeyEquivalent::character('f'), command}, press('f', command | Modifier::capsLock), true},  // locks never matter
        {{KeyEquivalent::character('f'), command}, press('f', {}), false},
        {KeyboardShortcut::defaultAction(), press(keys::keypadEnter, {}), true},
        {KeyboardShortcut::defaultAction(), press(keys::returnKey, Modifier::control), false},
        {KeyboardShortcut::cancelAction(), press(keys::escape, {}), true},
    };
    for (auto& c : cases) EXPECT_EQ(c.shortcut.matches(c.event), c.matches) << c.event.keysym << " " << c.event.modifiers.bits();
}

TEST(KeyboardFocus, BindingsFollowTheFocusAndMoveItWhenTheProgramSetsThem) {
    enum class Target { name, note };
    struct Sample {
        std::shared_ptr<std::optional<State<std::optional<Target>>>> focusHandle;
        std::shared_ptr<std::optional<State<bool>>> boolHandle;
        View body(Context& c) const {
            auto focus = c.state<std::optional<Target>>(std::nullopt);
            auto searching = c.state<bool>(false);
            auto name = c.state<std::string>("");
            auto note = c.state<std::string>("");
            auto search = c.state<std::string>("");
            *focusHandle = focus;
            *boolHandle = searching;
            return VStack({
                TextField("Name", name.binding()).focused(focus.binding(), Target::name),
                TextField("Note", note.binding()).focused(focus.binding(), Target::note),
                TextField("Search", search.binding()).focused(searching.binding()),
            });
        }
    };
    auto focusHandle = std::make_shared<std::optional<State<std::optional<Target>>>>();
    auto boolHandle = std::make_shared<std::optional<State<bool>>>();
    ViewDriver d(Sample{focusHandle, boolHandle}, {300, 200});
    auto focusedLabel = [&] {
        Node* f = d.graph().focusedNode();
        return f && f->accessibility.label ? *f->accessibility.label : std::string("none");
    };
    d.tab();
    EXPECT_EQ((*focusHandle)->get(), Target::name);
    d.tab();
    EXPECT_EQ((*focusHandle)->get(), Target::note);
    d.tab();
    EXPECT_EQ((*focusHandle)->get(), std::nullopt);
    EXPECT_TRUE((*boolHandle)->get());
    // The program names a view: the focus moves there in the next update, its text selected.
    (*focusHandle)->set(Target::name);
    d.update();
    EXPECT_EQ(focusedLabel(), "Name");
    EXPECT_FALSE((*boolHandle)->get());
    (*boolHandle)->set(true);
    d.update();
    EXPECT_EQ(focusedLabel(), "Search");
    EXPECT_EQ((*focusHandle)->get(), std::nullopt);
    // Clearing the binding of the focused view takes the focus away.
    (*boolHandle)->set(false);
    d.update();
    EXPECT_EQ(focusedLabel(), "none");
}

TEST(KeyboardFocus, MoveAndExitCommandsReachHandlersAboveTheFocus) {
    auto log = std::make_shared<std::vector<std::string>>();
    View grid = HStack({Button("One", [] {}), Button("Two", [] {})})
                    .onMoveCommand([log](MoveDirection m) { log->push_back(m == MoveDirection::left ? "left" : m == MoveDirection::right ? "right" : "other"); })
                    .onExitCommand([log] { log->push_back("exit"); });
    ViewDriver d(grid, {300, 100});
    d.tab();
    d.key(keys::right);
    d.key(keys::left);
    d.key(keys::escape);
    d.key(keys::right, Modifier::alt);  // with Alt it is no move command
    d.key('.', Modifier::control);      // the other exit command
    EXPECT_EQ(*log, (std::vector<std::string>{"right", "left", "exit", "exit"}));
}

TEST(KeyboardFocus, PreviewHandlersSeeKeysBeforeTheFocusedFieldOutermostFirst) {
    Field field;
    *field.text = "Read";
    auto log = std::make_shared<std::vector<std::string>>();
    View view = field.view()
                    .onKeyPreview([log](const display::KeyEvent& k) {
                        if (k.keysym != keys::down) return false;
                        log->push_back("inner");
                        return true;
                    })
                    .onKeyPreview([log](const display::KeyEvent& k) {
                        if (k.keysym != keys::up) return false;
                        log->push_back("outer");
                        return true;
                    });
    ViewDriver d(view, {300, 60});
    d.tap(d.label("Intention"));
    d.key(keys::home);
    EXPECT_EQ(fieldNode(d).editState()->caret, 0u);
    // Both arrows are used before the field moves its caret to an end.
    d.key(keys::down);
    d.key(keys::up);
    EXPECT_EQ(fieldNode(d).editState()->caret, 0u);
    EXPECT_EQ(*log, (std::vector<std::string>{"inner", "outer"}));
    // Keys the handlers leave still reach the field.
    d.key(keys::end);
    d.type("s");
    EXPECT_EQ(*field.text, "Reads");
}

} // namespace keyboard_test

namespace keyboard_test {

TEST(KeyboardOperation, SpaceAndReturnPressTheFocusedButton) {
    for (std::uint32_t key : {keys::space, keys::returnKey, keys::keypadEnter}) {
        SCOPED_TRACE(key);
        auto presses = std::make_shared<int>(0);
        ViewDriver d(VStack({Button("Plant", [presses] { ++*presses; })}), {200, 60});
        d.tab();
        EXPECT_TRUE(d.key(key));
        EXPECT_EQ(*presses, 1);
    }
}

TEST(KeyboardOperation, ArrowsMoveThroughAGroupAndStopAtItsEnds) {
    auto group = VStack({Button("Today", [] {}), Button("World", [] {}), Button("History", [] {})})
                     .accessibilityElement(AccessibilityChildren::contain);
    ViewDriver d(VStack({Button("Before", [] {}), group, Button("After", [] {})}), {300, 200});
    auto focused = [&] {
        d.update();
        return Inspected(d.graph().focusedNode()).accessibilityLabel();
    };
    d.tab();
    d.tab();
    ASSERT_EQ(focused(), "Today");
    struct Step {
        std::uint32_t key;
        const char* lands;
    };
    for (auto [key, lands] : {Step{keys::down, "World"}, Step{keys::right, "History"}, Step{keys::down, "History"},
                              Step{keys::up, "World"}, Step{keys::left, "Today"}, Step{keys::up, "Today"}}) {
        d.key(key);
        EXPECT_EQ(focused(), lands) << key;
    }
    // Outside a group the arrows do nothing to the focus.
    d.tab(true);
    ASSERT_EQ(focused(), "Before");
    EXPECT_FALSE(d.key(keys::down));
    EXPECT_EQ(focused(), "Before");
}

} // namespace keyboard_test

namespace keyboard_test {

namespace {

std::string focusedName(ViewDriver& d) {
    d.update();
    for (Node* n = d.graph().focusedNode(); n; n = n->parent())
        if (n->accessibility.label) return *n->accessibility.label;
    return d.graph().focusedNode() ? "?" : "none";
}

} // namespace

TEST(KeyboardFocus, AControlThatGoesOrTurnsDisabledHandsTheFocusToTheOneInItsPlace) {
    // A timer card: Start gives way to Pause and Stop, Stop brings Start back, Hold disables itself.
    struct Card {
        View body(Context& c) const {
            auto running = c.state<bool>(false);
            auto held = c.state<bool>(false);
            std::vector<View> row;
            if (*running) row = {Button("Pause", [] {}), Button("Stop", [running] { running.set(false); })};
            else row = {Button("Start", [running] { running.set(true); })};
            return VStack(HorizontalAlignment::leading, 8,
                          {
                              Button("Menu", [] {}),
                              Text("25:00").frame(200, 120),
                              HStack(ViewList(std::move(row))),
                              Button("Hold", [held] { held.set(true); }).disabled(*held),
                          });
        }
    };
    ViewDriver d(Card{}, {300, 300});
    d.tab();
    d.tab();
    ASSERT_EQ(focusedName(d), "Start");
    d.key(keys::returnKey);
    EXPECT_EQ(focusedName(d), "Pause");
    d.tab();
    d.key(keys::space);
    EXPECT_EQ(focusedName(d), "Start");
    d.tab();
    ASSERT_EQ(focusedName(d), "Hold");
    d.key(keys::returnKey);
    EXPECT_EQ(focusedName(d), "Start");
    // The next Tab goes on from there, not from the top.
    d.tab();
    EXPECT_EQ(focusedName(d), "Menu");
}

TEST(KeyboardFocus, AWindowTakingTheKeyboardFocusesItsDefaultButtonElseItsFirstControl) {
    View form = VStack({Text("Discard the draft?"), Button("Cancel", [] {}),
                        Button("Save", [] {}).keyboardShortcut(KeyboardShortcut::defaultAction())});
    ViewDriver withDefault(form, {300, 200});
    EXPECT_EQ(focusedName(withDefault), "none");
    withDefault.graph().takeInitialFocus();
    EXPECT_EQ(focusedName(withDefault), "Save");

    ViewDriver plain(VStack({Text("Pages"), Button("Today", [] {}), Button("World", [] {})}), {300, 200});
    plain.graph().takeInitialFocus();
    EXPECT_EQ(focusedName(plain), "Today");
    // Taking the keyboard again keeps the focus where the user left it.
    plain.tab();
    plain.graph().takeInitialFocus();
    EXPECT_EQ(focusedName(plain), "World");
}

} // namespace keyboard_test

namespace keyboard_test {

TEST(KeyboardOperation, ReturnPressesTheFocusedButtonAndTheDefaultOneOnlyAwayFromButtons) {
    Field field;
    auto pressed = std::make_shared<std::vector<std::string>>();
    auto log = [pressed](const char* name) { return [pressed, name] { pressed->push_back(name); }; };
    View form = VStack({field.view(), Button("End Preset", log("End Preset")),
                        Button("Keep Running", log("Keep Running")).keyboardShortcut(KeyboardShortcut::defaultAction())});
    struct Case {
        const char* focus;  // "" for nothing focused
        const char* pressed;
    };
    for (auto [focus, expected] : {Case{"End Preset", "End Preset"}, Case{"Keep Running", "Keep Running"}, Case{"Intention", "Keep Running"},
                                   Case{"", "Keep Running"}}) {
        SCOPED_TRACE(focus);
        pressed->clear();
        ViewDriver d(form, {300, 160});
        for (int tabs = 0; *focus && tabs < 4 && focusedName(d) != focus; ++tabs) d.tab();
        ASSERT_EQ(focusedName(d), *focus ? focus : "none");
        EXPECT_TRUE(d.key(keys::returnKey));
        EXPECT_EQ(*pressed, std::vector<std::string>{expected});
    }
}

TEST(KeyboardFocus, ATabListAndAGroupOfChoicesAreOneStopEachWithTheArrowsInside) {
    auto choice = [](const char* name, bool chosen) {
        View b = Button(name, [] {});
        return chosen ? b.accessibilityAddTraits(AccessibilityTrait::selected) : b;
    };
    auto tab = [&](const char* name, bool chosen) { return choice(name, chosen).accessibilityAddTraits(AccessibilityTrait::tab); };
    View form = VStack({
        Button("Before", [] {}),
        // A card's button drawn among the tabs (the sidebar's Start) is a stop of its own.
        VStack({tab("Today", false), tab("World", true), tab("History", false), Button("Start", [] {})})
            .accessibilityElement(AccessibilityChildren::contain),
        HStack({choice("Classic", false), choice("Deep work", true)}).accessibilityElement(AccessibilityChildren::contain).accessibilityLabel("Routine"),
        // Unlabelled, or with no choice made: every button a stop.
        HStack({choice("Less", false), choice("More", false)}).accessibilityElement(AccessibilityChildren::contain).accessibilityLabel("Minutes"),
        HStack({Button("Fill", [] {}), Button("Stepper", [] {}).focusable(false)}),
        Button("After", [] {}),
    });
    ViewDriver d(form, {400, 400});
    std::vector<std::string> stops;
    for (int i = 0; i < 8; ++i) {
        d.tab();
        stops.push_back(focusedName(d));
    }
    EXPECT_EQ(stops, (std::vector<std::string>{"Before", "World", "Start", "Deep work", "Less", "More", "Fill", "After"}));
    // Inside a group the arrows move; Tab leaves from there, and Shift-Tab comes back to the
    // chosen member.
    for (int i = 0; i < 4; ++i) d.tab(true);
    ASSERT_EQ(focusedName(d), "Deep work");
    d.key(keys::left);
    EXPECT_EQ(focusedName(d), "Classic");
    d.tab();
    EXPECT_EQ(focusedName(d), "Less");
    d.tab(true);
    EXPECT_EQ(focusedName(d), "Deep work");
    d.tab(true);
    d.tab(true);
    d.key(keys::down);
    EXPECT_EQ(focusedName(d), "History");
    // The arrows stay in the list: past its last tab they go nowhere, and not to the card's button.
    d.key(keys::down);
    EXPECT_EQ(focusedName(d), "History");
    d.tab(true);
    EXPECT_EQ(focusedName(d), "Before");
}

// A tab the arrows reach shows its page, as a notebook's tabs do: the arrow presses it, once. A
// focus that comes to a tab by Tab presses nothing, nor do the arrows in a group of choices,
// which only move.
TEST(KeyboardFocus, TheArrowsPressEachTabTheyReachAndOnlyThose) {
    struct Pages {
        std::shared_ptr<std::vector<std::string>> pressed = std::make_shared<std::vector<std::string>>();
        View body(Context& c) const {
            auto open = c.state<std::string>("World");
            auto log = pressed;
            auto tab = [&](const char* name) {
                View b = Button(name, [open, log, name] {
                    log->push_back(name);
                    open.set(name);
                });
                if (*open == name) b = b.accessibilityAddTraits(AccessibilityTrait::selected);
                return b.accessibilityAddTraits(AccessibilityTrait::tab);
            };
            auto choice = [&](const char* name, bool chosen) {
                View b = Button(name, [log, name] { log->push_back(name); });
                return chosen ? b.accessibilityAddTraits(AccessibilityTrait::selected) : b;
            };
            return VStack({VStack({tab("Today"), tab("World"), tab("History")}).accessibilityElement(AccessibilityChildren::contain),
                           HStack({choice("Classic", true), choice("Deep work", false)})
                               .accessibilityElement(AccessibilityChildren::contain)
                               .accessibilityLabel("Routine")});
        }
    };
    Pages pages;
    ViewDriver d(pages, {400, 300});
    d.tab();
    ASSERT_EQ(focusedName(d), "World");
    EXPECT_TRUE(pages.pressed->empty());
    d.key(keys::down);
    d.key(keys::down);   // past the last tab: nowhere
    EXPECT_EQ(focusedName(d), "History");
    d.key(keys::up);
    d.key(keys::up);
    EXPECT_EQ(focusedName(d), "Today");
    EXPECT_EQ(*pages.pressed, (std::vector<std::string>{"History", "World", "Today"}));
    pages.pressed->clear();
    d.tab();
    ASSERT_EQ(focusedName(d), "Classic");
    d.key(keys::right);
    EXPECT_EQ(focusedName(d), "Deep work");
    EXPECT_TRUE(pages.pressed->empty());
}

TEST(KeyboardShortcuts, AButtonPressedByItsKeysHandsTheFocusToWhatTakesItsPlace) {
    // Typing the intention, then Ctrl+Return: Start gives way to Pause, which takes the focus as
    // it would after Return on Start. A shortcut whose button stays leaves the focus alone.
    struct Card {
        Field field;
        View body(Context& c) const {
            auto running = c.state<bool>(false);
            View action = *running ? Button("Pause", [] {}) : Button("Start", [running] { running.set(true); });
            return VStack({field.view(), action.keyboardShortcut(KeyEquivalent::returnKey(), command),
                           Button("Search", [] {}).keyboardShortcut(KeyEquivalent::character('f'), command)});
        }
    };
    ViewDriver d(Card{}, {300, 160});
    d.tab();
    ASSERT_EQ(focusedName(d), "Intention");
    d.key('f', command);
    EXPECT_EQ(focusedName(d), "Intention");
    d.key(keys::returnKey, command);
    EXPECT_EQ(focusedName(d), "Pause");
}

// The lit item of the open menu, as assistive technology follows it.
AccessibilityElement litItem(ViewDriver& d) {
    std::vector<AccessibilityElement> pending = d.accessibilityElements();
    while (!pending.empty()) {
        AccessibilityElement e = std::move(pending.back());
        pending.pop_back();
        if (e.has(AccessibilityTrait::current)) return e;
        for (auto& c : e.children) pending.push_back(std::move(c));
    }
    return {};
}

// A pop-up choice opened from the keys opens on the chosen item, as a combo box does, and each
// item reads its second line after its name.
TEST(MenuBars, APopUpChoiceOpenedFromTheKeysLightsTheChosenItem) {
    std::vector<MenuItem> items{MenuItem::button("Inbox", [] {}), MenuItem::button("Work", [] {}).withSubtitle("10 · 4 open"),
                                MenuItem::button("Home", [] {})};
    items[1].checked = true;
    ViewDriver d(VStack({Menu(Text("Project"), items).accessibilityLabel("Project"), Spacer()}), {300, 300});
    d.tab();
    ASSERT_EQ(focusedName(d), "Project");
    d.key(keys::returnKey);
    ASSERT_EQ(d.presentations().size(), 1u);
    AccessibilityElement lit = litItem(d);
    EXPECT_EQ(lit.label, "Work");
    EXPECT_EQ(lit.hint, "10 · 4 open");
    d.key(keys::down);
    EXPECT_EQ(litItem(d).label, "Home");
}

TEST(MenuBars, F10AndAltWithALetterOpenAMenuLeftAndRightGoAlongAndTheArrowsGoRound) {
    auto chosen = std::make_shared<std::vector<std::string>>();
    auto item = [chosen](const char* name) { return MenuItem::button(name, [chosen, name] { chosen->push_back(name); }); };
    auto menu = [&](const char* title, std::vector<MenuItem> items) { return Menu(Text(title), std::move(items)).accessibilityLabel(title); };
    View window = VStack({HStack({menu("ORVANE", {item("About ORVANE"), item("Quit ORVANE")}), menu("Focus", {item("Start Focus")}),
                                  menu("Edit", {item("Undo"), MenuItem::separator(), item("Copy")})})
                              .accessibilityElement(AccessibilityChildren::contain),
                          Button("Plant", [] {}), Spacer()});
    ViewDriver d(window, {400, 300});
    auto lit = [&] { return litItem(d).label; };
    // The menu bar is no Tab stop: the window's only one is its button.
    d.tab();
    EXPECT_EQ(focusedName(d), "Plant");
    d.tab();
    EXPECT_EQ(focusedName(d), "Plant");
    // F10 opens the first menu with its title focused and nothing lit; Down goes into it.
    EXPECT_TRUE(d.key(0xffc7));
    ASSERT_EQ(d.presentations().size(), 1u);
    EXPECT_EQ(focusedName(d), "ORVANE");
    EXPECT_EQ(lit(), "");
    d.key(keys::down);
    EXPECT_EQ(lit(), "About ORVANE");
    d.key(keys::up);  // round to the last
    EXPECT_EQ(lit(), "Quit ORVANE");
    d.key(keys::down);
    EXPECT_EQ(lit(), "About ORVANE");
    d.key(keys::left);  // round to the last menu
    ASSERT_EQ(d.presentations().size(), 1u);
    EXPECT_EQ(focusedName(d), "Edit");
    EXPECT_EQ(lit(), "");
    d.key(keys::up);  // from the bottom, past the separator
    EXPECT_EQ(lit(), "Copy");
    d.key(keys::right);
    EXPECT_EQ(focusedName(d), "ORVANE");
    // Escape closes it, and the focus is back where it was before the menu bar.
    d.key(keys::escape);
    EXPECT_TRUE(d.presentations().empty());
    EXPECT_EQ(focusedName(d), "Plant");

    EXPECT_TRUE(d.key('f', Modifiers(Modifier::alt)));
    ASSERT_EQ(d.presentations().size(), 1u);
    EXPECT_EQ(focusedName(d), "Focus");
    d.key(keys::returnKey);  // nothing lit: nothing chosen
    EXPECT_TRUE(chosen->empty());
    d.key(keys::down);
    d.key(keys::returnKey);
    EXPECT_EQ(*chosen, std::vector<std::string>{"Start Focus"});
    EXPECT_TRUE(d.presentations().empty());
    EXPECT_EQ(focusedName(d), "Plant");
    EXPECT_FALSE(d.key('z', Modifiers(Modifier::alt)));
}

} // namespace keyboard_test
