#include "platform/display/NativeSurface.h"
#include "platform/display/detail/X11Internal.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cmath>

namespace orvane::platform::display {

namespace {

// XEmbed: the message that tells a client it was embedded, and the flag of _XEMBED_INFO with
// which the client asks to be shown.
constexpr long xembedEmbeddedNotify = 0;
constexpr long xembedProtocolVersion = 0;
constexpr unsigned long xembedMapped = 1;

int pixels(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
}

unsigned extent(double v) { return static_cast<unsigned>(std::clamp(pixels(v), 1, 16384)); }

} // namespace

// The socket is a plain child window of ours. It stays a child of the root window, unmapped and
// out of the window manager's sight, while it is in none of our windows, so the embedded window
// inside it (and the page it shows) outlives every window that showed it.
class X11NativeSurface final : public NativeSurface {
public:
    // The desktop's scale changed: placed again in device pixels.
    void rescaled() { update(); }
    explicit X11NativeSurface(X11Host::Impl& host) : host_(&host), display_(host.display) {
        XSetWindowAttributes a{};
        a.background_pixel = BlackPixel(display_, host.screenNumber);
        a.override_redirect = True;
        a.event_mask = SubstructureNotifyMask | SubstructureRedirectMask;
        socket_ = XCreateWindow(display_, host.root, -1, -1, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixel | CWOverrideRedirect | CWEventMask, &a);
        parent_ = host.root;
        host.nativeSurfaces.insert(this);
        host.afterRequests();
    }

    ~X11NativeSurface() override {
        if (!host_) return;
        host_->nativeSurfaces.erase(this);
        XDestroyWindow(display_, socket_);
        host_->afterRequests();
    }

    std::uint64_t embedID() const override { return host_ ? socket_ : 0; }

    bool owns(::Window w) const { return w != 0 && (w == socket_ || w == client_); }

    void handle(XEvent& e) {
        switch (e.type) {
        case CreateNotify:
            if (e.xcreatewindow.parent == socket_) adopt(e.xcreatewindow.window);
            break;
        case ReparentNotify:
            if (e.xreparent.parent == socket_) adopt(e.xreparent.window);
            else if (e.xreparent.window == client_) client_ = 0;
            break;
        case DestroyNotify:
            if (e.xdestroywindow.window == client_) client_ = 0;
            break;
        case MapRequest:
            XMapWindow(display_, e.xmaprequest.window);
            host_->afterRequests();
            break;
        case ConfigureRequest:
            // The client lays itself out at the socket's size, whatever it asked for.
            if (e.xconfigurerequest.window == client_) {
                fitClient();
                tellClientItsSize();
                host_->afterRequests();
            }
            break;
        case PropertyNotify:
            if (e.xproperty.window == client_ && e.xproperty.atom == host_->atoms.xembedInfo) followClientMapping();
            break;
        default: break;
        }
    }

    // The window the socket lies in is about to be destroyed: move out first.
    void leave(::Window window) {
        if (parent_ == window) place(nullptr, {});
    }

    void hostGone() {
        host_ = nullptr;
        display_ = nullptr;
        socket_ = parent_ = client_ = 0;
    }

protected:
    bool accepts(Window& window) const override {
        auto* x11 = dynamic_cast<X11Window*>(&window);
        return host_ && x11 && !window.isClosed() && x11->xid() != 0 && windowBelongsToHost(*x11);
    }

    void update() override {
        if (!host_) return;
        auto shown = window();
        auto* x11 = dynamic_cast<X11Window*>(shown.get());
        ::Window parent = x11 && !shown->isClosed() ? x11->xid() : host_->root;
        const Rect f = deviceFrame();
        int x = parent == host_->root ? -1 : pixels(f.x);
        int y = parent == host_->root ? -1 : pixels(f.y);
        bool map = isVisible() && parent != host_->root && f.width >= 1 && f.height >= 1;
        if (mapped_ && (!map || parent != parent_)) {
            XUnmapWindow(display_, socket_);
            mapped_ = false;
        }
        if (parent != parent_) {
            XReparentWindow(display_, socket_, parent, x, y);
            parent_ = parent;
        }
        XMoveResizeWindow(display_, socket_, x, y, extent(f.width), extent(f.height));
        fitClient();
        if (map && !mapped_) {
            XMapRaised(display_, socket_);
            mapped_ = true;
        }
        host_->afterRequests();
    }

private:
    bool windowBelongsToHost(X11Window& window) const {
        auto found = host_->windows.find(window.xid());
        return found != host_->windows.end() && found->second.lock().get() == &window;
    }

