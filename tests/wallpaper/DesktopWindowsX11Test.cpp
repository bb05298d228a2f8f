// The wallpaper's desktop windows on a real X server (a private Xvfb): one per monitor, typed and
// stacked as the desktop, below another program's desktop window (the desktop icons), showing
// the scene.

#include "platform/display/X11Fixture.h"

#include "platform/scene/SpriteNode.h"
#include "support/StoredSession.h"
#include "wallpaper/WallpaperWindowController.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace desktop_windows_x11_test {

using namespace orvane;
using namespace orvane::testing;

namespace {

struct DesktopWindowsOnX11 : X11Fixture {
    std::unique_ptr<StoredSession> session;
    std::unique_ptr<WallpaperWindowController> wallpaper;
    std::vector<Atom> monitors;
    ::Window icons = 0;

    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        session = std::make_unique<StoredSession>(loop);
    }
    void TearDown() override {
        wallpaper.reset();
        session.reset();
        if (peer) {
            ::Window root = DefaultRootWindow(peer);
            for (Atom name : monitors) XRRDeleteMonitor(peer, root, name);
            if (icons) XDestroyWindow(peer, icons);
            XSync(peer, False);
        }
        X11Fixture::TearDown();
    }

    // Two monitors more on the server's 1280 × 800 screen, as a second and third screen would add.
    void twoMonitors() {
        ::Window root = DefaultRootWindow(peer);
        int major = 1, minor = 5;
        XRRQueryVersion(peer, &major, &minor);
        auto add = [&](const char* name, int x, int y, int w, int h, bool primary) {
            XRRMonitorInfo* m = XRRAllocateMonitor(peer, 0);
            m->name = atom(name);
            m->primary = primary ? True : False;
            m->x = x;
            m->y = y;
            m->width = w;
            m->height = h;
            m->mwidth = w / 4;
            m->mheight = h / 4;
            XRRSetMonitor(peer, root, m);
            monitors.push_back(m->name);
            XFree(m);
        };
        add("ORVANE-WALLPAPER-LEFT", 0, 0, 640, 800, true);
        add("ORVANE-WALLPAPER-RIGHT", 640, 0, 640, 400, false);
        auto named = [&](const std::string& name) {
            auto screens = host->screens();
            return std::any_of(screens.begin(), screens.end(), [&](const display::Screen& s) { return s.name == name; });
        };
        ASSERT_TRUE(spin([&] { return named("ORVANE-WALLPAPER-LEFT") && named("ORVANE-WALLPAPER-RIGHT"); }));
    }

    // Another program's desktop window over the whole screen, see-through where it shows no icon,
    // as GNOME's desktop icons are: the forest shows below it in a window of its own.
    void desktopIcons() {
        ::Window root = DefaultRootWindow(peer);
        XVisualInfo argb{};
        ASSERT_TRUE(XMatchVisualInfo(peer, DefaultScreen(peer), 32, TrueColor, &argb));
        XSetWindowAttributes a{};
        a.colormap = XCreateColormap(peer, root, argb.visual, AllocNone);
        a.background_pixel = 0x80204020;
        a.border_pixel = 0;
        icons = XCreateWindow(peer, root, 0, 0, 1280, 800, 0, 32, InputOutput, argb.visual,
                              CWColormap | CWBackPixel | CWBorderPixel, &a);
        Atom desktopType = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        XChangeProperty(peer, icons, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&desktopType), 1);
        XClassHint hint{const_cast<char*>("gjs"), const_cast<char*>("Gjs")};
        XSetClassHint(peer, icons, &hint);
        XMapWindow(peer, icons);
        XSync(peer, False);
        ASSERT_TRUE(spin([&] { return attributes(icons).map_state == IsViewable; }));
    }

    // The root's children from the bottom of the stack up.
    std::vector<::Window> stacking() {
        ::Window root = DefaultRootWindow(peer), parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<::Window> order;
        if (XQueryTree(peer, root, &root, &parent, &children, &count)) order.assign(children, children + count);
        if (children) XFree(children);
        return order;
    }
    // The window's place in the stack: that of its top-level ancestor (a window manager's frame
    // around it, or the window itself).
    std::size_t depth(::Window w) {
        ::Window root = DefaultRootWindow(peer);
        for (;;) {
            ::Window r = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(peer, w, &r, &parent, &children, &count)) break;
            if (children) XFree(children);
            if (parent == root || parent == 0) break;
            w = parent;
        }
        auto order = stacking();
        return std::size_t(std::find(order.begin(), order.end(), w) - order.begin());
    }
};

} // namespace

