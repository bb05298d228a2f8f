// The time a request for the keyboard carries is what a window manager that guards the keyboard
// (mutter, KWin, xfwm4) weighs against the person's latest input in another program. On a server
// of the test's own, a window manager of the test's reads each request as it comes.

#include "platform/display/DrawingContent.h"
#include "platform/display/X11Host.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/OwnXServer.h"
#include "support/TestWindowManager.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace x11_activation_test {

using namespace orvane::platform;
using namespace orvane::platform::display;

namespace {

// Maps what it is asked to map, gives the keyboard to what it is asked to activate, and keeps the
// time of each window's latest request for it.
struct NotingWindowManager {
    Display* x = nullptr;
    ::Window root = 0;
    ::Window check = 0;
    Atom active = 0;
    std::map<::Window, long> requestTime;

    explicit NotingWindowManager(const std::string& display) : x(XOpenDisplay(display.c_str())) {
        if (!x) return;
        root = DefaultRootWindow(x);
        check = orvane::testing::becomeWindowManager(x, PropertyChangeMask);
        active = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
    }
    ~NotingWindowManager() {
        if (x) XCloseDisplay(x);
    }
    NotingWindowManager(const NotingWindowManager&) = delete;
    NotingWindowManager& operator=(const NotingWindowManager&) = delete;

    void act() {
        XSync(x, False);
        while (XPending(x) > 0) {
            XEvent e;
            XNextEvent(x, &e);
            if (e.type == MapRequest) {
                XMapWindow(x, e.xmaprequest.window);
            } else if (e.type == ClientMessage && e.xclient.message_type == active) {
                requestTime[e.xclient.window] = e.xclient.data.l[1];
                long value = static_cast<long>(e.xclient.window);
                XChangeProperty(x, root, active, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
                XSetInputFocus(x, e.xclient.window, RevertToParent, CurrentTime);
            }
        }
        XSync(x, False);
    }

    // The server's time now, as a property change dates it.
    Time serverTime() {
        XChangeProperty(x, check, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent e;
        XWindowEvent(x, check, PropertyChangeMask, &e);
        return e.xproperty.time;
    }

    // A key pressed in `window`, dated `time` (another client's event, as the server would send it).
    void key(::Window window, KeySym sym, Time time) {
        for (int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey.type = type;
            e.xkey.window = window;
            e.xkey.root = root;
            e.xkey.time = time;
            e.xkey.same_screen = True;
            e.xkey.keycode = XKeysymToKeycode(x, sym);
            XSendEvent(x, window, False, NoEventMask, &e);
        }
        XSync(x, False);
    }
};

// The program and the manager each hear what the other did, a few times over.
void hearEachOther(X11Host& host, ManualRunLoop& loop, NotingWindowManager& manager) {
    for (int round = 0; round < 4; ++round) {
        host.sync();
        loop.runUntilIdle();
        manager.act();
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
    NotingWindowManager manager(server.name);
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
    manager.key(id(earlier), XK_q, 5);
    exchange();
    ASSERT_TRUE(manager.requestTime.contains(id(byKey)));
    EXPECT_EQ(manager.requestTime[id(byKey)], 5);

    // A key nothing uses, handled; then, on the same turn, work of the program's own.
    manager.key(id(byKey), XK_w, 7);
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
    NotingWindowManager manager(server.name);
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