    void adopt(::Window client) {
        if (client == client_) return;
        client_ = client;
        X11ErrorTrap trap(display_);
        XSelectInput(display_, client_, PropertyChangeMask | StructureNotifyMask);
        fitClient();
        host_->sendClientMessage(client_, host_->atoms.xembed,
                                 {static_cast<long>(host_->activation.timeNow()), xembedEmbeddedNotify, 0, static_cast<long>(socket_),
                                  xembedProtocolVersion});
        followClientMapping();
        if (trap.failed()) client_ = 0;   // it was gone before we could take it
    }

    // A client shows itself by the mapped flag of its _XEMBED_INFO; one without the property is
    // shown as it comes.
    void followClientMapping() {
        if (!client_) return;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool show = true;
        if (XGetWindowProperty(display_, client_, host_->atoms.xembedInfo, 0, 2, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data && format == 32 && count >= 2)
            show = (reinterpret_cast<unsigned long*>(data)[1] & xembedMapped) != 0;
        if (data) XFree(data);
        if (show) XMapWindow(display_, client_);
        else XUnmapWindow(display_, client_);
        host_->afterRequests();
    }

    // The frame in the window's device pixels (it is placed in points).
    Rect deviceFrame() const {
        double s = host_->space.scale();
        return {frame().x * s, frame().y * s, frame().width * s, frame().height * s};
    }

    void fitClient() {
        if (client_) XMoveResizeWindow(display_, client_, 0, 0, extent(deviceFrame().width), extent(deviceFrame().height));
    }

    // A request that changes nothing brings no ConfigureNotify: say the size ourselves.
    void tellClientItsSize() {
        XEvent e{};
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.event = client_;
        e.xconfigure.window = client_;
        e.xconfigure.width = static_cast<int>(extent(deviceFrame().width));
        e.xconfigure.height = static_cast<int>(extent(deviceFrame().height));
        XSendEvent(display_, client_, False, StructureNotifyMask, &e);
    }

    X11Host::Impl* host_;
    Display* display_;
    ::Window socket_ = 0;
    ::Window parent_ = 0;
    ::Window client_ = 0;
    bool mapped_ = false;
};

std::shared_ptr<NativeSurface> X11Window::createNativeSurface() {
    if (!host_) return Window::createNativeSurface();
    return std::make_shared<X11NativeSurface>(*host_);
}

bool x11NativeSurfaceEvent(X11Host::Impl& host, XEvent& event) {
    ::Window target = event.xany.window;
    for (X11NativeSurface* surface : host.nativeSurfaces) {
        if (surface->owns(target)) {
            surface->handle(event);
            return true;
        }
    }
    return false;
}

void x11NativeSurfacesLeave(X11Host::Impl& host, ::Window window) {
    std::vector<X11NativeSurface*> all(host.nativeSurfaces.begin(), host.nativeSurfaces.end());
    for (X11NativeSurface* surface : all) surface->leave(window);
}

void x11NativeSurfacesRescaled(X11Host::Impl& host) {
    auto surfaces = host.nativeSurfaces;
    for (X11NativeSurface* surface : surfaces)
        if (host.nativeSurfaces.count(surface)) surface->rescaled();
}

void x11NativeSurfacesHostGone(X11Host::Impl& host) {
    for (X11NativeSurface* surface : host.nativeSurfaces) surface->hostGone();
    host.nativeSurfaces.clear();
}

} // namespace orvane::platform::display