TEST_F(DesktopWindowsOnX11, OneDesktopWindowPerMonitorBelowTheDesktopIconsShowingTheScene) {
    twoMonitors();
    desktopIcons();
    wallpaper = std::make_unique<WallpaperWindowController>(*session->controller, *host, loop);
    WallpaperSettings settings = session->controller->wallpaperSettings().get();
    settings.displayMode = WallpaperDisplayMode::allScreens;
    // Saved, as the settings page does: the controller applies the stored settings again whenever
    // the desktop's windows change, which the host may notice only now.
    ASSERT_TRUE(session->controller->saveWallpaperSettings(settings));
    auto screens = host->screens();
    ASSERT_GE(screens.size(), 3u);
    ASSERT_EQ(wallpaper->renderWindows().size(), screens.size());
    // A window manager maps the windows a moment after the program asked.
    ASSERT_TRUE(spin([&] {
        for (auto& [number, window] : wallpaper->renderWindows())
            if (!viewable(window->window())) return false;
        return true;
    }));
    settle();

    for (const display::Screen& screen : screens) {
        ASSERT_TRUE(wallpaper->renderWindows().count(screen.displayNumber)) << screen.name;
        auto& window = wallpaper->renderWindows().at(screen.displayNumber);
        EXPECT_EQ(window->window().frame(), screen.frame) << screen.name;
        EXPECT_EQ(window->contentView()->displayIdentifier(), *screen.uuid);
        auto xid = static_cast<::Window>(window->window().nativeID());
        EXPECT_TRUE(has(atomsOf(xid, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DESKTOP"));
        EXPECT_TRUE(has(atomsOf(xid, "_NET_WM_STATE"), "_NET_WM_STATE_BELOW"));
        EXPECT_TRUE(onAllDesktops(xid));
        EXPECT_LT(depth(xid), depth(icons));
    }

    // Applying again keeps them below, never raised over the icons.
    wallpaper->refresh();
    settle();
    for (auto& [number, window] : wallpaper->renderWindows())
        EXPECT_LT(depth(static_cast<::Window>(window->window().nativeID())), depth(icons));

    // The scene reaches the screen, which shows it once the icons are out of the way (a covered
    // window's pixels cannot be read back).
    XUnmapWindow(peer, icons);
    XSync(peer, False);
    auto leftScreen = std::find_if(screens.begin(), screens.end(), [](auto& s) { return s.name == "ORVANE-WALLPAPER-LEFT"; });
    WallpaperWindow& left = *wallpaper->renderWindows().at(leftScreen->displayNumber);
    EXPECT_EQ(left.window().frame(), (display::Rect{0, 0, 640, 800}));
    auto scene = left.contentView()->scene();
    auto meadow = platform::scene::SpriteNode::make(platform::scene::Color{0.2, 0.6, 0.3, 1}, scene->size());
    meadow->setPosition({scene->size().width / 2, scene->size().height / 2});
    meadow->setZPosition(100);  // over the landscape
    scene->addChild(meadow);
    left.contentView()->rendererView().renderFrame();
    auto xid = static_cast<::Window>(left.window().nativeID());
    EXPECT_TRUE(spin([&] { return near(pixelAt(xid, 100, 100), 0x33994d); })) << std::hex << pixelAt(xid, 100, 100);
    screenshot(xid, "wallpaper-desktop-window");

    // Hiding the wallpaper closes every window.
    settings.isWallpaperHidden = true;
    ASSERT_TRUE(session->controller->saveWallpaperSettings(settings));
    settle();
    auto order = stacking();
    EXPECT_EQ(std::find(order.begin(), order.end(), xid), order.end());
    EXPECT_TRUE(host->windows().empty());
}

} // namespace desktop_windows_x11_test
