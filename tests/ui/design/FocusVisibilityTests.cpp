/*
 * Checks when keyboard focus rings appear, first as a plain function from event to report, then
 * through the modifier in two live windows. An event reports true to show the rings, false to hide
 * them or nothing to leave them alone. The modifier keeps the answer for its own window and passes
 * it down the environment, where showsKeyboardFocus and the platform's own focus effect both
 * follow it. Events still go on to the focused or clicked control.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewDriver.h"
#include "ui/design/OrvaneFocusVisibility.h"

#include <gtest/gtest.h>

namespace focus_visibility_test {

using namespace orvane;
using namespace orvane::platform::ui;
namespace display = orvane::platform::display;
namespace keys = orvane::platform::display::keys;
using display::Modifier;

namespace {

// Under X11 and Wayland keymaps, Shift-Tab usually arrives as this keysym instead of Tab with
// Shift held, so it needs a case of its own.
constexpr std::uint32_t isoLeftTab = 0xfe20;

// Two buttons and a field; the rings flag as the views below the modifier read it.
struct Window {
    // The fields are shared pointers so that whichever copy of Window the view holds, the test
    // sees its writes through a and b.
    std::shared_ptr<bool> shows = std::make_shared<bool>(false);
    std::shared_ptr<int> clicks = std::make_shared<int>(0);
    std::shared_ptr<std::string> typed = std::make_shared<std::string>();
    // The flag is written when body runs, so a test reads the value as of the last evaluation. The
    // callbacks capture copies of the pointers, not this, and so don't depend on the Window
    // staying alive.
    View body(Context& context) const {
        *shows = showsKeyboardFocus(context.environment());
        auto c = clicks;
        auto t = typed;
        Binding<std::string> text([t] { return *t; }, [t](std::string v) { *t = std::move(v); });
        return VStack({Button("First", [c] { ++*c; }), Button("Second", [] {}), TextField("Intention", text).frame({.width = 160})});
    }
};

display::PointerEvent pointer(display::PointerEvent::Kind kind, display::PointerButton button) {
    display::PointerEvent e;
    e.kind = kind;
    e.button = button;
    // Presses and releases count as one click; moves and drags carry 0.
    e.clickCount = kind == display::PointerEvent::Kind::press || kind == display::PointerEvent::Kind::release ? 1 : 0;
    return e;
}
display::KeyEvent key(std::uint32_t keysym, display::Modifiers modifiers = {}, display::KeyEvent::Kind kind = display::KeyEvent::Kind::press) {
    display::KeyEvent e;
    e.kind = kind;
    e.keysym = keysym;
    e.modifiers = modifiers;
    return e;
}

} // namespace

TEST(KeyboardFocusVisibility, NavigationKeysShowRingsAndPointerPressesHideThem) {
    using P = display::PointerEvent::Kind;
    using B = display::PointerButton;
    using R = display::KeyEvent::Kind;
    struct Case {
        const char* what;
        WindowEvent event;
        std::optional<bool> report;
    };
    // Caps Lock and Num Lock don't stop a key from counting as navigation, and neither does Shift
    // on Shift-Tab, but Control, Alt and Super do. Only the press of a key or button reports
    // anything.
    const Case cases[] = {
        {"Tab", key(keys::tab), true},
        {"Shift-Tab", key(isoLeftTab, Modifier::shift), true},
        {"Left", key(keys::left), true},
        {"Right", key(keys::right), true},
        {"Up", key(keys::up), true},
        {"Down", key(keys::down), true},
        {"Space", key(keys::space), true},
        {"Return", key(keys::returnKey), true},
        {"keypad Enter", key(keys::keypadEnter, Modifier::numLock), true},
        {"Tab with Caps Lock", key(keys::tab, Modifier::capsLock), true},
        {"Control-Tab", key(keys::tab, Modifier::control), std::nullopt},
        {"Alt-Left", key(keys::left, Modifier::alt), std::nullopt},
        {"Super-Return", key(keys::returnKey, Modifier::super), std::nullopt},
        {"a letter", key('a'), std::nullopt},
        {"Escape", key(keys::escape), std::nullopt},
        {"Tab released", key(keys::tab, {}, R::release), std::nullopt},
        {"left press", pointer(P::press, B::left), false},
        {"right press", pointer(P::press, B::right), false},
        {"middle press", pointer(P::press, B::middle), false},
        {"back press", pointer(P::press, B::back), false},
        {"forward press", pointer(P::press, B::forward), false},
        {"release", pointer(P::release, B::left), std::nullopt},
        {"move", pointer(P::move, B::none), std::nullopt},
        {"drag", pointer(P::drag, B::left), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(keyboardFocusReport(c.event), c.report) << c.what;
}

TEST(KeyboardFocusVisibility, EachWindowFollowsItsOwnInputAndEventsStillReachTheirTargets) {
    Window a, b;
    ViewDriver first(View(a).modifier(OrvaneFocusVisibilityModifier{}), {300, 200});
    ViewDriver second(View(b).modifier(OrvaneFocusVisibilityModifier{}), {300, 200});
    first.setWindowFocused(true);
    // Reads the platform's own ring setting at a button, which has to agree with the flag that
    // Window records.
    auto ringsAllowed = [&] { return first.label("First").node().environment().focusEffectEnabled; };

    // A fresh window: no rings, and the platform draws none either.
    EXPECT_FALSE(*a.shows);
    EXPECT_FALSE(ringsAllowed());

    // Shift-Tab shows them and still moves the focus.
    first.key(isoLeftTab, Modifier::shift);
    EXPECT_TRUE(*a.shows);
    EXPECT_TRUE(ringsAllowed());
    EXPECT_NE(first.graph().focusedNode(), nullptr);
    EXPECT_FALSE(*b.shows);

    // Moves, releases, scrolls and key releases change nothing; nor does a click in another window.
    first.hover({290, 190});
    first.releasePointer({290, 190});
    first.scroll({150, 100}, 0, 3);
    first.graph().keyEvent(key('a', {}, display::KeyEvent::Kind::release));
    second.tap(second.label("First"));
    EXPECT_EQ(*b.clicks, 1);
    EXPECT_TRUE(*a.shows);

    // A click here hides them and still reaches its button.
    first.tap(first.label("First"));
    EXPECT_EQ(*a.clicks, 1);
    EXPECT_FALSE(*a.shows);
    EXPECT_FALSE(ringsAllowed());

    // Shortcuts with Control, Alt or Super are not navigation.
    first.key(keys::tab, Modifier::control);
    first.key(keys::left, Modifier::alt);
    first.key(keys::returnKey, Modifier::super);
    EXPECT_FALSE(*a.shows);

    // Letters typed into a field change nothing; a space typed there shows the rings.
    first.tap(first.label("Intention"));
    first.type("Read");
    EXPECT_FALSE(*a.shows);
    // Space counts as a navigation key even inside a field, yet it is still typed: the text ends
    // as "Read " with its trailing space.
    first.type(" ");
    EXPECT_TRUE(*a.shows);
    EXPECT_EQ(*a.typed, "Read ");

    // Right and middle presses hide them too.
    for (auto button : {display::PointerButton::right, display::PointerButton::middle}) {
        // Return shows the rings again in each round, so both buttons are tested from the visible
        // state.
        first.key(keys::returnKey);
        EXPECT_TRUE(*a.shows);
        display::PointerEvent press = pointer(display::PointerEvent::Kind::press, button);
        press.location = {290, 190};
        first.graph().pointerEvent(press);
        // The press went straight to the graph, so an update has to run body before the recorded
        // flag is read.
        first.update();
        EXPECT_FALSE(*a.shows);
        // The matching release keeps the button from still being held when the next round starts.
        press.kind = display::PointerEvent::Kind::release;
        first.graph().pointerEvent(press);
    }
}

} // namespace focus_visibility_test
