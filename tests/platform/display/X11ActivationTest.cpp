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

// A key whose handling shows a window asks for the keyboard with the key's time; work that runs
// after that handling on the same turn (a timer, a message from the bus, another event's handling)
// was not asked for by the key, and asks with the server's time now, never with the older key's:
// the person may have typed in another program since, and the manager would refuse it.
TEST(X11Activation, ARequestCarriesTheTimeOfTheInputWhoseHandlingAsksForItAndNoOther) {
    orvane::testing::OwnXServer server;
    if (server.name.empty()) GTEST_SKIP() << "Xvfb did not start";
    orvane::testing::TestWindowManager manager(server.name);
    ASSERT_TRUE(manager.x);
    ManualRunLoop loop;
    auto host = X11Host::open(loop, server.name);
    ASSERT_TRUE(host);
    auto exchange = [&] { hearEachOther(*host, loop, manager); };
    auto shown = [&](const char* title) {
        auto w = host->createWindow(WindowOptions::normal(title, {200, 120}));
        w->setContent(std::make_shared<DrawingContent>(nullptr));
        return w;
    };
    auto earlier = shown("Earlier");
    auto byKey = shown("By the key");
    auto afterIt = shown("After the key");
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
    auto late = shown("Mapped late");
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
TEST(X11Activation, TheKeyboardGoesBackWhereTheServerHadItWhenTheManagerNamedNone) {
    orvane::testing::OwnXServer server;
    if (server.name.empty()) GTEST_SKIP() << "Xvfb did not start";
    orvane::testing::TestWindowManager manager(server.name);
    ASSERT_TRUE(manager.x);
    ::Window other = XCreateSimpleWindow(manager.x, manager.root, 0, 0, 200, 100, 0, 0, 0);
    XMapWindow(manager.x, other);
    XSync(manager.x, False);
    XSetInputFocus(manager.x, other, RevertToParent, CurrentTime);
    XSync(manager.x, False);
    ManualRunLoop loop;
    auto host = X11Host::open(loop, server.name);
    ASSERT_TRUE(host);
    auto dashboard = host->createWindow(WindowOptions::normal("Dashboard", {200, 120}));
    dashboard->setContent(std::make_shared<DrawingContent>(nullptr));
    auto exchange = [&] { hearEachOther(*host, loop, manager); };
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
