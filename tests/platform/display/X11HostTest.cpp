#include "X11Fixture.h"
#include "XSettingsManager.h"

#include "platform/display/DrawingContent.h"
#include "platform/display/X11Host.h"
#include "platform/runloop/MainRunLoop.h"
#include "support/ChildProcess.h"
#include "support/PrivateBus.h"
#include "support/ProcessSettings.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <cairo.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <filesystem>
#include <fstream>

namespace x11_host_test {

using namespace orvane::platform;
using namespace orvane::platform::display;

using orvane::testing::X11Fixture;
using orvane::testing::near;
using orvane::testing::PrivateBus;
using orvane::testing::spawnWith;
using orvane::testing::stopProcess;
using orvane::testing::Xvfb;

namespace {

// A sample face for each kind of window: a coloured body, a darker band and a frame line.
std::shared_ptr<DrawingContent> sample(double r, double g, double b) {
    return std::make_shared<DrawingContent>([r, g, b](cairo_t* cr, Size size, const Rect&) {
        cairo_set_source_rgba(cr, r, g, b, 1);
        cairo_new_path(cr);
        double radius = 14;
        cairo_arc(cr, radius, radius, radius, M_PI, 1.5 * M_PI);
        cairo_arc(cr, size.width - radius, radius, radius, 1.5 * M_PI, 2 * M_PI);
        cairo_arc(cr, size.width - radius, size.height - radius, radius, 0, 0.5 * M_PI);
        cairo_arc(cr, radius, size.height - radius, radius, 0.5 * M_PI, M_PI);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, r * 0.5, g * 0.5, b * 0.5, 1);
        cairo_rectangle(cr, 0, size.height - 30, size.width, 16);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 2);
        cairo_rectangle(cr, 10, 10, size.width - 20, 20);
        cairo_stroke(cr);
    });
}

} // namespace

