// A window manager switching desktops names the new desktop, names no window active and only then
// takes the focus from the window that had it: the program reads the focus in between, on a busy
// machine now and then. On a server of the test's own, a window manager of the test's takes each
// of those steps when the test says, and the program reads after each.

#include "platform/display/DrawingContent.h"
#include "platform/display/X11Host.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/OwnXServer.h"
#include "support/TestWindowManager.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <vector>

namespace x11_desktop_switch_test {

using namespace orvane::platform;
using namespace orvane::platform::display;

TEST(X11DesktopSwitch, TheProgramStaysActiveThroughTheManagersStepsAndUntilAnotherProgramHasTheKeyboard) {
    orvane::testing::OwnXServer server;
    if (server.name.empty()) GTEST_SKIP() << "Xvfb did not start";
    orvane::testing::TestWindowManager manager(server.name);
    ASSERT_TRUE(manager.x);
    Display* x = manager.x;
    auto setRoot = [&](const char* property, Atom type, long value) {
        XChangeProperty(x, manager.root, XInternAtom(x, property, False), type, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&value), 1);
        XSync(x, False);
    };
    setRoot("_NET_CURRENT_DESKTOP", XA_CARDINAL, 0);
    ManualRunLoop loop;
    auto host = X11Host::open(loop, server.name);
    ASSERT_TRUE(host);
    // The program reads all that reached it.
    auto read = [&] {
        host->sync();
        loop.runUntilIdle();
    };
    auto dashboard = host->createWindow(WindowOptions::normal("ORVANE", {200, 120}));
    dashboard->setContent(std::make_shared<DrawingContent>(nullptr));
    dashboard->showAndActivate();
    for (int round = 0; round < 4; ++round) {
        read();
        manager.act(true);
    }
    read();
    ASSERT_TRUE(dashboard->isKey());
    ASSERT_TRUE(host->isActive());
    std::vector<bool> active;
    auto heard = host->activeChanged.connect([&](bool a) { active.push_back(a); });

    auto dashboardID = static_cast<::Window>(dashboard->nativeID());
    for (long next : {2L, 1L, 0L}) {
        SCOPED_TRACE(next);
        setRoot("_NET_CURRENT_DESKTOP", XA_CARDINAL, next);
        setRoot("_NET_ACTIVE_WINDOW", XA_WINDOW, None);
        read();  // the focus still where it was
        XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(x, False);
        read();
        setRoot("_NET_ACTIVE_WINDOW", XA_WINDOW, None);  // said again, as openbox does
        read();
        EXPECT_TRUE(host->isActive());
    }
    // Back on the first desktop the manager gives the dashboard the keyboard again.
    XSetInputFocus(x, dashboardID, RevertToParent, CurrentTime);
    manager.name(dashboardID);
    XSync(x, False);
    read();
    EXPECT_TRUE(dashboard->isKey());
    EXPECT_EQ(active, std::vector<bool>{}) << "the program never became inactive";

    // Another program takes the keyboard on this desktop.
    ::Window other = XCreateSimpleWindow(x, manager.root, 300, 300, 100, 100, 0, 0, 0);
    XMapWindow(x, other);
    XSync(x, False);
    manager.name(other);
    XSetInputFocus(x, other, RevertToParent, CurrentTime);
    XSync(x, False);
    read();
    EXPECT_FALSE(host->isActive());
    EXPECT_EQ(active, std::vector<bool>{false});
    dashboard->close();
    read();
}

} // namespace x11_desktop_switch_test
