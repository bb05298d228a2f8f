#pragma once

// Finding a program's windows on an X server from outside, as the tests and probes that start the
// whole program look for what it shows.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::testing {

// The first value of a window's property, if it has one.
inline std::optional<long> firstValue(Display* display, ::Window w, Atom property, Atom type) {
    Atom actual;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::optional<long> value;
    if (XGetWindowProperty(display, w, property, 0, 1, False, type, &actual, &format, &count, &after, &data) == Success && data &&
        count > 0)
        value = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return value;
}

// A window's title (_NET_WM_NAME); empty when it has none.
inline std::string windowTitle(Display* display, ::Window w) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, w, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False, XInternAtom(display, "UTF8_STRING", False),
                           &type, &format, &count, &after, &data) == Success &&
        data)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return title;
}

// The windows of the program `pid` on `display` that `matches` takes (all of them without it).
inline std::vector<::Window> programWindows(Display* display, pid_t pid, const std::function<bool(::Window)>& matches = {}) {
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    std::vector<::Window> found;
    std::function<void(::Window)> walk = [&](::Window w) {
        if (firstValue(display, w, pidAtom, XA_CARDINAL) == pid && (!matches || matches(w))) found.push_back(w);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &count)) return;
        std::vector<::Window> list(children, children + count);
        if (children) XFree(children);
        for (::Window child : list) walk(child);
    };
    walk(DefaultRootWindow(display));
    return found;
}

} // namespace orvane::testing
