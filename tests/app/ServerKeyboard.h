#pragma once

// Another program's windows on the test's X server (the desktop portal's chooser), found by their
// title and typed into as a person's keyboard types, through the XTEST extension.

#include "platform/display/Xvfb.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <string>
#include <vector>

namespace orvane::testing {

// The X server the portal's dialog shows on, as a person's keyboard reaches it.
struct ServerKeyboard {
    Display* display = XOpenDisplay(Xvfb::displayName().c_str());
    ~ServerKeyboard() {
        if (display) XCloseDisplay(display);
    }
    // The shown window named `name`, if any. Windows come and go meanwhile: a request about one
    // gone fails, and is passed over.
    ::Window named(const std::string& name) {
        auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        ::Window found = search(name);
        XSync(display, False);
        XSetErrorHandler(previous);
        return found;
    }
    ::Window search(const std::string& name) {
        std::vector<::Window> pending{DefaultRootWindow(display)};
        while (!pending.empty()) {
            ::Window w = pending.back();
            pending.pop_back();
            char* title = nullptr;
            bool match = XFetchName(display, w, &title) && title && name == title;
            if (title) XFree(title);
            XWindowAttributes attributes;
            if (match && XGetWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable) return w;
            ::Window root, parent, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display, w, &root, &parent, &children, &count)) {
                pending.insert(pending.end(), children, children + count);
                if (children) XFree(children);
            }
        }
        return None;
    }
    void press(KeySym sym, std::vector<KeySym> held = {}) {
        KeyCode code = XKeysymToKeycode(display, sym);
        // A character its key types only with Shift.
        if (XkbKeycodeToKeysym(display, code, 0, 0) != sym) held.push_back(XK_Shift_L);
        for (KeySym h : held) XTestFakeKeyEvent(display, XKeysymToKeycode(display, h), True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        for (auto h = held.rbegin(); h != held.rend(); ++h) XTestFakeKeyEvent(display, XKeysymToKeycode(display, *h), False, CurrentTime);
        XSync(display, False);
    }
    void type(const std::string& text) {
        for (char c : text) press(static_cast<KeySym>(static_cast<unsigned char>(c)));
    }
};

} // namespace orvane::testing