TEST_F(X11Fixture, EachKindOfWindowCarriesItsPropertiesAndShowsItsDrawing) {
    auto normalOptions = WindowOptions::normal("ORVANE", {300, 200});
    normalOptions.frame = Rect{100, 100, 300, 200};
    normalOptions.minSize = Size{200, 150};
    normalOptions.background = {0.96, 0.92, 0.85, 1};
    auto normal = host->createWindow(normalOptions);
    auto panelOptions = WindowOptions::panel("Quick Focus", {160, 220});
    panelOptions.transparent = true;
    panelOptions.background = {0, 0, 0, 0};
    auto panel = host->createWindow(panelOptions);
    auto desktop = host->createWindow(WindowOptions::desktop({0, 0, 1280, 800}));
    auto popup = host->createWindow(WindowOptions::popup({{600, 700, 24, 24}, PopupEdge::below, 0}, {180, 120}));
    normal->setContent(sample(0.85, 0.45, 0.2));
    panel->setContent(sample(0.2, 0.55, 0.35));
    desktop->setContent(sample(0.15, 0.3, 0.2));
    popup->setContent(sample(0.3, 0.35, 0.6));
    for (auto& w : {desktop, normal, panel, popup}) w->show();
    ASSERT_TRUE(spin([&] {
        return !normal->needsDisplay() && !popup->needsDisplay() && viewable(*desktop) && viewable(*normal) &&
               viewable(*panel) && viewable(*popup);
    }));
    settle();

    auto n = static_cast<::Window>(normal->nativeID());
    auto p = static_cast<::Window>(panel->nativeID());
    auto d = static_cast<::Window>(desktop->nativeID());
    auto u = static_cast<::Window>(popup->nativeID());

    EXPECT_TRUE(has(atomsOf(n, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL"));
    EXPECT_TRUE(has(atomsOf(n, "WM_PROTOCOLS"), "WM_DELETE_WINDOW"));
    char* title = nullptr;
    XFetchName(peer, n, &title);
    EXPECT_STREQ(title, "ORVANE");
    XFree(title);
    XSizeHints hints{};
    long supplied;
    XGetWMNormalHints(peer, n, &hints, &supplied);
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, 200);
    EXPECT_EQ(hints.min_height, 150);
    // Screen frame (100, 100) from the bottom-left of an 800-high screen: 500 from the top.
    auto na = rootGeometry(n);
    EXPECT_EQ(na.x, 100);
    EXPECT_EQ(na.y, 500);
    EXPECT_EQ(na.width, 300);

    EXPECT_TRUE(has(atomsOf(p, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_UTILITY"));
    auto panelState = atomsOf(p, "_NET_WM_STATE");
    EXPECT_TRUE(has(panelState, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(onAllDesktops(p));
    EXPECT_TRUE(has(panelState, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_EQ(attributes(p).depth, 32);  // per-pixel transparency

    EXPECT_TRUE(has(atomsOf(d, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DESKTOP"));
    auto desktopState = atomsOf(d, "_NET_WM_STATE");
    EXPECT_TRUE(has(desktopState, "_NET_WM_STATE_BELOW"));
    EXPECT_TRUE(onAllDesktops(d));
    int count = -1, ordering;
    XRectangle* inputRects = XShapeGetRectangles(peer, d, ShapeInput, &count, &ordering);
    EXPECT_EQ(count, 0);  // clicks go through to the desktop
    if (inputRects) XFree(inputRects);
    XWMHints* wmHints = XGetWMHints(peer, d);
    ASSERT_TRUE(wmHints);
    EXPECT_FALSE(wmHints->input);
    XFree(wmHints);

    EXPECT_TRUE(attributes(u).override_redirect);
    EXPECT_TRUE(has(atomsOf(u, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_POPUP_MENU"));
    // Below its anchor: the anchor's bottom is 100 from the top, the popup centred under it.
    auto ua = rootGeometry(u);
    EXPECT_EQ(ua.x, 612 - 90);
    EXPECT_EQ(ua.y, 100);

    // What the server shows is what the content drew.
    EXPECT_TRUE(near(pixelAt(n, 150, 100), 0xd97333ul));
    EXPECT_TRUE(near(pixelAt(n, 150, 178), 0x6c391aul));

    screenshot(n, "normal");
    screenshot(p, "panel");
    screenshot(d, "desktop");
    screenshot(u, "popup");
}

TEST_F(X11Fixture, AWindowManagersCloseRequestAsksFirst) {
    auto window = host->createWindow(WindowOptions::normal("Dashboard", {200, 100}));
    window->show();
    bool allow = false;
    int asked = 0, closed = 0;
    window->shouldClose = [&] {
        ++asked;
        return allow;
    };
    auto sub = window->willClose.connect([&] { ++closed; });
    auto request = [&] {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = static_cast<::Window>(window->nativeID());
        e.xclient.message_type = atom("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
        XSendEvent(peer, e.xclient.window, False, NoEventMask, &e);
    };
    request();
    ASSERT_TRUE(spin([&] { return asked == 1; }));
    EXPECT_FALSE(window->isClosed());
    allow = true;
    request();
    ASSERT_TRUE(spin([&] { return closed == 1; }));
    EXPECT_TRUE(window->isClosed());
}

TEST_F(X11Fixture, FramesFollowMovesAndTheFocusMakesTheProgramActive) {
    auto window = host->createWindow(WindowOptions::normal("Setup", {300, 200}));
    std::vector<bool> active;
    auto sub = host->activeChanged.connect([&](bool a) { active.push_back(a); });
    window->showAndActivate();
    ASSERT_TRUE(spin([&] { return window->isKey(); }));
    EXPECT_TRUE(host->isActive());
    window->setFrame({50, 60, 320, 240});
    // A window manager moves it in its own time.
    EXPECT_TRUE(spin([&] {
        auto a = rootGeometry(static_cast<::Window>(window->nativeID()));
        return a.x == 50 && a.y == 800 - 60 - 240 && a.width == 320;
    }));
    settle();
    EXPECT_EQ(window->frame(), (Rect{50, 60, 320, 240}));
    focusAnotherProgram();
    ASSERT_TRUE(spin([&] { return !host->isActive(); }));
    EXPECT_EQ(active, (std::vector<bool>{true, false}));
}

TEST_F(X11Fixture, TwoMonitorsAreReportedInScreenSpace) {
    Atom left = atom("ORVANE-TEST-LEFT"), right = atom("ORVANE-TEST-RIGHT");
    XRRMonitorInfo* a = XRRAllocateMonitor(peer, 0);
    a->name = left;
    a->primary = True;
    a->x = 0;
    a->y = 0;
    a->width = 640;
    a->height = 800;
    a->mwidth = 300;
    a->mheight = 380;
    XRRMonitorInfo* b = XRRAllocateMonitor(peer, 0);
    b->name = right;
    b->x = 640;
    b->y = 0;
    b->width = 640;
    b->height = 400;
    b->mwidth = 300;
    b->mheight = 190;
    int changes = 0;
    auto sub = host->screensChanged.connect([&] { ++changes; });
    ::Window root = DefaultRootWindow(peer);
    int rrMajor = 1, rrMinor = 5;
    XRRQueryVersion(peer, &rrMajor, &rrMinor);
    XRRSetMonitor(peer, root, a);
    XRRSetMonitor(peer, root, b);
    XFree(a);
    XFree(b);
    auto find = [&](const std::string& name) -> std::optional<display::Screen> {
        for (auto& s : host->screens())
            if (s.name == name) return s;
        return std::nullopt;
    };
    bool both = spin([&] { return find("ORVANE-TEST-LEFT") && find("ORVANE-TEST-RIGHT"); });
    auto l = find("ORVANE-TEST-LEFT"), r = find("ORVANE-TEST-RIGHT");
    XRRDeleteMonitor(peer, root, left);
    XRRDeleteMonitor(peer, root, right);
    XSync(peer, False);
    ASSERT_TRUE(both);
    EXPECT_TRUE(spin([&] { return changes >= 1; }));
    EXPECT_EQ(l->frame, (Rect{0, 0, 640, 800}));
    EXPECT_EQ(r->frame, (Rect{640, 400, 640, 400}));  // its top lines up with the primary's top
    EXPECT_TRUE(l->isPrimary);
    EXPECT_NE(l->displayNumber, r->displayNumber);
    ASSERT_TRUE(l->uuid && r->uuid);
    EXPECT_NE(*l->uuid, *r->uuid);
    EXPECT_EQ(l->uuid->size(), 36u);
    EXPECT_EQ(l->physicalSizeMillimetres, (Size{300, 380}));
}

// GDK_SCALE alone states a scale, as it does for the desktop's own programs: no settings daemon,
// no font resolution.
TEST_F(X11Fixture, GdkScaleAloneGivesEveryWindowTwiceThePixels) {
    const int pixelWidth = XDisplayWidth(peer, DefaultScreen(peer)), pixelHeight = XDisplayHeight(peer, DefaultScreen(peer));
    EXPECT_EQ(host->screens().at(0).backingScale, 1);
    orvane::testing::ScopedEnvironment environment;
    environment.set("GDK_SCALE", "2");
    auto scaled = X11Host::open(loop, serverName());
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->desktopSettings(), host->desktopSettings()) << "nothing else differs";
    auto screen = scaled->screens().at(0);
    EXPECT_EQ(screen.backingScale, 2);
    EXPECT_EQ(screen.frame.size(), (Size{pixelWidth / 2.0, pixelHeight / 2.0}));

    auto options = WindowOptions::normal("Scaled", {220, 160});
    options.frame = Rect{60, 60, 220, 160};
    auto window = scaled->createWindow(options);
    window->setContent(sample(0.2, 0.5, 0.3));
    window->show();
    auto xid = static_cast<::Window>(window->nativeID());
    ASSERT_TRUE(spin([&] { return viewable(*window); }));
    EXPECT_EQ(window->backingScale(), 2);
    EXPECT_EQ(window->frame().size(), (Size{220, 160}));
    EXPECT_EQ(attributes(xid).width, 440);
    EXPECT_EQ(attributes(xid).height, 320);
}

TEST_F(X11Fixture, TheHotKeyRunsOncePerPressWhateverProgramIsInFront) {
    int runs = 0;
    auto hotKey = host->createHotKey(HotKeyCombo::quickFocus(), [&] { ++runs; });
    hotKey->registerHotKey();
    ASSERT_TRUE(hotKey->isRegistered());
    settle();

    key(XK_Alt_L, true);
    key(XK_Super_L, true);
    key(XK_f, true);
    key(XK_f, true);  // auto-repeat while held
    key(XK_f, true);
    key(XK_f, false);
    ASSERT_TRUE(spin([&] { return runs >= 1; }));
    settle();
    EXPECT_EQ(runs, 1);
    key(XK_f, true);
    key(XK_f, false);
    key(XK_Super_L, false);
    ASSERT_TRUE(spin([&] { return runs >= 2; }));
    key(XK_f, true);  // Alt+F only
    key(XK_f, false);
    key(XK_Alt_L, false);
    key(XK_Caps_Lock, true);  // with Caps Lock on it still counts
    key(XK_Caps_Lock, false);
    pressQuickFocusHotKey();
    key(XK_Caps_Lock, true);
    key(XK_Caps_Lock, false);
    ASSERT_TRUE(spin([&] { return runs >= 3; }));
    settle();
    EXPECT_EQ(runs, 3);

    hotKey->unregisterHotKey();
    settle();
    pressQuickFocusHotKey();
    settle();
    EXPECT_EQ(runs, 3);
}

// An open popup holds the keyboard, which takes the keys before the root's passive grab: the hot
// key still runs, once per press, and the popup receives none of it, while other keys stay its own.
TEST_F(X11Fixture, TheHotKeyRunsWhileAPopupHoldsTheKeyboard) {
    int runs = 0;
    auto hotKey = host->createHotKey(HotKeyCombo::quickFocus(), [&] { ++runs; });
    hotKey->registerHotKey();
    ASSERT_TRUE(hotKey->isRegistered());
    auto popup = host->createWindow(WindowOptions::popup({{600, 600, 24, 24}, PopupEdge::below, 0}, {200, 150}));
    std::vector<std::uint32_t> popupKeys;
    auto content = std::make_shared<DrawingContent>(nullptr);
    content->onKey = [&](const KeyEvent& k) {
        if (k.keysym != XK_Alt_L && k.keysym != XK_Super_L) popupKeys.push_back(k.keysym);
        return true;
    };
    popup->setContent(content);
    popup->showAndActivate();
    ASSERT_TRUE(spin([&] { return viewable(*popup) && host->popupHoldsInput(); }));

    pressQuickFocusHotKey();
    ASSERT_TRUE(spin([&] { return runs == 1; }));
    pressQuickFocusHotKey();
    ASSERT_TRUE(spin([&] { return runs == 2; }));
    key(XK_a, true);
    key(XK_a, false);
    ASSERT_TRUE(spin([&] { return popupKeys.size() == 2; }));
    settle();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(popupKeys, (std::vector<std::uint32_t>{XK_a, XK_a})) << "the popup received a key of the hot key";
}

// The hot key closes the popup that took its press while the key is still down (a person lets
// go only after the panel is there): the release goes to the window with the keyboard next, another
// program's or the one the hot key showed, yet the hot key counts it and runs at each press after.
TEST_F(X11Fixture, TheHotKeyRunsWhileAPopupTookItsPressAndAtEachPressAfter) {
    for (bool showsAWindow : {false, true}) {
        SCOPED_TRACE(showsAWindow ? "the hot key shows a window of ours" : "the keyboard goes back to another program");
        if (!showsAWindow) focusAnotherProgram();
        auto popup = host->createWindow(WindowOptions::popup({{600, 600, 24, 24}, PopupEdge::below, 0}, {200, 150}));
        popup->setContent(sample(0.2, 0.3, 0.6));
        auto panel = host->createWindow(WindowOptions::normal("Panel", {300, 200}));
        panel->setContent(sample(0.3, 0.5, 0.4));
        int runs = 0;
        auto hotKey = host->createHotKey(HotKeyCombo::quickFocus(), [&] {
            ++runs;
            popup->hide();
            if (showsAWindow) panel->showAndActivate();
        });
        hotKey->registerHotKey();
        ASSERT_TRUE(hotKey->isRegistered());
        popup->showAndActivate();
        ASSERT_TRUE(spin([&] { return viewable(*popup) && host->popupHoldsInput(); }));

        for (KeySym k : {XK_Alt_L, XK_Super_L, XK_f}) key(k, true);
        bool closed = spin([&] { return runs == 1 && !viewable(*popup); });
        // A window manager that prevents focus stealing (xfwm4) may refuse the activation on a
        // busy machine now and then: the release then goes to the window it left the keyboard with.
        if (closed && showsAWindow) spin([&] { return panel->isKey(); }, 5);
        for (KeySym k : {XK_f, XK_Super_L, XK_Alt_L}) key(k, false);
        ASSERT_TRUE(closed);
        for (int press = 2; press <= 5; ++press) {
            pressQuickFocusHotKey();
            ASSERT_TRUE(spin([&] { return runs == press; })) << "press " << press << " did nothing";
        }
        settle();
        EXPECT_EQ(runs, 5);
        // The keyboard is nobody's to hold once the key is up: another program can grab it.
        EXPECT_EQ(XGrabKeyboard(peer, DefaultRootWindow(peer), False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
        XUngrabKeyboard(peer, CurrentTime);
        XSync(peer, False);
        hotKey->unregisterHotKey();
        panel->close();
        settle();
    }
}

TEST_F(X11Fixture, AHotKeyAnotherProgramHoldsStaysUnregistered) {
    ::Window root = DefaultRootWindow(peer);
    KeyCode f = XKeysymToKeycode(peer, XK_f);
    XGrabKey(peer, f, Mod1Mask | Mod4Mask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(peer, False);
    auto hotKey = host->createHotKey(HotKeyCombo::quickFocus(), [] {});
    hotKey->registerHotKey();
    EXPECT_FALSE(hotKey->isRegistered());
    XUngrabKey(peer, f, Mod1Mask | Mod4Mask, root);
    XSync(peer, False);
    hotKey->registerHotKey();
    EXPECT_TRUE(hotKey->isRegistered());
}

TEST_F(X11Fixture, APopupClosesOnAnOutsideClickOrEscape) {
    auto popup = host->createWindow(WindowOptions::popup({{600, 600, 24, 24}, PopupEdge::below, 0}, {200, 150}));
    popup->setContent(sample(0.3, 0.35, 0.6));
    std::vector<DismissReason> reasons;
    auto sub = popup->dismissed.connect([&](DismissReason r) { reasons.push_back(r); });
    auto x = static_cast<::Window>(popup->nativeID());
    // Asked of the host, not probed with a grab of our own: a probing grab would make the
    // host's grab fail while the probe holds it.
    auto mappedWithGrab = [&] { return attributes(x).map_state == IsViewable && host->popupHoldsInput(); };

    popup->show();
    ASSERT_TRUE(spin(mappedWithGrab));
    click(700, 250);  // inside (root y 200 to 350)
    settle();
    EXPECT_TRUE(popup->isVisible());
    click(612, 188);  // on the anchor
    settle();
    EXPECT_TRUE(popup->isVisible());
    click(20, 20);
    ASSERT_TRUE(spin([&] { return !reasons.empty(); }));
    EXPECT_FALSE(popup->isVisible());

    popup->show();
    ASSERT_TRUE(spin(mappedWithGrab));
    key(XK_Escape, true);
    key(XK_Escape, false);
    ASSERT_TRUE(spin([&] { return reasons.size() == 2; }));
    EXPECT_EQ(reasons, (std::vector<DismissReason>{DismissReason::outsideClick, DismissReason::escape}));
    settle();
    // The grab went with the popup.
    EXPECT_EQ(XGrabPointer(peer, DefaultRootWindow(peer), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                           CurrentTime),
              GrabSuccess);
    XUngrabPointer(peer, CurrentTime);
}

TEST_F(X11Fixture, TheStatusIconDocksInATrayThatAppearsAndReportsClicks) {
    PrivateBus noPanel;  // a session bus on which no panel shows status items
    host->setSessionBusAddress(noPanel.address());
    auto item = host->createStatusItem();
    item->setPainter([](cairo_t* cr, Size size, Color fg) {
        cairo_set_source_rgba(cr, fg.red, fg.green, fg.blue, fg.alpha);
        cairo_arc(cr, size.width / 2, size.height / 2, size.width * 0.4, 0, 2 * M_PI);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        cairo_arc(cr, size.width / 2, size.height / 2, size.width * 0.12, 0, 2 * M_PI);
        cairo_fill(cr);
    });
    item->setAccessibilityLabel("ORVANE");
    settle();
    EXPECT_FALSE(item->isDocked());

    std::vector<std::optional<Rect>> framesWhenDocked;
    auto docking = item->dockedChanged.connect([&](bool docked) {
        if (docked) framesWhenDocked.push_back(item->frame());
    });
    ::Window tray = openTray();

    ASSERT_TRUE(spin([&] { return trayIcon != 0; }));
    ::Window icon = trayIcon;
    settle();
    EXPECT_FALSE(item->isDocked()) << "in the tray but not yet laid out";
    EXPECT_EQ(longsOf(icon, "_XEMBED_INFO"), (std::vector<long>{0, 1}));  // protocol 0, mapped
    EXPECT_EQ(layOutTrayIcon(150, 2), (std::pair{24, 24}));

    ASSERT_TRUE(spin([&] { return item->isDocked(); }));
    ASSERT_TRUE(item->frame());
    EXPECT_EQ(*item->frame(), (Rect{1150, 800 - 2 - 24, 24, 24}));
    EXPECT_EQ(framesWhenDocked, (std::vector<std::optional<Rect>>{Rect{1150, 800 - 2 - 24, 24, 24}}));
    char* name = nullptr;
    XFetchName(peer, icon, &name);
    EXPECT_STREQ(name, "ORVANE");
    XFree(name);

    std::vector<StatusClick> clicks;
    auto sub = item->clicked.connect([&](const StatusClick& c) { clicks.push_back(c); });
    settle();
    click(1162, 14, 3);
    ASSERT_TRUE(spin([&] { return !clicks.empty(); }));
    EXPECT_EQ(clicks[0].button, PointerButton::right);
    EXPECT_EQ(clicks[0].iconFrame, *item->frame());
    settle();
    screenshot(tray, "tray");

    // The tray goes away: the icon is undocked and waits for the next one.
    XDestroyWindow(peer, tray);
    ASSERT_TRUE(spin([&] { return !item->isDocked(); }));
    EXPECT_FALSE(item->frame());
}

// trayer under a bare window manager: no theme name, no colours named by the tray. The icon reads
// the tray's own background and takes the glyph that stands out from it, on a light tray and on
// a dark one.
TEST_F(X11Fixture, TheStatusIconStandsOutFromATrayThatNamesNoColours) {
    if (!std::filesystem::exists("/usr/bin/trayer"))
        GTEST_SKIP() << "trayer is not installed (scripts/setup installs it)";
    PrivateBus noPanel;
    host->setSessionBusAddress(noPanel.address());
    ASSERT_FALSE(host->desktopSettings().themeName);
    struct Tray {
        const char* name;
        std::vector<std::string> tint;
    };
    const Tray trays[] = {{"light", {}}, {"dark", {"--transparent", "true", "--tint", "0x202020", "--alpha", "0"}}};
    for (const auto& t : trays) {
        std::vector<std::string> argv{"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"};
        argv.insert(argv.end(), t.tint.begin(), t.tint.end());
        pid_t trayer = spawnWith(argv, {{"DISPLAY", Xvfb::displayName()}}, orvane::test::pictureFolder("display-screenshots") / "trayer.log");
        ASSERT_TRUE(spin([&] { return XGetSelectionOwner(peer, atom("_NET_SYSTEM_TRAY_S0")) != None; })) << t.name;
        auto item = host->createStatusItem();
        item->setPainter([](cairo_t* cr, Size size, Color fg) {
            cairo_set_source_rgba(cr, fg.red, fg.green, fg.blue, fg.alpha);
            cairo_arc(cr, size.width / 2, size.height / 2, size.width * 0.3, 0, 2 * M_PI);
            cairo_fill(cr);
        });
        ASSERT_TRUE(spin([&] { return item->isDocked(); })) << t.name;
        auto glyphAndTray = [&] {
            settle();
            // Read where the icon is each time: a tray that sizes itself to its icons may still be
            // moving it into its place after it docked.
            auto frame = item->frame().value_or(Rect());
            int x = int(frame.x), y = int(800 - frame.maxY()), w = int(frame.width), h = int(frame.height);
            return std::pair{pixelAt(DefaultRootWindow(peer), x + w / 2, y + h / 2), pixelAt(DefaultRootWindow(peer), x - 1, y + h / 2)};
        };
        auto standsOut = [&] {
            auto [glyph, tray] = glyphAndTray();
            auto light = [](unsigned long p) { return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 3 * 128; };
            int difference = 0;
            for (int shift : {0, 8, 16}) difference = std::max(difference, std::abs(int((glyph >> shift) & 0xff) - int((tray >> shift) & 0xff)));
            return light(glyph) != light(tray) && difference > 128;
        };
        auto stir = loop.repeating(0.05, [] {});
        EXPECT_TRUE(spin(standsOut)) << t.name << std::hex << ": glyph " << glyphAndTray().first << " on " << glyphAndTray().second;
        screenshot(DefaultRootWindow(peer), std::string("trayer-") + t.name);
        item.reset();
        stopProcess(trayer);
        ASSERT_TRUE(spin([&] { return XGetSelectionOwner(peer, atom("_NET_SYSTEM_TRAY_S0")) == None; }));
    }
}

TEST_F(X11Fixture, ThePointerIsFollowedOverOtherProgramsWindows) {
    std::vector<Point> seen;
    auto tracking = host->trackPointer([&](Point p) { seen.push_back(p); });
    settle();
    XTestFakeMotionEvent(peer, -1, 300, 200, CurrentTime);
    // Movement is reported without a round trip; the exact place is asked for.
    ASSERT_TRUE(spin([&] { return !seen.empty(); }));
    EXPECT_EQ(host->pointerLocation(), (Point{300, 600}));
    tracking.cancel();
    auto before = seen.size();
    XTestFakeMotionEvent(peer, -1, 310, 210, CurrentTime);
    settle();
    EXPECT_EQ(seen.size(), before);
}

TEST_F(X11Fixture, AnOpenPopupTakesTheKeysFromOurFocusedWindow) {
    auto window = host->createWindow(WindowOptions::normal("Dashboard", {300, 200}));
    std::vector<std::uint32_t> windowKeys, popupKeys;
    auto windowContent = std::make_shared<DrawingContent>(nullptr);
    windowContent->onKey = [&](const KeyEvent& k) {
        windowKeys.push_back(k.keysym);
        return true;
    };
    window->setContent(windowContent);
    window->showAndActivate();
    ASSERT_TRUE(spin([&] { return window->isKey(); }));

    auto popup = host->createWindow(WindowOptions::popup({{600, 600, 24, 24}, PopupEdge::below, 0}, {200, 150}));
    auto popupContent = std::make_shared<DrawingContent>(nullptr);
    popupContent->onKey = [&](const KeyEvent& k) {
        popupKeys.push_back(k.keysym);
        return k.keysym != XK_Escape;  // Escape is left to the popup itself
    };
    popup->setContent(popupContent);
    std::vector<DismissReason> reasons;
    auto sub = popup->dismissed.connect([&](DismissReason r) { reasons.push_back(r); });
    popup->show();
    ASSERT_TRUE(spin([&] { return viewable(*popup) && host->popupHoldsInput(); }));
    ASSERT_TRUE(window->isKey()) << "the popup leaves the focus where it was";

    key(XK_a, true);
    key(XK_a, false);
    key(XK_Escape, true);
    key(XK_Escape, false);
    ASSERT_TRUE(spin([&] { return !reasons.empty(); }));
    settle();
    EXPECT_EQ(reasons, (std::vector<DismissReason>{DismissReason::escape}));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popupKeys, (std::vector<std::uint32_t>{XK_a, XK_a, XK_Escape}));  // presses and the release of a
    EXPECT_TRUE(windowKeys.empty()) << "neither the key nor its release reaches the window";

    // Closed, the popup takes nothing more.
    key(XK_b, true);
    key(XK_b, false);
    ASSERT_TRUE(spin([&] { return windowKeys.size() == 2; }));
    EXPECT_EQ(windowKeys, (std::vector<std::uint32_t>{XK_b, XK_b}));
}

// The tray's popover, activated, holds the keyboard focus itself (assistive technology reads the
// window with the focus) and gives it back to the window that had it when it closes. Opened as the
// first-run window closes, it keeps the focus once the window manager has dealt with that window.
TEST_F(X11Fixture, AnActivatedPopupHoldsTheFocusAndGivesItBack) {
    auto window = host->createWindow(WindowOptions::normal("Dashboard", {300, 200}));
    window->setContent(sample(0.5, 0.3, 0.4));
    window->showAndActivate();
    ASSERT_TRUE(spin([&] { return window->isKey(); }));

    auto popup = host->createWindow(WindowOptions::popup({{1240, 780, 24, 20}, PopupEdge::below, 4}, {320, 240}));
    popup->setContent(sample(0.2, 0.3, 0.6));
    std::vector<DismissReason> reasons;
    auto sub = popup->dismissed.connect([&](DismissReason r) { reasons.push_back(r); });
    auto focused = [&] {
        ::Window focus = None;
        int revert = 0;
        XGetInputFocus(peer, &focus, &revert);
        return focus;
    };
    auto closeWithEscape = [&] {
        auto before = reasons.size();
        key(XK_Escape, true);
        key(XK_Escape, false);
        return spin([&] { return reasons.size() == before + 1; });
    };

    popup->showAndActivate();
    ASSERT_TRUE(spin([&] { return popup->isKey() && host->popupHoldsInput(); }));
    // A window manager still busy with the window's activation can hand it the focus a moment
    // later: the popup takes it back.
    EXPECT_TRUE(spin([&] { return focused() == static_cast<::Window>(popup->nativeID()) && popup->isKey(); }))
        << "the focus stayed with " << focused();
    EXPECT_FALSE(window->isKey());
    ASSERT_TRUE(closeWithEscape());
    EXPECT_TRUE(spin([&] { return window->isKey(); })) << "the focus went to " << focused();

    auto firstRun = host->createWindow(WindowOptions::normal("Welcome", {300, 200}));
    firstRun->setContent(sample(0.3, 0.5, 0.4));
    ASSERT_TRUE(activate(*firstRun));
    firstRun->close();
    popup->showAndActivate();
    ASSERT_TRUE(spin([&] { return popup->isKey() && host->popupHoldsInput(); }));
    spin([] { return false; }, 1);
    EXPECT_TRUE(popup->isKey());
    EXPECT_EQ(focused(), static_cast<::Window>(popup->nativeID()));
    ASSERT_TRUE(closeWithEscape());
}

// The popover opened from a shell's tray menu ("Open ORVANE"), whose shell holds the pointer and
// the keyboard a while longer and meanwhile gives the focus back to the window that had it: the
// popover takes them once they are let go, and the focus with them, and then closes on Escape and
// on an outside click.
TEST_F(X11Fixture, APopupOpenedWhileAShellHoldsTheInputTakesItOnceLetGo) {
    ::Window editor = focusAnotherProgram();
    auto popup = host->createWindow(WindowOptions::popup({{1240, 780, 24, 20}, PopupEdge::below, 4}, {320, 240}));
    popup->setContent(sample(0.2, 0.3, 0.6));
    std::vector<DismissReason> reasons;
    auto sub = popup->dismissed.connect([&](DismissReason r) { reasons.push_back(r); });

    for (auto close : {DismissReason::escape, DismissReason::outsideClick}) {
        ::Window root = DefaultRootWindow(peer);
        ASSERT_EQ(XGrabPointer(peer, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime), GrabSuccess);
        ASSERT_EQ(XGrabKeyboard(peer, root, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
        popup->showAndActivate();
        ASSERT_TRUE(spin([&] { return viewable(*popup) && popup->isKey(); }));
        // The shell's menu closes slowly and its shell gives the focus back.
        XSetInputFocus(peer, editor, RevertToParent, CurrentTime);
        spin([] { return false; }, 2);
        EXPECT_FALSE(host->popupHoldsInput());
        XUngrabKeyboard(peer, CurrentTime);
        XUngrabPointer(peer, CurrentTime);
        ASSERT_TRUE(spin([&] { return host->popupHoldsInput() && popup->isKey(); })) << "the popup never took the input it was refused";
        if (close == DismissReason::escape) {
            key(XK_Escape, true);
            key(XK_Escape, false);
        } else {
            click(40, 40);
        }
        ASSERT_TRUE(spin([&] { return !popup->isVisible(); }));
        EXPECT_EQ(reasons.back(), close);
        // The popup let go of the input as it closed; the shell grabs again next only once the
        // server has heard that, not while the program's release is still on its way.
        settle();
    }
}

TEST_F(X11Fixture, ShowingAndMovingAWindowReportsOnlyFramesItTakes) {
    // A window the user can resize, and a panel of fixed size that the program resizes itself
    // (its size hints pin it to each new size: a manager must not keep it at the old one).
    auto fixedPanel = WindowOptions::panel("Quick Focus", {300, 200});
    fixedPanel.resizable = false;
    for (auto options : {WindowOptions::normal("Setup", {300, 200}), fixedPanel}) {
        SCOPED_TRACE(options.title);
        options.frame = Rect{100, 100, 300, 200};
        auto window = host->createWindow(options);
        std::vector<Rect> reported;
        auto sub = window->frameChanged.connect([&](Rect r) { reported.push_back(r); });
        const std::vector<Rect> moves = {{400, 300, 320, 240}, {420, 320, 320, 240}, {200, 150, 360, 260}};
        window->show();
        for (const Rect& r : moves) window->setFrame(r);
        auto settled = [&] {
            auto g = rootGeometry(static_cast<::Window>(window->nativeID()));
            return viewable(*window) && g.x == 200 && g.y == 800 - 150 - 260 && g.width == 360 && g.height == 260;
        };
        ASSERT_TRUE(spin(settled));
        settle();
        EXPECT_EQ(window->frame(), moves.back());
        // Each report is a frame that was asked for, in the order asked: never one left behind.
        // A manager may give a panel of fixed size its newly pinned size before it moves it, so
        // there each report need only have a size that was asked for.
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.back(), moves.back());
        if (!options.resizable) {
            for (const Rect& r : reported)
                EXPECT_TRUE(std::any_of(moves.begin(), moves.end(), [&](const Rect& m) { return m.size() == r.size(); }))
                    << "reported " << r.x << "," << r.y << " " << r.width << "x" << r.height;
            window->close();
            continue;
        }
        auto next = moves.begin();
        for (const Rect& r : reported) {
            next = std::find(next, moves.end(), r);
            EXPECT_NE(next, moves.end()) << "reported " << r.x << "," << r.y << " " << r.width << "x" << r.height;
            if (next == moves.end()) break;
        }
        window->close();
    }
}

TEST_F(X11Fixture, TransparentPanelsFollowTheCompositorAsItComesAndGoes) {
    // A known colour behind the panels, so a cut-away corner can be told from a black one.
    ::Window root = DefaultRootWindow(peer);
    const unsigned long backdrop = 0x4060a0;
    XSetWindowBackground(peer, root, backdrop);
    XClearWindow(peer, root);
    auto makePanel = [&](double x) {
        auto options = WindowOptions::panel("Quick Focus", {160, 120});
        options.frame = Rect{x, 400, 160, 120};
        options.transparent = true;
        options.background = {0, 0, 0, 0};
        auto panel = host->createWindow(options);
        panel->setContent(sample(0.2, 0.55, 0.35));
        panel->show();
        return panel;
    };
    auto shaped = [&](const std::shared_ptr<display::Window>& w) {
        Bool bounding = False, clip = False;
        int bx, by, cx, cy;
        unsigned bw, bh, cw, ch;
        XShapeQueryExtents(peer, static_cast<::Window>(w->nativeID()), &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy,
                           &cw, &ch);
        return bounding == True;
    };
    auto drawn = [&](const std::shared_ptr<display::Window>& w) { return viewable(*w) && !w->needsDisplay(); };
    // Every pixel of the panel's rectangle as the screen shows it, none black: the rounded corners
    // show what lies behind. (A window manager's frame takes the panel's shape a moment later.)
    auto showsNoBlack = [&](const std::shared_ptr<display::Window>& w) {
        auto g = rootGeometry(static_cast<::Window>(w->nativeID()));
        XImage* image = XGetImage(peer, root, g.x, g.y, g.width, g.height, AllPlanes, ZPixmap);
        if (!image) return false;
        int black = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if ((XGetPixel(image, x, y) & 0xffffff) == 0) ++black;
        bool cornerShowsBackdrop = near(XGetPixel(image, 1, 1) & 0xffffff, backdrop);
        XDestroyImage(image);
        return black == 0 && cornerShowsBackdrop;
    };

    ASSERT_FALSE(host->hasCompositor());
    auto early = makePanel(200);
    ASSERT_TRUE(spin([&] { return drawn(early) && shaped(early); }));
    EXPECT_TRUE(spin([&] { return showsNoBlack(early); }));
    screenshot(root, "compositor-before");

    // A compositor starts: it takes the selection that marks one. The panel made before it now
    // lets it blend the whole rectangle.
    ::Window compositor = XCreateSimpleWindow(peer, root, 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(peer, atom("_NET_WM_CM_S0"), compositor, CurrentTime);
    ASSERT_TRUE(spin([&] { return !shaped(early); }));
    auto late = makePanel(500);
    ASSERT_TRUE(spin([&] { return drawn(early) && drawn(late); }));
    EXPECT_FALSE(shaped(late));

    // It exits: both are cut to shape again instead of showing black where they are clear.
    XDestroyWindow(peer, compositor);
    ASSERT_TRUE(spin([&] { return shaped(early) && shaped(late) && drawn(early) && drawn(late); }));
    EXPECT_TRUE(spin([&] { return showsNoBlack(early) && showsNoBlack(late); }));
    screenshot(root, "compositor-after");
}

namespace {

// Shared-memory segments mapped into this process: one per window image the server reads.
int sharedSegments() {
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        if (line.find("SYSV") != std::string::npos) ++count;
    return count;
}

} // namespace

TEST_F(X11Fixture, ADesktopWindowLetsItsImageGoAtRestAndRedrawsOnlyWhatChangesAfter) {
    // The left half's colour can change; the right half stays.
    double red = 0.8;
    std::vector<Rect> asked;
    auto content = std::make_shared<DrawingContent>([&red, &asked](cairo_t* cr, Size size, const Rect& dirty) {
        asked.push_back(dirty);
        cairo_set_source_rgb(cr, red, 0.3, 0.2);
        cairo_rectangle(cr, 0, 0, size.width / 2, size.height);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.1, 0.4, 0.6);
        cairo_rectangle(cr, size.width / 2, 0, size.width / 2, size.height);
        cairo_fill(cr);
    });
    int before = sharedSegments();
    auto desktop = host->createWindow(WindowOptions::desktop({0, 0, 1280, 800}));
    desktop->setContent(content);
    desktop->show();
    ASSERT_TRUE(spin([&] { return viewable(*desktop) && desktop->drawCount() > 0 && !desktop->needsDisplay(); }));
    auto d = static_cast<::Window>(desktop->nativeID());
    if (sharedSegments() == before) GTEST_SKIP() << "the server offers no shared images";

    // Nothing drawn for a while: the image goes, the server keeps showing the picture.
    ASSERT_TRUE(spin([&] { return sharedSegments() == before; }));
    EXPECT_TRUE(near(pixelAt(d, 100, 400), 0xcc4c33ul));
    EXPECT_TRUE(near(pixelAt(d, 1000, 400), 0x1a6699ul));

    // A change after rest is drawn into a new image and shows where it was made; only the change
    // is drawn, not the whole screen again for it.
    int draws = desktop->drawCount();
    asked.clear();
    red = 0.2;
    const Rect changed{0, 0, 640, 800};
    content->setNeedsDisplay(changed);
    ASSERT_TRUE(spin([&] { return desktop->drawCount() > draws && !desktop->needsDisplay(); }));
    settle();
    EXPECT_TRUE(near(pixelAt(d, 100, 400), 0x334c33ul));
    EXPECT_TRUE(near(pixelAt(d, 1000, 400), 0x1a6699ul));
    ASSERT_FALSE(asked.empty());
    for (const auto& dirty : asked) EXPECT_EQ(dirty.intersection(changed), dirty) << "drawn beyond the change";

    // Another program's window over the half that stayed goes away: what it covered shows the
    // picture again, which the new image never held.
    XSetWindowAttributes coverAttributes{};
    coverAttributes.override_redirect = True;
    coverAttributes.background_pixel = 0;
    XRectangle at = rootGeometry(d);
    ::Window cover = XCreateWindow(peer, DefaultRootWindow(peer), at.x + 900, at.y + 300, 200, 200, 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &coverAttributes);
    XMapRaised(peer, cover);
    ASSERT_TRUE(spin([&] { return attributes(cover).map_state == IsViewable; }));
    XDestroyWindow(peer, cover);
    EXPECT_TRUE(spin([&] { return near(pixelAt(d, 1000, 400), 0x1a6699ul); }));
    EXPECT_TRUE(near(pixelAt(d, 100, 400), 0x334c33ul));
}

// Quick Focus is made on the first press of its hot key while another program has the keyboard.
// A panel is no window a manager focuses when it maps it: the new panel asks for the keyboard
// once it is mapped, and has it on its first showing, so Escape reaches it.
TEST_F(X11Fixture, APanelTheHotKeyShowsForTheFirstTimeTakesTheKeyboard) {
    // The pointer rests away from where the panel comes, so no manager hands it the focus for that.
    XTestFakeMotionEvent(peer, -1, 1200, 20, CurrentTime);
    focusAnotherProgram();
    ASSERT_TRUE(spin([&] {
        ::Window focus = 0;
        int revert;
        XGetInputFocus(peer, &focus, &revert);
        return focus != None && focus != PointerRoot && !host->isActive();
    }));

    std::shared_ptr<display::Window> panel;
    std::vector<std::uint32_t> keys;
    auto hotKey = host->createHotKey(HotKeyCombo::quickFocus(), [&] {
        if (panel) return;
        auto options = WindowOptions::panel("Quick Focus", {320, 200});
        options.hidesOnDeactivate = true;
        options.resizable = false;
        panel = host->createWindow(options);
        auto content = std::make_shared<DrawingContent>(nullptr);
        content->onKey = [&](const KeyEvent& k) {
            if (k.kind == KeyEvent::Kind::press) keys.push_back(k.keysym);
            return true;
        };
        panel->setContent(content);
        panel->setFrame({500, 300, 320, 220});
        panel->showAndActivate();
    });
    hotKey->registerHotKey();
    ASSERT_TRUE(hotKey->isRegistered());
    settle();

    pressQuickFocusHotKey();
    ASSERT_TRUE(spin([&] { return panel && viewable(*panel); }));
    EXPECT_TRUE(spin([&] { return panel->isKey(); })) << "the panel has the keyboard on its first showing";
    settle();
    key(XK_Escape, true);
    key(XK_Escape, false);
    EXPECT_TRUE(spin([&] { return !keys.empty(); }));
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{XK_Escape}));
    EXPECT_TRUE(panel->isVisible());
}


// The windows the program hides and shows again many times (Quick Focus, the companion, an alert,
// the dashboard and What's New) come back as the window manager first had them, however soon
// after hiding they are shown, and those on every desktop stay on screen when the desktop changes.
TEST_F(X11Fixture, HiddenWindowsComeBackWithTheirStatesAndStayOnEveryDesktop) {
    if (!windowManagerRuns()) GTEST_SKIP() << "states and desktops are the window manager's";
    struct Kind {
        const char* name;
        WindowOptions options;
        std::vector<const char*> states;
        bool everyDesktop;
    };
    auto companion = WindowOptions::panel("Pibbet", {140, 150});
    companion.acceptsFocus = false;
    const char* skips[] = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
    std::vector<Kind> kinds{
        {"Quick Focus", WindowOptions::panel("Quick Focus", {320, 456}), {"_NET_WM_STATE_ABOVE", skips[0], skips[1]}, true},
        {"companion", companion, {"_NET_WM_STATE_ABOVE", skips[0], skips[1]}, true},
        {"alert", WindowOptions::dialog("Another copy of ORVANE is running.", {420, 170}), {"_NET_WM_STATE_MODAL", skips[0], skips[1]}, false},
        {"dashboard", WindowOptions::normal("ORVANE", {880, 628}), {}, false},
    };
    auto statesHeld = [&](::Window w, const Kind& k) {
        auto held = atomsOf(w, "_NET_WM_STATE");
        for (const char* state : k.states)
            if (!has(held, state)) return false;
        return k.everyDesktop == onAllDesktops(w) && (!k.states.empty() || !has(held, skips[0]));
    };
    // An ordinary window of another program's: gone from the screen once the desktop changed.
    ::Window witness = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 40, 40, 100, 80, 0, 0, 0xffffff);
    XMapWindow(peer, witness);
    XSync(peer, False);
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        auto window = host->createWindow(k.options);
        window->setContent(sample(0.2, 0.55, 0.35));
        auto w = static_cast<::Window>(window->nativeID());
        window->show();
        ASSERT_TRUE(spin([&] { return viewable(*window) && statesHeld(w, k); })) << "on its first showing";
        // Shown again once the manager has let it go, and again at once, while it may still be
        // letting it go.
        for (bool waits : {true, false}) {
            window->hide();
            if (waits) {
                ASSERT_TRUE(spin([&] { return !viewable(*window); }));
            }
            window->show();
            EXPECT_TRUE(spin([&] { return viewable(*window); }));
            settle();
            EXPECT_TRUE(spin([&] { return viewable(*window) && statesHeld(w, k); }))
                << (waits ? "shown after the manager let it go" : "shown at once after hiding");
        }
        ASSERT_TRUE(spin([&] { return attributes(witness).map_state == IsViewable; }));
        ASSERT_TRUE(switchDesktop(1));
        ASSERT_TRUE(spin([&] { return attributes(witness).map_state != IsViewable; }));
        settle();
        EXPECT_EQ(viewable(*window), k.everyDesktop) << "on another desktop";
        ASSERT_TRUE(switchDesktop(0));
        EXPECT_TRUE(spin([&] { return viewable(*window) && statesHeld(w, k); }));
        window->close();
    }
    XDestroyWindow(peer, witness);
}


// The Quick Focus panel joins every desktop: a desktop switch is not the person leaving the
// program, whichever of its windows held the focus, and the panel stays on screen with its states.
// The focus going to another program's window still hides it.
TEST_F(X11Fixture, ADesktopSwitchKeepsTheProgramActiveAndQuickFocusShown) {
    if (!windowManagerRuns()) GTEST_SKIP() << "desktops are the window manager's";
    auto options = WindowOptions::panel("Quick Focus", {320, 456});
    options.hidesOnDeactivate = true;
    options.resizable = false;
    auto panel = host->createWindow(options);
    panel->setContent(sample(0.2, 0.55, 0.35));
    auto dashboard = host->createWindow(WindowOptions::normal("ORVANE", {400, 300}));
    dashboard->setContent(sample(0.5, 0.4, 0.3));
    auto panelID = static_cast<::Window>(panel->nativeID());
    auto statesHeld = [&] {
        auto held = atomsOf(panelID, "_NET_WM_STATE");
        return viewable(*panel) && onAllDesktops(panelID) && has(held, "_NET_WM_STATE_ABOVE") &&
               has(held, "_NET_WM_STATE_SKIP_TASKBAR") && has(held, "_NET_WM_STATE_SKIP_PAGER");
    };
    // The manager's focus changes follow a switch: let them all arrive.
    auto switchDesktopAndSettle = [&](long desktop) {
        bool switched = switchDesktop(desktop);
        settle();
        spin([] { return false; }, 0.5);
        return switched;
    };
    std::vector<bool> active;
    auto sub = host->activeChanged.connect([&](bool a) { active.push_back(a); });

    struct Case {
        const char* name;
        bool panelHoldsTheFocus;
    };
    for (const Case& c : {Case{"Quick Focus focused", true}, Case{"the dashboard focused", false}}) {
        SCOPED_TRACE(c.name);
        if (c.panelHoldsTheFocus) {
            panel->showAndActivate();
            ASSERT_TRUE(spin([&] { return panel->isKey(); }));
        } else {
            ASSERT_TRUE(activate(*dashboard));
            panel->show();
            ASSERT_TRUE(spin([&] { return viewable(*panel); }));
            ASSERT_TRUE(spin([&] { return dashboard->isKey(); }));
        }
        ASSERT_TRUE(spin(statesHeld)) << "shown";
        ASSERT_TRUE(host->isActive());
        active.clear();
        for (long desktop : {2L, 1L, 0L}) {
            SCOPED_TRACE(desktop);
            ASSERT_TRUE(switchDesktopAndSettle(desktop));
            EXPECT_TRUE(panel->isVisible());
            EXPECT_TRUE(spin(statesHeld)) << "on screen with its states after the switch";
            EXPECT_TRUE(host->isActive());
        }
        EXPECT_EQ(active, std::vector<bool>{}) << "the program never became inactive";
        if (c.panelHoldsTheFocus) {
            panel->hide();
            ASSERT_TRUE(spin([&] { return !viewable(*panel); }));
        }
    }

    // The dashboard holds the focus, Quick Focus is shown: another program takes the focus.
    ::Window other = focusAnotherProgram();
    EXPECT_TRUE(spin([&] { return !host->isActive(); }));
    EXPECT_TRUE(spin([&] { return !panel->isVisible() && !viewable(*panel); })) << "another program took the focus";
    XDestroyWindow(peer, other);
}


// A panel that hides when the program loses the keyboard hides too when it was given the keyboard
// and lost it again before the program read either (a click elsewhere right after it showed, on a
// busy machine); the focus it was given while shown before does not count against a new showing.
TEST_F(X11Fixture, APanelGivenTheKeyboardAndLosingItUnreadHidesButNotForAnEarlierShowing) {
    ::Window other = focusAnotherProgram();
    ASSERT_TRUE(spin([&] { return inputFocus() == other && !host->isActive(); }));
    auto options = WindowOptions::panel("Quick Focus", {320, 220});
    options.hidesOnDeactivate = true;
    auto panel = host->createWindow(options);
    panel->setContent(sample(0.2, 0.55, 0.35));
    panel->setFrame({500, 300, 320, 220});
    panel->show();
    ASSERT_TRUE(spin([&] { return viewable(*panel) && host->isActive() == false; }));
    settle();
    auto id = static_cast<::Window>(panel->nativeID());
    // The keyboard to the panel and away, both while the program is not reading.
    auto inAndOut = [&] {
        XSetInputFocus(peer, id, RevertToPointerRoot, CurrentTime);
        XSetInputFocus(peer, other, RevertToPointerRoot, CurrentTime);
        XSync(peer, False);
    };
    inAndOut();
    EXPECT_TRUE(spin([&] { return !panel->isVisible(); })) << "the panel stayed though the program had the keyboard and lost it";
    EXPECT_FALSE(host->isActive());

    // Shown again, and asked to take the keyboard, on the turn that reads a focus of its earlier
    // showing: it takes it and stays.
    ASSERT_TRUE(spin([&] { return !viewable(*panel); }));
    panel->show();
    ASSERT_TRUE(spin([&] { return viewable(*panel); }));
    settle();
    inAndOut();
    panel->hide();
    panel->showAndActivate();
    // On screen again with the keyboard: until the program reads where the focus went, the panel
    // may still count the keyboard its earlier showing had as its own.
    EXPECT_TRUE(spin([&] { return viewable(*panel) && inputFocus() == id && panel->isKey(); })) << "the new showing did not take the keyboard";
    settle();
    EXPECT_TRUE(panel->isVisible() && viewable(*panel));
    XDestroyWindow(peer, other);
}


// At twice the pixels a window of the program's own size can be larger than the work area (a
// panel takes the top of the screen here): each framed window keeps its frame, title bar and all,
// inside the work area, with as much of its size as the area allows, and one that fits keeps its
// size. A window of fixed size offers neither maximising nor, where it asks, minimising.
TEST_F(X11Fixture, WindowsAtTwiceThePixelsKeepTheirFramesInsideTheWorkArea) {
    if (!windowManagerRuns()) GTEST_SKIP() << "the work area and the frames are the window manager's";
    const int pixelWidth = XDisplayWidth(peer, DefaultScreen(peer));
    // Another program's dock across the top, 60 pixels tall.
    ::Window dock = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, pixelWidth, 60, 0, 0, 0x303030);
    Atom dockType = atom("_NET_WM_WINDOW_TYPE_DOCK");
    XChangeProperty(peer, dock, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dockType), 1);
    long strut[12] = {0, 0, 60, 0, 0, 0, 0, 0, 0, pixelWidth - 1, 0, 0};
    XChangeProperty(peer, dock, atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    XChangeProperty(peer, dock, atom("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(strut), 4);
    XMapWindow(peer, dock);
    XSync(peer, False);
    auto workArea = [&] { return longsOf(DefaultRootWindow(peer), "_NET_WORKAREA", XA_CARDINAL); };
    ASSERT_TRUE(spin([&] {
        auto area = workArea();
        return area.size() >= 4 && area[1] == 60;
    })) << "the manager takes the dock's strut";
    const auto area = workArea();
    const long areaX = area[0], areaY = area[1], areaWidth = area[2], areaHeight = area[3];

    orvane::testing::ScopedEnvironment environment;
    environment.set("GDK_SCALE", "2");
    auto scaled = X11Host::open(loop, serverName());
    ASSERT_TRUE(scaled);

    auto welcome = WindowOptions::normal("Welcome to ORVANE", {880, 600});
    welcome.resizable = false;
    welcome.miniaturizable = false;
    auto dashboard = WindowOptions::normal("ORVANE", {880, 628});
    dashboard.minSize = Size{720, 560};
    struct Kind {
        const char* name;
        WindowOptions options;
        bool fits;
    };
    for (const Kind& k : {Kind{"welcome", welcome, false}, Kind{"welcome, its frame known beforehand", welcome, false}, Kind{"dashboard", dashboard, false},
                          Kind{"alert", WindowOptions::dialog("Could not save diagnostics.", {420, 170}), true}}) {
        SCOPED_TRACE(k.name);
        auto window = scaled->createWindow(k.options);
        window->setContent(sample(0.3, 0.5, 0.4));
        window->center();
        window->show();
        auto xid = static_cast<::Window>(window->nativeID());
        ASSERT_TRUE(spin([&] { return viewable(*window) && longsOf(xid, "_NET_FRAME_EXTENTS").size() == 4; }));
        auto frameInside = [&] {
            auto e = longsOf(xid, "_NET_FRAME_EXTENTS");
            auto g = rootGeometry(xid);
            return g.x - e[0] >= areaX && g.y - e[2] >= areaY && g.x + g.width + e[1] <= areaX + areaWidth &&
                   g.y + g.height + e[3] <= areaY + areaHeight;
        };
        EXPECT_TRUE(spin(frameInside)) << "the frame lies inside the work area: " << [&] {
            auto e = longsOf(xid, "_NET_FRAME_EXTENTS");
            auto g = rootGeometry(xid);
            return std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.width) + "x" + std::to_string(g.height) +
                   " in a frame of " + std::to_string(e[0]) + "," + std::to_string(e[1]) + "," + std::to_string(e[2]) + "," +
                   std::to_string(e[3]) + "; work area " + std::to_string(areaX) + "," + std::to_string(areaY) + " " +
                   std::to_string(areaWidth) + "x" + std::to_string(areaHeight) + [&] {
                       std::string states;
                       for (Atom a : atomsOf(xid, "_NET_WM_STATE")) {
                           char* n = XGetAtomName(peer, a);
                           states += std::string(" ") + n;
                           XFree(n);
                       }
                       return states;
                   }();
        }();
        settle();
        auto e = longsOf(xid, "_NET_FRAME_EXTENTS");
        auto g = rootGeometry(xid);
        if (k.fits) {
            EXPECT_EQ(window->frame().size(), k.options.size);
        } else {
            // A pixel short of it, as xfwm4 would maximise a window as large as the work area.
            EXPECT_EQ(g.height + e[2] + e[3], areaHeight - 1) << "as tall as the work area allows";
            EXPECT_EQ(g.width, std::min(1760L, areaWidth - e[0] - e[1] - 1)) << "its own width where it fits";
            EXPECT_FALSE(has(atomsOf(xid, "_NET_WM_STATE"), "_NET_WM_STATE_MAXIMIZED_VERT"));
        }
        EXPECT_EQ(window->frame().size(), (Size{g.width / 2.0, g.height / 2.0})) << "the program knows its size";
        auto hints = XAllocSizeHints();
        long supplied = 0;
        XGetWMNormalHints(peer, xid, hints, &supplied);
        if (hints->flags & PMinSize) {
            EXPECT_LE(hints->min_height, g.height) << "no minimum beyond the work area";
        }
        XFree(hints);
        window->close();
    }

    auto fixed = scaled->createWindow(welcome);
    fixed->setContent(sample(0.3, 0.5, 0.4));
    fixed->show();
    auto xid = static_cast<::Window>(fixed->nativeID());
    ASSERT_TRUE(spin([&] { return viewable(*fixed) && !longsOf(xid, "_NET_WM_ALLOWED_ACTIONS").empty(); }));
    settle();
    auto actions = atomsOf(xid, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_TRUE(has(actions, "_NET_WM_ACTION_CLOSE"));
    EXPECT_TRUE(has(actions, "_NET_WM_ACTION_MOVE"));
    // Openbox keeps minimising for every normal window whatever the hints say; fullscreen stays
    // with both managers.
    std::vector<const char*> refused{"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"};
    if (std::getenv("ORVANE_TEST_WINDOW_MANAGER") && std::string(std::getenv("ORVANE_TEST_WINDOW_MANAGER")) == "xfwm4")
        refused.push_back("_NET_WM_ACTION_MINIMIZE");
    for (const char* action : refused) EXPECT_FALSE(has(actions, action)) << action;
    auto motif = longsOf(xid, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[1] & (2 | 8 | 16), 0) << "neither resize, minimise nor maximise among its functions";
    EXPECT_EQ(motif[2] & (4 | 32 | 64), 0) << "nor among its buttons";
    fixed->close();
    XDestroyWindow(peer, dock);
    XSync(peer, False);
}


// Other programs' desktop windows (a file manager's or a shell's desktop) are reported with their
// class and whether they can be seen through, as they come and go; ours are not.
TEST_F(X11Fixture, OtherProgramsDesktopWindowsAreReportedAsTheyComeAndGo) {
    int changes = 0;
    auto counting = host->otherDesktopWindowsChanged.connect([&] { ++changes; });
    auto ours = host->createWindow(WindowOptions::desktop({0, 0, 200, 100}));
    ours->show();
    ::Window root = DefaultRootWindow(peer);
    auto desktopWindow = [&](int depth, Visual* visual, const char* className) {
        XSetWindowAttributes a{};
        a.colormap = XCreateColormap(peer, root, visual, AllocNone);
        a.border_pixel = 0;
        ::Window w = XCreateWindow(peer, root, 0, 0, 640, 400, 0, depth, InputOutput, visual, CWColormap | CWBorderPixel, &a);
        Atom desktopType = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        XChangeProperty(peer, w, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&desktopType), 1);
        XClassHint hint{const_cast<char*>("desktop"), const_cast<char*>(className)};
        XSetClassHint(peer, w, &hint);
        XMapWindow(peer, w);
        XSync(peer, False);
        return w;
    };
    auto classes = [&] {
        std::vector<std::pair<std::string, bool>> out;
        for (const auto& w : host->otherDesktopWindows()) out.emplace_back(w.className, w.hasAlpha);
        return out;
    };
    XVisualInfo argb{};
    ASSERT_TRUE(XMatchVisualInfo(peer, DefaultScreen(peer), 32, TrueColor, &argb));
    ::Window opaque = desktopWindow(DefaultDepth(peer, DefaultScreen(peer)), DefaultVisual(peer, DefaultScreen(peer)), "Caja");
    ::Window clear = desktopWindow(32, argb.visual, "Gjs");
    using Found = std::vector<std::pair<std::string, bool>>;
    EXPECT_TRUE(spin([&] { return classes() == Found{{"Caja", false}, {"Gjs", true}}; })) << classes().size();
    if (windowManagerRuns()) {
        EXPECT_GT(changes, 0);
    }
    auto reported = host->otherDesktopWindows();
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported[0].instanceName, "desktop");
    EXPECT_EQ(reported[0].frame.width, 640);

    XDestroyWindow(peer, opaque);
    XUnmapWindow(peer, clear);
    XSync(peer, False);
    EXPECT_TRUE(spin([&] { return classes().empty(); }));
    XDestroyWindow(peer, clear);
    ours->close();
}

} // namespace x11_host_test

namespace x11_host_test {

// The accessibility bus's launcher writes its address on the root window for the programs of the
// display; the host reads it there, and nothing while it is not written.
TEST_F(X11Fixture, TheAccessibilityBusTheDisplayNamesIsRead) {
    Atom property = XInternAtom(peer, "AT_SPI_BUS", False);
    XDeleteProperty(peer, DefaultRootWindow(peer), property);
    XSync(peer, False);
    EXPECT_EQ(host->accessibilityBusAddress(), std::nullopt);
    const std::string address = "unix:path=/tmp/at-spi-test-bus,guid=0123";
    XChangeProperty(peer, DefaultRootWindow(peer), property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(address.data()), static_cast<int>(address.size()));
    XSync(peer, False);
    EXPECT_EQ(host->accessibilityBusAddress(), address);
    XDeleteProperty(peer, DefaultRootWindow(peer), property);
    XSync(peer, False);
}

// Another program that changes its settings every millisecond costs a read of them at most ten
// times a second, and the last of its settings is what the host ends with.
TEST_F(X11Fixture, ASettingsManagerChangingEveryMillisecondIsReadAtMostTenTimesASecond) {
    orvane::testing::XSettingsManager manager(peer);
    manager.publishTheme("Storm-start");
    auto waitFor = [&](auto done) {
        bool late = false;
        auto limit = loop.oneShot(30, [&] { late = true; });
        bool met = false;
        loop.runUntil([&] { return (met = done()) || late; });
        return met;
    };
    ASSERT_TRUE(waitFor([&] { return host->desktopSettings().themeName == "Storm-start"; }));
    int reads = 0;
    auto counting = host->desktopSettingsChanged.connect([&] { ++reads; });
    double start = loop.clock().monotonic();
    int published = 0;
    auto storm = loop.repeating(0.001, [&] { manager.publishTheme(++published % 2 ? "Storm-dark" : "Storm"); });
    ASSERT_TRUE(waitFor([&] { return published >= 1000; }));
    storm.cancel();
    manager.publishTheme("Storm-end");
    ASSERT_TRUE(waitFor([&] { return host->desktopSettings().themeName == "Storm-end"; }));
    double elapsed = loop.clock().monotonic() - start;
    EXPECT_LE(reads, elapsed / 0.1 + 2) << reads << " reads in " << elapsed << " s";
}

} // namespace x11_host_test
