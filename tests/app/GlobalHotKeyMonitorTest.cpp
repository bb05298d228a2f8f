// The Quick Focus hot key on a real X server, pressed through XTest as a person would press it,
// while another program has the keyboard.

#include "platform/display/X11Fixture.h"

#include "app/services/GlobalHotKeyMonitor.h"

namespace global_hot_key_monitor_test {

using namespace orvane;
using namespace orvane::testing;

namespace {

struct HotKeyOnX11 : X11Fixture {
    int runs = 0;
    void press(std::initializer_list<KeySym> modifiers) {
        for (KeySym m : modifiers) key(m, true);
        key(XK_f, true);
        key(XK_f, true);  // held: the keyboard repeats
        key(XK_f, false);
        for (KeySym m : modifiers) key(m, false);
    }
    // Lets every press arrive and every action it posted run.
    void arrive() {
        settle();
        bool turned = false;
        loop.post([&] { turned = true; });
        loop.runUntil([&] { return turned; });
    }
};

} // namespace

TEST_F(HotKeyOnX11, AltSuperFRunsTheActionOncePerPressWhateverProgramIsInFront) {
    GlobalHotKeyMonitor monitor(*host, [this] { ++runs; });
    monitor.registerHotKey();
    monitor.registerHotKey();  // a second registration takes nothing more
    EXPECT_TRUE(monitor.isRegistered());
    focusAnotherProgram();
    settle();

    press({XK_Alt_L, XK_Super_L});
    press({XK_Alt_L, XK_Super_L});
    ASSERT_TRUE(spin([&] { return runs >= 2; }));
    press({XK_Alt_L});
    press({XK_Super_L});
    arrive();
    EXPECT_EQ(runs, 2) << "one run per press, none for Alt+F or Super+F";

    monitor.unregister();
    EXPECT_FALSE(monitor.isRegistered());
    press({XK_Alt_L, XK_Super_L});
    arrive();
    EXPECT_EQ(runs, 2) << "after unregister the key reaches the program no more";
    monitor.unregister();  // harmless

    monitor.registerHotKey();  // and it can be taken again
    press({XK_Alt_L, XK_Super_L});
    ASSERT_TRUE(spin([&] { return runs == 3; }));
}

TEST_F(HotKeyOnX11, ACombinationAnotherProgramHoldsStaysUnregisteredUntilItIsFree) {
    ::Window root = DefaultRootWindow(peer);
    KeyCode f = XKeysymToKeycode(peer, XK_f);
    XGrabKey(peer, f, Mod1Mask | Mod4Mask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(peer, False);
    GlobalHotKeyMonitor monitor(*host, [this] { ++runs; });
    monitor.registerHotKey();
    EXPECT_FALSE(monitor.isRegistered());
    XUngrabKey(peer, f, Mod1Mask | Mod4Mask, root);
    XSync(peer, False);
    monitor.registerHotKey();
    EXPECT_TRUE(monitor.isRegistered());
}

} // namespace global_hot_key_monitor_test
