// The companion's panel on a real X server (a private Xvfb under a window manager): a managed
// utility window kept above others, on every desktop, and above the program's floating panels
// while pinned.

#include "PetPanelX11Fixture.h"

#include "platform/display/detail/AlphaShape.h"
#include "support/OwnXServer.h"

#include <algorithm>

using namespace orvane;
using namespace orvane::testing;
using orvane::platform::display::detail::AlphaShape;

namespace {

struct PetPanelOnX11 : PetPanelX11Fixture {
    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        makePet();
    }

    // The window's top-level ancestor (the manager's frame around it, or itself).
    ::Window topLevel(::Window w) {
        ::Window root = DefaultRootWindow(peer);
        for (;;) {
            ::Window r = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(peer, w, &r, &parent, &children, &count)) return w;
            if (children) XFree(children);
            if (parent == root || parent == 0) return w;
            w = parent;
        }
    }
    // Whether `upper` is stacked above `lower`.
    bool above(::Window upper, ::Window lower) {
        ::Window root = DefaultRootWindow(peer), parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<::Window> order;
        if (XQueryTree(peer, root, &root, &parent, &children, &count)) order.assign(children, children + count);
        if (children) XFree(children);
        auto at = [&](::Window w) { return std::find(order.begin(), order.end(), topLevel(w)) - order.begin(); };
        return at(upper) > at(lower);
    }
};

} // namespace

