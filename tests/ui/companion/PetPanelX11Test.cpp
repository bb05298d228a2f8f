// The companion's panel on a real X server (a private Xvfb under a window manager): a managed
// utility window kept above others, on every desktop, and above the program's floating panels
// while pinned.

#include "platform/display/X11Fixture.h"

#include "platform/display/detail/AlphaShape.h"
#include "support/ScopedAppearance.h"
#include "support/StoredSession.h"
#include "ui/companion/FennoluxPetWindowController.h"

#include <algorithm>

using namespace orvane;
using namespace orvane::testing;
using orvane::platform::display::detail::AlphaShape;

namespace {

struct PetPanelOnX11 : X11Fixture {
    ScopedAppearance appearance;   // the panel applies the stored theme to the application
    std::unique_ptr<StoredSession> session;
    std::unique_ptr<FennoluxPetWindowController> pet;

    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        session = std::make_unique<StoredSession>(loop);
        pet = std::make_unique<FennoluxPetWindowController>(*session->controller, session->defaults, *host, loop, nullptr, nullptr);
    }
    void TearDown() override {
        pet.reset();
        session.reset();
        X11Fixture::TearDown();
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
