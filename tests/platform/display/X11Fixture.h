#pragma once

// The X server fixture of the display tests: a host on the private Xvfb (with a real window
// manager unless asked for a bare server), a second connection that plays the other programs,
// and screenshots read back from the server. What the tests read holds with and without a
// manager: positions in root coordinates, either way of being on all desktops.

#include "Xvfb.h"

#include "platform/display/X11Host.h"
#include "platform/runloop/MainRunLoop.h"
#include "support/ChildProcess.h"
#include "support/TestPaths.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvane::testing {

using namespace orvane::platform;
using namespace orvane::platform::display;

// Colours equal up to rounding in each channel.
inline bool near(unsigned long a, unsigned long b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 1) return false;
    return true;
}

class X11Fixture : public ::testing::Test {
protected:
    // The server the test runs on: the test program's shared one, unless a test brings its own.
    virtual std::string serverName() const { return Xvfb::displayName(); }
    void SetUp() override {
        const std::string name = serverName();
        if (name.empty()) GTEST_SKIP() << "no X server for the X11 host tests: " << orvane::testing::Xvfb::whyUnavailable();
        if (name == Xvfb::displayName()) {
            ASSERT_EQ(Xvfb::windowManagerProblem(), "") << "the display tests run under a window manager";
        }
        host = X11Host::open(loop, name);
        ASSERT_TRUE(host) << "cannot open " << name;
        peer = XOpenDisplay(name.c_str());
        ASSERT_TRUE(peer);
        peerWatch = loop.watch(ConnectionNumber(peer), POLLIN, [this](short) { drainPeer(); });
    }
    void TearDown() override {
        stopCompositor();
        peerWatch.cancel();
        host.reset();
        if (peer) XCloseDisplay(peer);
    }