TEST_F(PetPanelOnX11, AManagedUtilityPanelAboveOthersOnEveryDesktop) {
    pet->show();
    auto& panel = *pet->panel();
    ASSERT_TRUE(spin([&] { return viewable(panel); }));
    settle();
    ::Window p = static_cast<::Window>(panel.nativeID());
    EXPECT_TRUE(has(atomsOf(p, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_UTILITY"));
    EXPECT_TRUE(has(atomsOf(p, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(has(atomsOf(p, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(onAllDesktops(p));
    EXPECT_FALSE(attributes(p).override_redirect);
    XWMHints* hints = XGetWMHints(peer, p);
    ASSERT_TRUE(hints);
    EXPECT_FALSE(hints->input);  // never takes the keyboard
    XFree(hints);
    char* title = nullptr;
    XFetchName(peer, p, &title);
    EXPECT_STREQ(title, "Pibbet");
    if (title) XFree(title);

    // Pinned, it stays above a floating panel shown after it.
    auto other = host->createWindow(WindowOptions::panel("Quick Focus", {200, 120}));
    other->show();
    ASSERT_TRUE(spin([&] { return viewable(*other); }));
    settle();
    ::Window o = static_cast<::Window>(other->nativeID());
    EXPECT_TRUE(spin([&] { return above(p, o); }));

    // Unpinned, it is one floating panel among others, still above normal windows.
    pet->togglePinnedAboveFloatingWindows();
    EXPECT_EQ(panel.options().level, WindowLevel::floating);
    settle();
    EXPECT_TRUE(has(atomsOf(p, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(viewable(panel));
    pet->close();
}

// Around the pet the panel draws nothing, and there the desktop shows: cut to the pet's shape on
// a bare desktop, and blended by a compositor while one runs.
TEST_F(PetPanelOnX11, TheDesktopShowsAroundThePetWithAndWithoutACompositor) {
    const unsigned long desktop = 0x4060a0;
    paintDesktop(desktop);
    pet->show();
    auto& panel = *pet->panel();
    auto drawn = [&] { return viewable(panel) && !panel.needsDisplay(); };
    // On a bare desktop the pet's soft edges are cut away where they are mostly clear; a
    // compositor blends them, so there only what is wholly clear must show the desktop as it is.
    auto showsTheDesktop = [&](const std::string& name, std::uint32_t clearBelow) {
        int hiding = -1;
        spin([&] { return drawn() && (hiding = pixelsHidingTheDesktop(panel, desktop, name, clearBelow)) == 0; });
        return hiding;
    };
    ASSERT_TRUE(spin(drawn));
    EXPECT_EQ(showsTheDesktop("pet-bare", AlphaShape::opaqueAlpha), 0);

    if (!startCompositor()) GTEST_SKIP() << "xcompmgr cannot start";
    ASSERT_TRUE(spin([&] { return host->hasCompositor(); }));
    EXPECT_EQ(showsTheDesktop("pet-composited", 1), 0);

    // The compositor goes: the panel is cut to the pet again.
    stopCompositor();
    ASSERT_TRUE(spin([&] { return !host->hasCompositor(); }));
    EXPECT_EQ(showsTheDesktop("pet-bare-again", AlphaShape::opaqueAlpha), 0);
    pet->close();
}

namespace {

// A window manager of the test's own on a server of its own, which does with a request made while
// the window is withdrawn what the tester's GNOME was seen to do: it moves the window and drops the
// size. A window it manages gets what it asks for.
struct PetPanelUnderForgetfulManager : PetPanelX11Fixture {
    OwnXServer server{1280, 800};
    ::Window check = 0;

    std::string serverName() const override { return server.name; }
    void SetUp() override {
        if (server.name.empty()) GTEST_SKIP() << "Xvfb did not start";
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ::Window root = DefaultRootWindow(peer);
        XSelectInput(peer, root, SubstructureRedirectMask | SubstructureNotifyMask);
        check = XCreateSimpleWindow(peer, root, -10, -10, 1, 1, 0, 0, 0);
        XChangeProperty(peer, root, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&check), 1);
        XChangeProperty(peer, check, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&check), 1);
        Atom supported[] = {atom("_NET_WM_WINDOW_TYPE"), atom("_NET_WM_WINDOW_TYPE_DESKTOP"), atom("_NET_WM_WINDOW_TYPE_UTILITY")};
        XChangeProperty(peer, root, atom("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(supported), 3);
        onPeerEvent = [this](XEvent& e) { manage(e); };
        settle();
        makePet();
    }
    void TearDown() override {
        PetPanelX11Fixture::TearDown();
        onPeerEvent = nullptr;
    }
    void manage(XEvent& e) {
        if (e.type == MapRequest) {
            XMapWindow(peer, e.xmaprequest.window);
        } else if (e.type == ConfigureRequest) {
            const XConfigureRequestEvent& r = e.xconfigurerequest;
            XWindowChanges changes{};
            changes.x = r.x;
            changes.y = r.y;
            changes.width = r.width;
            changes.height = r.height;
            unsigned mask = r.value_mask & (CWX | CWY | CWWidth | CWHeight);
            if (attributes(r.window).map_state == IsUnmapped) mask &= CWX | CWY;
            XConfigureWindow(peer, r.window, mask, &changes);
        }
        XFlush(peer);
    }
    bool at(const XRectangle& r, int x, int y, int width, int height) {
        return r.x == x && r.y == y && r.width == width && r.height == height;
    }
};

} // namespace

// Hidden, the pet comes for the music and goes with it; what the manager dropped of the requests
// made while the panel was withdrawn, the panel asks again once shown: the companion at its size,
// and the pet shown again where it stood at its own.
TEST_F(PetPanelUnderForgetfulManager, ThePanelTakesTheFrameItAskedForWhileWithdrawnOnceShown) {
    pet->show();
    ASSERT_TRUE(spin([&] { return viewable(*pet->panel()); }));
    pet->panel()->setFrame({500, 200, 220, 260});
    // The screen is 800 high: a frame 200 up from the bottom, 260 high, has its top at 340.
    ASSERT_TRUE(spin([&] { return at(onServer(), 500, 340, 220, 260); }));
    auto& youtube = session->controller->sessionAudio().youtube();
    pet->hide();
    ASSERT_TRUE(spin([&] { return !viewable(*pet->panel()); }));

    youtube.isPresented.set(true);
    ASSERT_TRUE(spin([&] { return pet->showsAudioControls() && viewable(*pet->panel()); }));
    EXPECT_TRUE(spin([&] { return at(onServer(), 414, 77, 392, 523); })) << onServer().x << "," << onServer().y << " "
                                                                         << onServer().width << "x" << onServer().height;

    youtube.isPresented.set(false);
    ASSERT_TRUE(spin([&] { return !pet->showsAudioControls() && !viewable(*pet->panel()); }));
    settle();
    pet->show();
    EXPECT_EQ(pet->panel()->frame(), (Rect{500, 200, 220, 260}));
    EXPECT_TRUE(spin([&] { return viewable(*pet->panel()) && at(onServer(), 500, 340, 220, 260); }))
        << onServer().x << "," << onServer().y << " " << onServer().width << "x" << onServer().height;
}
