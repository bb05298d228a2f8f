// The time a request for the keyboard carries is what a window manager that guards the keyboard
// (mutter, KWin, xfwm4) weighs against the person's latest input in another program. On a server
// of the test's own, a window manager of the test's reads each request as it comes.

#include "platform/display/DrawingContent.h"
#include "platform/display/X11Host.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/OwnXServer.h"
#include "support/TestWindowManager.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdint>
#include <memory>
#include <string>

namespace x11_activation_test {

using namespace orvane::platform;
using namespace orvane::platform::display;

namespace {

// A key pressed in `window`, dated `time` (another client's event, as the server would send it).
void key(orvane::testing::TestWindowManager& manager, ::Window window, KeySym sym, Time time) {
    for (int type : {KeyPress, KeyRelease}) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.window = window;
        e.xkey.root = manager.root;
        e.xkey.time = time;
        e.xkey.same_screen = True;
        e.xkey.keycode = XKeysymToKeycode(manager.x, sym);
        XSendEvent(manager.x, window, False, NoEventMask, &e);
    }
    XSync(manager.x, False);
}

// The program and the manager each hear what the other did, a few times over.
void hearEachOther(X11Host& host, ManualRunLoop& loop, orvane::testing::TestWindowManager& manager) {
    for (int round = 0; round < 4; ++round) {
        host.sync();
        loop.runUntilIdle();
        manager.act(true);
    }
    host.sync();
}

// Server times wrap around: `a` is at or after `b`.
bool atOrAfter(long a, Time b) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)) >= 0; }

} // namespace

// A server and a window manager of the test's own, and the program's host on that server.
struct X11Activation : ::testing::Test {
    orvane::testing::OwnXServer server;
    std::unique_ptr<orvane::testing::TestWindowManager> manager;
    ManualRunLoop loop;
    std::unique_ptr<X11Host> host;

    void SetUp() override {
        if (server.name.empty()) GTEST_SKIP() << "Xvfb did not start";
        manager = std::make_unique<orvane::testing::TestWindowManager>(server.name);
        ASSERT_TRUE(manager->x);
        host = X11Host::open(loop, server.name);
        ASSERT_TRUE(host);
    }
    void TearDown() override { host.reset(); }
    void exchange() { hearEachOther(*host, loop, *manager); }
    std::shared_ptr<display::Window> shown(const WindowOptions& options) {
        auto w = host->createWindow(options);
        w->setContent(std::make_shared<DrawingContent>(nullptr));
        return w;
    }
};

// A key whose handling shows a window asks for the keyboard with the key's time; work that runs
// after that handling on the same turn (a timer, a message from the bus, another event's handling)
// was not asked for by the key, and asks with the server's time now, never with the older key's:
// the person may have typed in another program since, and the manager would refuse it.
TEST_F(X11Activation, ARequestCarriesTheTimeOfTheInputWhoseHandlingAsksForItAndNoOther) {
    auto& manager = *this->manager;
    auto normal = [&](const char* title) { return shown(WindowOptions::normal(title, {200, 120})); };
    auto earlier = normal("Earlier");
    auto byKey = normal("By the key");
    auto afterIt = normal("After the key");
    auto id = [](const std::shared_ptr<display::Window>& w) { return static_cast<::Window>(w->nativeID()); };
    earlier->showAndActivate();
    exchange();
    ASSERT_TRUE(earlier->isKey());

    display::Window::unhandledKeyHandler() = [&](display::Window&, const KeyEvent& k) {
        if (k.keysym == XK_q) byKey->showAndActivate();
        return k.keysym == XK_q;
    };
    struct Unhook {
        ~Unhook() { display::Window::unhandledKeyHandler() = nullptr; }
    } unhook;

    // Dated long before now, as a key pressed a while ago whose handling comes late.
    key(manager, id(earlier), XK_q, 5);
    exchange();
    ASSERT_TRUE(manager.requestTime.contains(id(byKey)));
    EXPECT_EQ(manager.requestTime[id(byKey)], 5);

    // A key nothing uses, handled; then, on the same turn, work of the program's own.
    key(manager, id(byKey), XK_w, 7);
    host->sync();
    Time before = manager.serverTime();
    afterIt->showAndActivate();
    exchange();
    ASSERT_TRUE(manager.requestTime.contains(id(afterIt)));
    EXPECT_TRUE(atOrAfter(manager.requestTime[id(afterIt)], before))
        << "asked with " << manager.requestTime[id(afterIt)] << ", the server's time was " << before;

    // Shown by the program's own doing, a window asks as its map is done, dated then: a manager
    // that carried out other requests before the map (giving the keyboard back to another program
    // as a question went) dates that program's latest use by its own time, after the showing.
    auto late = normal("Mapped late");
    late->showAndActivate();
    host->sync();
    Time shownAt = manager.serverTime();
    // The manager maps it once the server's clock has moved on.
    while (manager.serverTime() == shownAt) {
    }
    exchange();
    ASSERT_TRUE(manager.requestTime.contains(id(late)));
    EXPECT_TRUE(atOrAfter(manager.requestTime[id(late)], shownAt + 1))
        << "asked with " << manager.requestTime[id(late)] << ", dated as it was shown (" << shownAt << ")";
    for (auto* w : {&earlier, &byKey, &afterIt, &late}) (*w)->close();
    host->sync();
}

} // namespace x11_activation_test

