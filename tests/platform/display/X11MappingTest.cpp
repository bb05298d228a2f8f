// A panel toggled faster than the window manager maps and withdraws it (the hot key pressed a few
// times within milliseconds): on a server of the test's own, a window manager the test holds
// carries out each request only when the test lets it, and the program hears of what the server
// did only when the test turns its loop. However the three interleave, once all is done the panel
// is on screen exactly when the program counts it shown.

#include "platform/display/DrawingContent.h"
#include "platform/display/X11Host.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/OwnXServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <deque>
#include <memory>
#include <string>

namespace x11_mapping_test {

using namespace orvane::platform;
using namespace orvane::platform::display;

namespace {

// A window manager held by the test: it takes the requests to map a window (MapRequest) and to
// withdraw one (the UnmapNotify a withdraw sends the root, for a window that may not be mapped
// yet) as they reach it, and carries them out in that order only when the test says, as a manager
// busy with other work would. It puts no frames around the windows.
struct HeldWindowManager {
    Display* display = nullptr;
    std::deque<XEvent> waiting;

    explicit HeldWindowManager(const std::string& name) : display(XOpenDisplay(name.c_str())) {
        if (!display) return;
        XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(display, False);
    }
    ~HeldWindowManager() {
        if (display) XCloseDisplay(display);
    }
    HeldWindowManager(const HeldWindowManager&) = delete;
    HeldWindowManager& operator=(const HeldWindowManager&) = delete;

    void takeRequests() {
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == MapRequest || (e.type == UnmapNotify && e.xunmap.send_event)) waiting.push_back(e);
        }
    }
    // Carries out the oldest request that has reached it; false when none waits.
    bool actOnOne() {
        takeRequests();
        if (waiting.empty()) return false;
        XEvent e = waiting.front();
        waiting.pop_front();
        if (e.type == MapRequest) XMapWindow(display, e.xmaprequest.window);
        else XUnmapWindow(display, e.xunmap.window);
        XSync(display, False);
        return true;
    }
    int actOnAll() {
        int acted = 0;
        while (actOnOne()) ++acted;
        return acted;
    }
    bool mapped(::Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable;
    }
};

// What a step of a case does:
//   T  the program toggles the panel (hides it when it counts it shown, else shows and activates
//      it, as the hot key does);
//   r  the program's requests so far reach the server (a round trip of its own), while what the
//      server sent back waits for its loop to turn;
//   e  the program hears everything the server sent;
//   w  the window manager carries out the oldest request that has reached it; W: all of them;
//   p  the program's clock passes the time it waits for a map.
struct Case {
    const char* what;
    bool shownFirst;
    const char* steps;
};

} // namespace

TEST(X11WindowMapping, RapidTogglesEndWithThePanelOnScreenExactlyWhenCountedShown) {
    const Case cases[] = {
        {"four toggles, nothing heard between", false, "TTTT"},
        {"four toggles from shown, nothing heard between", true, "TTTT"},
        {"a hide before the map is done", false, "TTrW"},
        {"a show before the manager has acted on a hide issued before the map was done", false, "TTrwTrWe"},
        {"three toggles, the manager mapping after the first hide reached it", false, "TTrwTrWeTrWe"},
        {"four toggles from shown, the manager acting between", true, "TTTrwwTrWe"},
        {"four toggles from shown, the program hearing the hide between", true, "TerTTrwTrWe"},
        {"each toggle heard before the next", false, "TrWeTrWeTrWeTrWe"},
        {"a map the manager keeps too long, then a hide", false, "TTrpW"},
        {"a map the manager keeps too long, then a hide and a show", false, "TTrpTrWe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        orvane::testing::OwnXServer server;
        if (server.name.empty()) GTEST_SKIP() << "Xvfb did not start";
        HeldWindowManager manager(server.name);
        ASSERT_TRUE(manager.display);
        ManualRunLoop loop;
        auto host = X11Host::open(loop, server.name);
        ASSERT_TRUE(host);
        auto options = WindowOptions::panel("Quick Focus", {320, 456});
        options.resizable = false;
        auto panel = host->createWindow(options);
        panel->setContent(std::make_shared<DrawingContent>(nullptr));
        panel->setFrame({300, 200, 320, 456});
        const auto id = static_cast<::Window>(panel->nativeID());

        auto hear = [&] {
            host->sync();
            loop.runUntilIdle();
        };
        // Until neither the manager nor the program has anything left to do.
        auto finish = [&] {
            for (int round = 0; round < 20; ++round) {
                hear();
                if (manager.actOnAll() == 0) {
                    hear();
                    if (manager.actOnAll() == 0) return true;
                }
            }
            return false;
        };
        if (c.shownFirst) {
            panel->showAndActivate();
            ASSERT_TRUE(finish());
            ASSERT_TRUE(manager.mapped(id));
        }
        bool counted = c.shownFirst;
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
            case 'T':
                if (panel->isVisible()) panel->hide();
                else panel->showAndActivate();
                counted = !counted;
                break;
            case 'r': host->pointerLocation(); break;
            case 'e': hear(); break;
            case 'w': manager.actOnOne(); break;
            case 'W': manager.actOnAll(); break;
            case 'p': loop.advance(5); break;
            }
            ASSERT_EQ(panel->isVisible(), counted) << "a toggle after step " << step - c.steps << " did not toggle";
        }
        ASSERT_TRUE(finish());
        EXPECT_EQ(manager.mapped(id), panel->isVisible()) << "on screen: " << manager.mapped(id);
        EXPECT_EQ(panel->isVisible(), counted);
        // Shown, it also has the keyboard: its activation waited for the map as the map did.
        if (counted) {
            EXPECT_TRUE(panel->isKey());
        }
        panel->close();
    }
}

} // namespace x11_mapping_test