    // Runs the loop until `done` holds or `seconds` pass; the answer is `done()`. What is waited
    // for is mostly another process's doing (the server, a window manager, a panel, a settings
    // daemon): the limit leaves room for a machine three times slower than one where 5 s was ample,
    // and nothing waits this long when all is well.
    template <class F> bool spin(F done, double seconds = 15) {
        XSync(peer, False);
        if (programHeld) return spinWithoutTheProgram(done, seconds);
        bool timedOut = false;
        auto limit = loop.oneShot(seconds, [&] { timedOut = true; });
        // Whether `done` was seen to hold: asked again, it may already say otherwise (a window
        // the manager maps and then unmaps), and the loop asks once more as it returns.
        bool held = false;
        loop.runUntil([&] {
            drainPeer();
            held = held || done();
            // Asking the server, `done` may have read the event that tells of the change it waits
            // for into Xlib's queue, where the watch on the connection no longer sees it: the loop
            // goes round once more to ask again.
            if (!held && XQLength(peer) > 0) loop.post([] {});
            return held || timedOut;
        });
        return held;
    }
    // While set, the program hears nothing: waits run the other programs' side alone, as for a
    // program a busy machine does not run meanwhile, which hears of all that happened once it runs.
    bool programHeld = false;
    template <class F> bool spinWithoutTheProgram(F done, double seconds) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            drainPeer();
            if (done()) return true;
            if (XQLength(peer) > 0) continue;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            pollfd connection{ConnectionNumber(peer), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left));
        }
    }
    // Lets every request of both connections reach the server and every answer come back.
    void settle() {
        XSync(peer, False);
        host->sync();
        loop.runUntil([] { return true; });
        host->sync();
    }

    void drainPeer() {
        while (XPending(peer) > 0) {
            XEvent e;
            XNextEvent(peer, &e);
            if (onPeerEvent) onPeerEvent(e);
        }
    }

    Atom atom(const char* name) { return XInternAtom(peer, name, False); }
    // A property of 32-bit items, of the given type (any type when absent).
    std::vector<long> longsOf(::Window w, const char* property, Atom type = AnyPropertyType) {
        Atom actualType;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::vector<long> out;
        if (XGetWindowProperty(peer, w, atom(property), 0, 64, False, type, &actualType, &format, &count, &after,
                               &data) == Success &&
            data && format == 32) {
            auto* items = reinterpret_cast<long*>(data);
            out.assign(items, items + count);
        }
        if (data) XFree(data);
        return out;
    }
    // A property of 8-bit items (a UTF-8 or Latin-1 text); empty when absent.
    std::string stringOf(::Window w, const char* property) {
        Atom actualType;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::string out;
        if (XGetWindowProperty(peer, w, atom(property), 0, 1024, False, AnyPropertyType, &actualType, &format, &count, &after, &data) ==
                Success &&
            data && format == 8)
            out.assign(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        return out;
    }
    std::vector<Atom> atomsOf(::Window w, const char* property) {
        std::vector<Atom> out;
        for (long item : longsOf(w, property, XA_ATOM)) out.push_back(static_cast<Atom>(item));
        return out;
    }
    bool has(const std::vector<Atom>& list, const char* name) {
        return std::find(list.begin(), list.end(), atom(name)) != list.end();
    }
    XWindowAttributes attributes(::Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(peer, w, &a);
        return a;
    }
    // Where a window lies on the root window, wherever a window manager has put its frame.
    XRectangle rootGeometry(::Window w) {
        auto a = attributes(w);
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(peer, w, DefaultRootWindow(peer), 0, 0, &x, &y, &child);
        return {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(a.width),
                static_cast<unsigned short>(a.height)};
    }
    // Whether a press at (x, y) of a window (its own pixels) reaches it: inside both its shape and
    // its input shape, as the server reads them.
    bool takesPressAt(::Window w, int x, int y) {
        auto inside = [&](int kind) {
            int count = 0, ordering = 0;
            XRectangle* boxes = XShapeGetRectangles(peer, w, kind, &count, &ordering);
            bool found = false;
            for (int i = 0; i < count; ++i)
                found = found || (x >= boxes[i].x && x < boxes[i].x + boxes[i].width && y >= boxes[i].y && y < boxes[i].y + boxes[i].height);
            if (boxes) XFree(boxes);
            return found;
        };
        return inside(ShapeBounding) && inside(ShapeInput);
    }
    // On every desktop: some managers keep the sticky state, others only the desktop number
    // 0xFFFFFFFF.
    bool onAllDesktops(::Window w) {
        if (has(atomsOf(w, "_NET_WM_STATE"), "_NET_WM_STATE_STICKY")) return true;
        auto desktop = longsOf(w, "_NET_WM_DESKTOP");
        return !desktop.empty() && (desktop[0] & 0xFFFFFFFF) == 0xFFFFFFFF;
    }
    // On screen: a window manager maps a window some time after the program asked.
    bool viewable(const Window& w) {
        return attributes(static_cast<::Window>(w.nativeID())).map_state == IsViewable;
    }
    bool windowManagerRuns() const { return Xvfb::wantsWindowManager(); }
    // Another program's window takes the keyboard focus, as a click on it would give it. A window
    // manager gives the focus back to a window of ours if it went nowhere in particular.
    // Asks the window manager for another desktop, as a pager does; true once it is current and
    // the notice some managers show of it (openbox names the desktop in the middle of the screen
    // for most of a second, a window a click there lands on) has gone.
    bool switchDesktop(long desktop) {
        const auto before = unmanagedOnScreen();
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = DefaultRootWindow(peer);
        e.xclient.message_type = atom("_NET_CURRENT_DESKTOP");
        e.xclient.format = 32;
        e.xclient.data.l[0] = desktop;
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(peer, DefaultRootWindow(peer), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(peer, False);
        return spin([&] {
                   auto current = longsOf(DefaultRootWindow(peer), "_NET_CURRENT_DESKTOP");
                   return !current.empty() && current[0] == desktop;
               }) &&
               spin([&] {
                   auto now = unmanagedOnScreen();
                   return std::all_of(now.begin(), now.end(), [&](::Window w) {
                       return std::find(before.begin(), before.end(), w) != before.end();
                   });
               });
    }
    // The windows no manager moves (override-redirect) that show on the screen.
    std::vector<::Window> unmanagedOnScreen() {
        std::vector<::Window> out;
        ::Window root = DefaultRootWindow(peer), parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(peer, root, &root, &parent, &children, &count)) return out;
        auto screen = attributes(root);
        for (unsigned i = 0; i < count; ++i) {
            auto a = attributes(children[i]);
            if (a.override_redirect && a.map_state == IsViewable && a.x < screen.width && a.y < screen.height &&
                a.x + a.width > 0 && a.y + a.height > 0)
                out.push_back(children[i]);
        }
        if (children) XFree(children);
        return out;
    }
    ::Window focusAnotherProgram() {
        ::Window other = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 900, 500, 200, 100, 0, 0, 0xffffff);
        XMapWindow(peer, other);
        XSync(peer, False);
        spin([&] { return attributes(other).map_state == IsViewable; });
        if (windowManagerRuns()) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = other;
            e.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
            e.xclient.format = 32;
            e.xclient.data.l[0] = 2;  // asked for by the user (a pager)
            XSendEvent(peer, DefaultRootWindow(peer), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            XSetInputFocus(peer, other, RevertToPointerRoot, CurrentTime);
        }
        XSync(peer, False);
        return other;
    }
    // Another program's window that a person types into, given the keyboard as a click gives it.
    // It dates each key it receives as toolkits do (_NET_WM_USER_TIME), which window managers that
    // guard the keyboard weigh an activation against; `keys` are those it received, in order.
    // Watched through `onPeerEvent`.
    struct TypingProgram {
        ::Window window = None;
        std::string keys;
        Time typedAt = CurrentTime;
    };
    void focusATypingProgram(TypingProgram& program) {
        program = {focusAnotherProgram(), {}, CurrentTime};
        ::Window other = program.window;
        // Its keys, and what wakes a wait for where the keyboard is: the focus coming and going,
        // the window manager naming the active window.
        XSelectInput(peer, other, KeyPressMask | PropertyChangeMask | FocusChangeMask);
        XSelectInput(peer, DefaultRootWindow(peer), attributes(DefaultRootWindow(peer)).your_event_mask | PropertyChangeMask);
        onPeerEvent = [this, &program](XEvent& e) {
            if (e.type != KeyPress || e.xkey.window != program.window) return;
            program.typedAt = e.xkey.time;
            KeySym sym = XLookupKeysym(&e.xkey, 0);
            program.keys += sym == XK_Escape ? std::string("<Esc>") : XKeysymToString(sym) ? XKeysymToString(sym) : "?";
            long time = static_cast<long>(e.xkey.time);
            XChangeProperty(peer, program.window, atom("_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&time), 1);
            XSync(peer, False);
        };
        XSync(peer, False);
    }
    // The window manager has handled everything asked of it so far (another program's activation,
    // and the user time it dates its input with): it answers a request about `managed`'s state in
    // turn, which every manager does (not all answer one for a frame's extents).
    bool windowManagerCaughtUp(::Window managed) {
        if (!windowManagerRuns()) return true;
        auto skipsPager = [&] { return has(atomsOf(managed, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_PAGER"); };
        auto ask = [&](bool skips) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = managed;
            e.xclient.message_type = atom("_NET_WM_STATE");
            e.xclient.format = 32;
            e.xclient.data.l[0] = skips ? 1 : 0;
            e.xclient.data.l[1] = static_cast<long>(atom("_NET_WM_STATE_SKIP_PAGER"));
            e.xclient.data.l[3] = 2;  // asked for by the user (a pager)
            XSendEvent(peer, DefaultRootWindow(peer), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        };
        XWindowAttributes a{};
        XGetWindowAttributes(peer, managed, &a);
        XSelectInput(peer, managed, a.your_event_mask | PropertyChangeMask);  // the answer wakes the loop
        ask(true);
        bool answered = spin([&] { return skipsPager(); });
        ask(false);
        return answered && spin([&] { return !skipsPager(); });
    }
    // The window the window manager names active (the X focus where none runs).
    ::Window activeWindow() {
        if (!windowManagerRuns()) return inputFocus();
        auto active = longsOf(DefaultRootWindow(peer), "_NET_ACTIVE_WINDOW");
        return active.empty() ? None : static_cast<::Window>(active[0]);
    }
    ::Window inputFocus() {
        ::Window focused = None;
        int revert = 0;
        XGetInputFocus(peer, &focused, &revert);
        return focused;
    }
    // The pixel at (x, y) of a window as the server shows it, 0xRRGGBB.
    unsigned long pixelAt(::Window w, int x, int y) {
        XImage* image = XGetImage(peer, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xdeadbeef;
        unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return p;
    }
    // A real screenshot of a window, read back from the server, into the build tree for a person
    // to look at.
    void screenshot(::Window w, const std::string& name) {
        auto a = attributes(w);
        XImage* image = XGetImage(peer, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        ASSERT_TRUE(image);
        auto format = a.depth == 32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
        auto* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image->data), format, a.width,
                                                      a.height, image->bytes_per_line);
        cairo_surface_write_to_png(s, (orvane::test::pictureFolder("display-screenshots") / (name + ".png")).c_str());
        cairo_surface_destroy(s);
        XDestroyImage(image);
    }
    // A desktop of one known colour behind every window, as the bare server paints it and as a
    // compositor does (from the pixmap named on the root window), so that a pixel on screen tells
    // the desktop from a window's black or white.
    void paintDesktop(unsigned long colour) {
        ::Window root = DefaultRootWindow(peer);
        XSetWindowBackground(peer, root, colour);
        XClearWindow(peer, root);
        Pixmap tile = XCreatePixmap(peer, root, 1, 1, DefaultDepth(peer, DefaultScreen(peer)));
        GC gc = XCreateGC(peer, tile, 0, nullptr);
        XSetForeground(peer, gc, colour);
        XFillRectangle(peer, tile, gc, 0, 0, 1, 1);
        XFreeGC(peer, gc);
        XChangeProperty(peer, root, atom("_XROOTPMAP_ID"), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&tile), 1);
        XSync(peer, False);
    }
    // A real compositor (xcompmgr) on the server until `stopCompositor`; false when it cannot
    // start. It has started once it holds the selection that marks a compositor.
    bool startCompositor() {
        compositor = spawnWith({"xcompmgr"}, {{"DISPLAY", Xvfb::displayName()}},
                               orvane::test::pictureFolder("display-screenshots") / "xcompmgr.log");
        if (compositor <= 0) return false;
        return spin([&] { return XGetSelectionOwner(peer, atom("_NET_WM_CM_S0")) != None; });
    }
    void stopCompositor() {
        if (compositor <= 0) return;
        stopProcess(compositor);
        spin([&] { return XGetSelectionOwner(peer, atom("_NET_WM_CM_S0")) == None; });
    }
    // The pixels where a window drew nothing at all (what it keeps of its last drawing is fully
    // clear) but the screen shows something other than `desktop`: a black box or a frame's
    // background where the desktop should show. With `clearBelow`, pixels drawn with less alpha
    // count as nothing too: a window that nothing blends shows no soft edges. Both pictures go
    // into the build tree.
    int pixelsHidingTheDesktop(const Window& w, unsigned long desktop, const std::string& name,
                               std::uint32_t clearBelow = 1) {
        auto folder = orvane::test::pictureFolder("display-screenshots");
        if (!w.writePNG(folder / (name + "-drawn.png"))) return -1;
        auto* drawn = cairo_image_surface_create_from_png((folder / (name + "-drawn.png")).c_str());
        auto g = rootGeometry(static_cast<::Window>(w.nativeID()));
        XImage* shown = XGetImage(peer, DefaultRootWindow(peer), g.x, g.y, g.width, g.height, AllPlanes, ZPixmap);
        int hiding = -1;
        if (shown && cairo_surface_status(drawn) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(drawn) == g.width &&
            cairo_image_surface_get_height(drawn) == g.height) {
            hiding = 0;
            auto* data = cairo_image_surface_get_data(drawn);
            int stride = cairo_image_surface_get_stride(drawn);
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    auto pixel = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x];
                    if ((pixel >> 24) < clearBelow && !near(XGetPixel(shown, x, y) & 0xffffff, desktop)) ++hiding;
                }
            auto* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(shown->data), CAIRO_FORMAT_RGB24,
                                                          g.width, g.height, shown->bytes_per_line);
            cairo_surface_write_to_png(s, (folder / (name + "-shown.png")).c_str());
            cairo_surface_destroy(s);
        }
        if (shown) XDestroyImage(shown);
        cairo_surface_destroy(drawn);
        return hiding;
    }
    // The pointer's shape the server shows now, wherever the pointer is, as a screen recorder
    // reads it: its name (as the program that made it named it) and its size in pixels.
    struct ShownCursor {
        std::string name;
        int width = 0, height = 0;
    };
    ShownCursor shownCursor() {
        ShownCursor shown;
        int major = 5, minor = 0;
        if (!XFixesQueryVersion(peer, &major, &minor)) return shown;
        if (XFixesCursorImage* image = XFixesGetCursorImage(peer)) {
            shown.name = image->name ? image->name : "";
            shown.width = image->width;
            shown.height = image->height;
            XFree(image);
        }
        return shown;
    }
    void click(int rootX, int rootY, unsigned button = 1) {
        XTestFakeMotionEvent(peer, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(peer, button, True, CurrentTime);
        XTestFakeButtonEvent(peer, button, False, CurrentTime);
        XSync(peer, False);
    }
    // Shows and activates `window` until it holds the keyboard. A window manager that prevents
    // focus stealing (xfwm4) may refuse an activation that no recent input of the program's asked
    // for, on a busy machine now and then: then the person clicks the window, as they would.
    bool activate(display::Window& window) {
        window.showAndActivate();
        if (!spin([&] { return window.isKey(); }, 5)) {
            Rect frame = window.frame();
            click(int(frame.midX()), int(frame.midY()));
        }
        return spin([&] { return window.isKey(); });
    }
    void key(KeySym sym, bool press) {
        XTestFakeKeyEvent(peer, XKeysymToKeycode(peer, sym), press ? True : False, CurrentTime);
        XSync(peer, False);
    }
    // Alt+Super+F pressed and let go, F first.
    void pressQuickFocusHotKey() {
        for (KeySym k : {XK_Alt_L, XK_Super_L, XK_f}) key(k, true);
        for (KeySym k : {XK_f, XK_Super_L, XK_Alt_L}) key(k, false);
    }

    // A tray manager appears: it owns the tray selection and announces itself on the root window.
    // Like a real tray it is no window the window manager moves (override-redirect), and it
    // embeds an icon as XEmbed sockets do: reparented at once into `trayIcon`, laid out later.
    ::Window openTray() {
        ::Window root = DefaultRootWindow(peer);
        XSetWindowAttributes wa{};
        wa.background_pixel = 0x303030;
        wa.override_redirect = True;
        ::Window tray = XCreateWindow(peer, root, 1000, 0, 200, 28, 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWBackPixel | CWOverrideRedirect, &wa);
        XMapWindow(peer, tray);
        Atom selection = atom("_NET_SYSTEM_TRAY_S0");
        XSetSelectionOwner(peer, selection, tray, CurrentTime);
        trayIcon = 0;
        onPeerEvent = [this, tray](XEvent& e) {
            if (e.type == ClientMessage && e.xclient.message_type == atom("_NET_SYSTEM_TRAY_OPCODE") &&
                e.xclient.data.l[1] == 0) {
                trayIcon = static_cast<::Window>(e.xclient.data.l[2]);
                XReparentWindow(peer, trayIcon, tray, 0, 0);
                XSync(peer, False);
            }
        };
        XEvent announce{};
        announce.xclient.type = ClientMessage;
        announce.xclient.window = root;
        announce.xclient.message_type = atom("MANAGER");
        announce.xclient.format = 32;
        announce.xclient.data.l[0] = CurrentTime;
        announce.xclient.data.l[1] = static_cast<long>(selection);
        announce.xclient.data.l[2] = static_cast<long>(tray);
        XSendEvent(peer, root, False, StructureNotifyMask, &announce);
        return tray;
    }
    // The tray lays the embedded icon out at (x, y) by its minimum size (1 pixel where it gives
    // none) and maps it; the size it gave.
    std::pair<int, int> layOutTrayIcon(int x, int y) {
        XSizeHints hints{};
        long supplied = 0;
        XGetWMNormalHints(peer, trayIcon, &hints, &supplied);
        int width = hints.flags & PMinSize ? hints.min_width : 1, height = hints.flags & PMinSize ? hints.min_height : 1;
        XMoveResizeWindow(peer, trayIcon, x, y, std::max(width, 1), std::max(height, 1));
        XMapWindow(peer, trayIcon);
        XSync(peer, False);
        return {width, height};
    }

    MainRunLoop loop;
    ::Window trayIcon = 0;
    pid_t compositor = -1;
    std::unique_ptr<X11Host> host;
    Display* peer = nullptr;
    FdWatch peerWatch;
    std::function<void(XEvent&)> onPeerEvent;
};

} // namespace orvane::testing