namespace x11_activation_test {

// Another program took the keyboard itself and the manager names no window active yet (it has not
// heard of the focus, late on a busy machine): a window shown and closed gives the keyboard back to
// that program all the same.
TEST_F(X11Activation, TheKeyboardGoesBackWhereTheServerHadItWhenTheManagerNamedNone) {
    auto& manager = *this->manager;
    ::Window other = XCreateSimpleWindow(manager.x, manager.root, 0, 0, 200, 100, 0, 0, 0);
    manager.manage(other);
    manager.name(None);
    XSync(manager.x, False);
    XSetInputFocus(manager.x, other, RevertToParent, CurrentTime);
    XSync(manager.x, False);
    auto dashboard = shown(WindowOptions::normal("Dashboard", {200, 120}));
    dashboard->showAndActivate();
    exchange();
    ASSERT_TRUE(dashboard->isKey());
    dashboard->close();
    exchange();
    EXPECT_TRUE(manager.requestTime.contains(other)) << "the keyboard was not given back";
    ::Window focus = None;
    int revert;
    XGetInputFocus(manager.x, &focus, &revert);
    EXPECT_EQ(focus, other);
}

} // namespace x11_activation_test

namespace x11_activation_test {

// The keyboard goes back only to a window the person had. Where none had it as ours took it (a
// shell's own surface held it for its menu, as GNOME's stage does while "Open ORVANE" is chosen
// from its tray menu; a window the manager keeps for itself, as KWin's while a Wayland program
// has the keyboard; the root), the program leaves the choice to the manager: it neither gives the
// keyboard to that surface nor asks the manager to activate it.
TEST_F(X11Activation, TheKeyboardGoesBackOnlyToAWindowThePersonHad) {
    enum class Holder { shellSurface, managersOwnWindow };
    struct Case {
        const char* name;
        Holder holder;
        bool popup;
    };
    const Case cases[] = {
        {"the popover after a shell's menu", Holder::shellSurface, true},
        {"Quick Focus after a shell's menu", Holder::shellSurface, false},
        {"the popover after the manager's own window", Holder::managersOwnWindow, true},
        {"Quick Focus after the manager's own window", Holder::managersOwnWindow, false},
    };
    auto& manager = *this->manager;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shell's stage covers the screen; the manager's own window is 1 x 1, out of sight.
        const bool shell = c.holder == Holder::shellSurface;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = shell;
        ::Window holder = XCreateWindow(manager.x, manager.root, shell ? 0 : -1, shell ? 0 : -1, shell ? 1024 : 1, shell ? 768 : 1, 0,
                                        CopyFromParent, InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapWindow(manager.x, holder);
        manager.name(None);
        XSetInputFocus(manager.x, holder, RevertToParent, CurrentTime);
        XSync(manager.x, False);
        manager.requestTime.clear();
        auto options = c.popup ? WindowOptions::popup({{900, 0, 24, 20}, PopupEdge::below, 4}, {320, 220}) : WindowOptions::panel("Quick Focus", {320, 220});
        auto window = shown(options);
        window->showAndActivate();
        exchange();
        ASSERT_TRUE(window->isKey());
        window->hide();
        exchange();
        ::Window focus = None;
        int revert;
        XGetInputFocus(manager.x, &focus, &revert);
        EXPECT_NE(focus, holder) << "the keyboard was given to a surface that is no window of the person's";
        for (const auto& [asked, time] : manager.requestTime)
            EXPECT_EQ(asked, static_cast<::Window>(window->nativeID())) << "the manager was asked to activate " << asked << ", no window of the person's";
        window->close();
        XDestroyWindow(manager.x, holder);
        exchange();
    }
}

} // namespace x11_activation_test
