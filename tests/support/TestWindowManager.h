#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace orvane::testing {

// Makes the client on `x` the server's window manager as programs see one: it takes the root's
// substructure requests and names itself on a check window of its own (returned, with
// `eventMask` selected on it), supporting `_NET_ACTIVE_WINDOW`.
inline ::Window becomeWindowManager(Display* x, long eventMask = NoEventMask) {
    ::Window root = DefaultRootWindow(x);
    XSelectInput(x, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSetWindowAttributes attributes{};
    attributes.event_mask = eventMask;
    ::Window check = XCreateWindow(x, root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
    Atom checkAtom = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    for (::Window on : {root, check})
        XChangeProperty(x, on, checkAtom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
    long supported = static_cast<long>(XInternAtom(x, "_NET_ACTIVE_WINDOW", False));
    XChangeProperty(x, root, XInternAtom(x, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&supported), 1);
    XSync(x, False);
    return check;
}

} // namespace orvane::testing
