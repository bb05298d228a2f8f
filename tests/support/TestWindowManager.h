#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>
#include <string>

namespace orvane::testing {

// A window manager of a test's own, as programs see one (it names itself on a check window and
// supports `_NET_ACTIVE_WINDOW`). It acts only when the test says: it maps what it was asked to
// map, marking it as managed (WM_STATE), and names active the last window it mapped or was asked
// to activate (as KWin does), noting each activation request's time; the server's focus follows
// when the test says so.
struct TestWindowManager {
    Display* x = nullptr;
    ::Window root = 0;
    ::Window check = 0;
    Atom active = 0;
    ::Window named = 0;
    std::map<::Window, long> requestTime;

    explicit TestWindowManager(const std::string& display) : x(XOpenDisplay(display.c_str())) {
        if (!x) return;
        root = DefaultRootWindow(x);
        XSelectInput(x, root, SubstructureRedirectMask | SubstructureNotifyMask);
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        check = XCreateWindow(x, root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
        Atom checkAtom = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
        active = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
        for (::Window on : {root, check})
            XChangeProperty(x, on, checkAtom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
        long supported = static_cast<long>(active);
        XChangeProperty(x, root, XInternAtom(x, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&supported), 1);
        XSync(x, False);
    }
    ~TestWindowManager() {
        if (x) XCloseDisplay(x);
    }
    TestWindowManager(const TestWindowManager&) = delete;
    TestWindowManager& operator=(const TestWindowManager&) = delete;

    // Carries out what reached it; the server's focus moves to the window it names when `focus`.
    void act(bool focus) {
        XSync(x, False);
        while (XPending(x) > 0) {
            XEvent e;
            XNextEvent(x, &e);
            if (e.type == MapRequest) {
                manage(e.xmaprequest.window);
            } else if (e.type == ClientMessage && e.xclient.message_type == active) {
                requestTime[e.xclient.window] = e.xclient.data.l[1];
                name(e.xclient.window);
            } else if (e.type == DestroyNotify && e.xdestroywindow.window == named) {
                named = 0;
            }
        }
        if (focus && named) XSetInputFocus(x, named, RevertToParent, CurrentTime);
        XSync(x, False);
    }
    // Maps `w` as a window it manages (another program's, made on this connection) and names it.
    void manage(::Window w) {
        Atom state = XInternAtom(x, "WM_STATE", False);
        long normal[2] = {NormalState, None};
        XChangeProperty(x, w, state, state, 32, PropModeReplace, reinterpret_cast<unsigned char*>(normal), 2);
        XMapWindow(x, w);
        name(w);
    }
    void name(::Window w) {
        named = w;
        long value = static_cast<long>(w);
        XChangeProperty(x, root, active, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    }

    // The server's time now, as a property change dates it.
    Time serverTime() {
        XChangeProperty(x, check, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent e;
        XWindowEvent(x, check, PropertyChangeMask, &e);
        return e.xproperty.time;
    }
};

} // namespace orvane::testing
