#include "platform/display/detail/X11Internal.h"

#include "platform/display/FrameStages.h"
#include "platform/display/PopupPlacement.h"
#include "platform/display/detail/Pixels.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Sha256.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <system_error>

namespace orvane::platform::display {

// MARK: errors

namespace {
X11ErrorTrap* currentTrap = nullptr;
} // namespace

int x11ErrorHandler(Display*, XErrorEvent* event) {
    // Xlib's default handler ends the process; a failed request (a window that went away, a key
    // another program holds) is an ordinary answer for us.
    if (currentTrap && currentTrap->code_ == 0) currentTrap->code_ = event->error_code;
    return 0;
}

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display), outer_(currentTrap) {
    XSync(display_, False);
    currentTrap = this;
}

X11ErrorTrap::~X11ErrorTrap() { currentTrap = outer_; }

bool X11ErrorTrap::failed() {
    XSync(display_, False);
    return code_ != 0;
}

// MARK: host

namespace {

X11Atoms internAtoms(Display* d, int screen) {
    X11Atoms a{};
    auto in = [d](const char* name) { return XInternAtom(d, name, False); };
    a.wmProtocols = in("WM_PROTOCOLS");
    a.wmDeleteWindow = in("WM_DELETE_WINDOW");
    a.wmState = in("WM_STATE");
    a.utf8String = in("UTF8_STRING");
    a.netWmName = in("_NET_WM_NAME");
    a.netWmPid = in("_NET_WM_PID");
    a.netWmPing = in("_NET_WM_PING");
    a.netWmIcon = in("_NET_WM_ICON");
    a.netWmWindowType = in("_NET_WM_WINDOW_TYPE");
    a.typeNormal = in("_NET_WM_WINDOW_TYPE_NORMAL");
    a.typeUtility = in("_NET_WM_WINDOW_TYPE_UTILITY");
    a.typeDesktop = in("_NET_WM_WINDOW_TYPE_DESKTOP");
    a.typeDock = in("_NET_WM_WINDOW_TYPE_DOCK");
    a.netFrameExtents = in("_NET_FRAME_EXTENTS");
    a.typePopupMenu = in("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    a.typeTooltip = in("_NET_WM_WINDOW_TYPE_TOOLTIP");
    a.typeDropdownMenu = in("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");
    a.typeDialog = in("_NET_WM_WINDOW_TYPE_DIALOG");
    a.typeToolbar = in("_NET_WM_WINDOW_TYPE_TOOLBAR");
    a.netWmState = in("_NET_WM_STATE");
    a.stateAbove = in("_NET_WM_STATE_ABOVE");
    a.stateBelow = in("_NET_WM_STATE_BELOW");
    a.stateSticky = in("_NET_WM_STATE_STICKY");
    a.stateSkipTaskbar = in("_NET_WM_STATE_SKIP_TASKBAR");
    a.stateSkipPager = in("_NET_WM_STATE_SKIP_PAGER");
    a.stateModal = in("_NET_WM_STATE_MODAL");
    a.netWmDesktop = in("_NET_WM_DESKTOP");
    a.netClientList = in("_NET_CLIENT_LIST");
    a.netCurrentDesktop = in("_NET_CURRENT_DESKTOP");
    a.netWorkarea = in("_NET_WORKAREA");
    a.netActiveWindow = in("_NET_ACTIVE_WINDOW");
    a.netSupported = in("_NET_SUPPORTED");
    a.netSupportingWmCheck = in("_NET_SUPPORTING_WM_CHECK");
    a.netWmMoveResize = in("_NET_WM_MOVERESIZE");
    a.motifWmHints = in("_MOTIF_WM_HINTS");
    a.gtkThemeVariant = in("_GTK_THEME_VARIANT");
    a.edid = in("EDID");
    a.trayOpcode = in("_NET_SYSTEM_TRAY_OPCODE");
    a.trayVisual = in("_NET_SYSTEM_TRAY_VISUAL");
    a.trayColors = in("_NET_SYSTEM_TRAY_COLORS");
    a.xembedInfo = in("_XEMBED_INFO");
    a.xembed = in("_XEMBED");
    a.manager = in("MANAGER");
    a.traySelection = in(("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str());
    a.compositorSelection = in(("_NET_WM_CM_S" + std::to_string(screen)).c_str());
    a.xsettingsSelection = in(("_XSETTINGS_S" + std::to_string(screen)).c_str());
    a.xsettingsSettings = in("_XSETTINGS_SETTINGS");
    return a;
}

// A stable name for a monitor across launches: its EDID, else its connector name, hashed into the
// textual UUID form.
std::string uuidFromBytes(const std::string& seed) {
    std::string hex = sha256Hex(seed);
    std::string out;
    for (std::size_t i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i])));
    }
    return out;
}

std::optional<std::string> outputEDID(Display* d, RROutput output, Atom edidAtom) {
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::optional<std::string> out;
    if (XRRGetOutputProperty(d, output, edidAtom, 0, 256, False, False, AnyPropertyType, &actualType, &format,
                             &count, &after, &data) == Success &&
        data && format == 8 && count >= 128)
        out = std::string(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return out;
}

} // namespace

std::vector<long> readLongs(Display* d, ::Window w, Atom property, Atom type, long maxItems) {
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(d, w, property, 0, maxItems, False, type, &actualType, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
        auto* items = reinterpret_cast<long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

std::unique_ptr<X11Host> X11Host::open(RunLoop& loop, const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) return nullptr;
    XSetErrorHandler(x11ErrorHandler);

    auto impl = std::make_unique<Impl>(loop);
    impl->display = display;
    impl->screenNumber = DefaultScreen(display);
    impl->root = RootWindow(display, impl->screenNumber);
    impl->atoms = internAtoms(display, impl->screenNumber);

    int major, minor;
    Bool pixmaps;
    impl->hasShm = XShmQueryVersion(display, &major, &minor, &pixmaps) && XShmGetEventBase(display) >= 0;
    if (impl->hasShm) impl->shmCompletionType = XShmGetEventBase(display) + ShmCompletion;
    int shapeEvent, shapeError;
    impl->hasShape = XShapeQueryExtension(display, &shapeEvent, &shapeError);
    int randrError;
    impl->hasRandr = XRRQueryExtension(display, &impl->randrEventBase, &randrError);
    if (impl->hasRandr) {
        // Monitors arrived with 1.5; the server answers in the version we announce.
        int rrMajor = 1, rrMinor = 5;
        impl->hasRandr = XRRQueryVersion(display, &rrMajor, &rrMinor) && (rrMajor > 1 || rrMinor >= 5);
    }
    int xiEvent, xiError;
    if (XQueryExtension(display, "XInputExtension", &impl->xiOpcode, &xiEvent, &xiError)) {
        int xiMajor = 2, xiMinor = 2;
        impl->hasXI2 = XIQueryVersion(display, &xiMajor, &xiMinor) == Success;
    }
    int xfixesError;
    if (XFixesQueryExtension(display, &impl->xfixesEventBase, &xfixesError)) {
        int fixesMajor = 1, fixesMinor = 0;
        impl->hasXFixes = XFixesQueryVersion(display, &fixesMajor, &fixesMinor) != 0;
    }
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display, True, &detectable);

    XVisualInfo info;
    if (XMatchVisualInfo(display, impl->screenNumber, 32, TrueColor, &info)) {
        impl->argbVisual = info.visual;
        impl->argbColormap = XCreateColormap(display, impl->root, info.visual, AllocNone);
    }

    XSelectInput(display, impl->root, PropertyChangeMask | StructureNotifyMask);
    if (impl->hasRandr)
        XRRSelectInput(display, impl->root,
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    // Compositors come and go while the program runs (a session starts one late, a user turns
    // it off): follow the selection that marks one.
    if (impl->hasXFixes)
        XFixesSelectSelectionInput(display, impl->root, impl->atoms.compositorSelection,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    impl->updateRawSelection();
    impl->compositing = impl->compositorRunning();
    impl->readModifierMapping();
    if (const char* scale = std::getenv("GDK_SCALE")) impl->gdkScale = scale;
    // Before the screens: their frames in points follow the scale.
    impl->followDesktopSettings();
    impl->refreshScreens(false);
    // XWayland says so by an extension of its name (since 23.1), and before that by the names of
    // its outputs.
    int xwaylandOpcode, xwaylandEvent, xwaylandError;
    impl->xwayland = XQueryExtension(display, "XWAYLAND", &xwaylandOpcode, &xwaylandEvent, &xwaylandError) ||
                     std::any_of(impl->screens.begin(), impl->screens.end(), [](const Screen& s) { return s.name.starts_with("XWAYLAND"); });
    impl->readDesktop(false);
    impl->readDesktopWindows(false);

    impl->clipboard = std::make_unique<X11Clipboard>(*impl);

    auto host = std::unique_ptr<X11Host>(new X11Host(std::move(impl)));
    Impl* raw = host->impl_.get();
    raw->host = host.get();
    raw->watch = loop.watch(ConnectionNumber(display), POLLIN, [raw](short) { raw->processEvents(); });
    // A broken connection must not end the process inside Xlib: the program still has its own
    // tear-down to do. Xlib marks the display dead, so later requests do nothing. Xlib's default
    // handler of the broken connection (process-wide) exits before the display's own exit
    // handler below is reached, so it is replaced by one that only returns.
    XSetIOErrorHandler([](Display*) { return 0; });
    XSetIOErrorExitHandler(
        display,
        [](Display*, void* data) {
            auto* impl = static_cast<Impl*>(data);
            if (impl->connectionLost) return;
            impl->connectionLost = true;
            std::weak_ptr<bool> alive = impl->alive;
            impl->loop.post([impl, alive] {
                if (alive.expired()) return;
                impl->watch.cancel();
                impl->host->connectionLost.emit();
            });
        },
        raw);
    raw->afterRequests();
    return host;
}

X11Host::X11Host(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11Host::Impl::~Impl() = default;

Clipboard& X11Host::clipboard() { return *impl_->clipboard; }

X11Host::~X11Host() {
    *impl_->alive = false;
    impl_->watch.cancel();
    auto all = windows();
    for (auto& w : all) w->close();
    x11NativeSurfacesHostGone(*impl_);
    if (impl_->argbColormap) XFreeColormap(impl_->display, impl_->argbColormap);
    impl_->clipboard.reset();
    impl_->freeCursors();
    XCloseDisplay(impl_->display);
}

void X11Host::Impl::afterRequests() {
    XFlush(display);
    afterRoundTrip();
}

void X11Host::Impl::afterRoundTrip() {
    // Round trips read whatever the server sent meanwhile into Xlib's queue, where the
    // descriptor watch cannot see it; handle it on the next turn.
    if (!drainPosted && XEventsQueued(display, QueuedAlready) > 0) {
        drainPosted = true;
        std::weak_ptr<bool> weak = alive;
        loop.post([this, weak] {
            if (weak.expired()) return;
            drainPosted = false;
            processEvents();
        });
    }
}

namespace {
XEvent clientMessage(::Window window, Atom type, const std::array<long, 5>& data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    for (std::size_t i = 0; i < data.size(); ++i) e.xclient.data.l[i] = data[i];
    return e;
}
} // namespace

void X11Host::Impl::sendClientMessage(::Window window, Atom type, std::array<long, 5> data) {
    XEvent e = clientMessage(window, type, data);
    XSendEvent(display, window, False, NoEventMask, &e);
}

void X11Host::Impl::askWindowManager(::Window window, Atom type, std::array<long, 5> data) {
    XEvent e = clientMessage(window, type, data);
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void X11Host::Impl::processEvents() {
    FrameStageTimer timed(FrameStages::events);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
        activation.inputOver();
    }
    if (focusDirty) updateFocus();
    if (pointerMoved) reportPointer();
    afterRequests();
}

void X11Host::processPendingEvents() { impl_->processEvents(); }

void X11Host::sync() {
    XSync(impl_->display, False);
    impl_->processEvents();
}

X11Window* X11Host::Impl::windowFor(::Window id) const {
    auto it = windows.find(id);
    if (it == windows.end()) return nullptr;
    auto w = it->second.lock();
    return w ? w.get() : nullptr;
}

void X11Host::Impl::handle(XEvent& event) {
    if (event.type == GenericEvent) {
        if (event.xcookie.extension == xiOpcode && event.xcookie.evtype == XI_RawMotion) pointerMoved = true;
        if (event.xcookie.extension == xiOpcode && (event.xcookie.evtype == XI_RawButtonPress || event.xcookie.evtype == XI_RawButtonRelease))
            noteRawButton(event.xcookie);
        return;
    }
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        readModifierMapping();
        return;
    }
    if (hasXFixes && event.type == xfixesEventBase + XFixesSelectionNotify) {
        if (reinterpret_cast<XFixesSelectionNotifyEvent&>(event).selection == atoms.compositorSelection)
            compositorChanged();
        return;
    }
    if (hasRandr && (event.type == randrEventBase + RRScreenChangeNotify || event.type == randrEventBase + RRNotify)) {
        if (event.type == randrEventBase + RRScreenChangeNotify) XRRUpdateConfiguration(&event);
        refreshScreens(true);
        return;
    }
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
        activation.inputHandled(event.xkey.time);
        break;
    default: break;
    }
    if (clipboard && clipboard->handle(event)) return;
    if (desktopSettingsEvent(event)) return;
    ::Window target = event.xany.window;
    if (target == root) {
        if (event.type == PropertyNotify) {
            Atom a = event.xproperty.atom;
            if (a == atoms.netWorkarea) refreshScreens(true);
            else if (a == atoms.netCurrentDesktop) readDesktop(true);
            else if (a == atoms.netClientList) readDesktopWindows(true);
            else if (a == atoms.netActiveWindow) {
                activation.activeWindowNamed();
                focusDirty = true;
            }
        } else if (event.type == KeyPress || event.type == KeyRelease) {
            x11HandleHotKeyEvent(*this, event.xkey, event.type == KeyPress);
        } else if (event.type == ClientMessage && event.xclient.message_type == atoms.manager) {
            x11TrayManagerAppeared(*this, event.xclient);
        }
        return;
    }
    if (event.type == DestroyNotify || event.type == PropertyNotify || event.type == ClientMessage) {
        if (x11TrayEvent(*this, event)) return;
    }
    if (!nativeSurfaces.empty() && x11NativeSurfaceEvent(*this, event)) return;
    if (event.type == ButtonPress) noteButton(event.xbutton.button, true, event.xbutton.time);
    if (event.type == ButtonPress && !popups.empty()) {
        // An open popup holds the pointer: a press outside it (and outside its anchor) closes it.
        X11Window* w = windowFor(target);
        Point rootPoint{double(event.xbutton.x_root), double(event.xbutton.y_root)};
        X11Window* hit = w && w->rootFrame().contains(rootPoint) ? w : nullptr;
        dismissPopupsFor(rootPoint, event.xbutton.time, hit);
        if (!hit) return;
    }
    // A popup's keyboard grab comes before the root's hot keys: the hot key still does its work
    // while one is open. So does the root's grab held after one closed at a hot key's press,
    // which reports keys to whichever of our windows has the keyboard (a hot key's press reaches
    // one of our windows only while a grab of ours holds the keyboard, or just did).
    if ((event.type == KeyPress || event.type == KeyRelease) && x11HandleHotKeyEvent(*this, event.xkey, event.type == KeyPress))
        return;
    if ((event.type == KeyPress || event.type == KeyRelease) && routeKeyToPopup(event)) target = event.xkey.window;
    if (event.type == FocusIn || event.type == FocusOut) {
        if (event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyPointerRoot) focusDirty = true;
        // The focus on one of our managed windows itself. A popup that holds the keyboard by its
        // focus has it only once the window manager names it active, which the focus read later
        // tells.
        bool onItself = event.xfocus.detail == NotifyAncestor || event.xfocus.detail == NotifyNonlinear;
        X11Window* w = event.type == FocusIn && event.xfocus.mode == NotifyNormal && onItself ? windowFor(event.xfocus.window) : nullptr;
        if (w && !w->setup().overrideRedirect && !w->setup().focusedPopup && w->focusArrived(event.xfocus.serial)) focusArrivedMeanwhile = true;
        return;
    }
    if (event.type == MotionNotify) {
        pointerMoved = true;
        lastKnownPointer = {double(event.xmotion.x_root), double(event.xmotion.y_root)};
    }
    if (event.type == shmCompletionType) target = reinterpret_cast<XShmCompletionEvent&>(event).drawable;
    if (auto* w = windowFor(target)) {
        auto keep = w->shared_from_this();
        w->handleEvent(event);
    } else if (event.type == ConfigureNotify && target != root) {
        // The frame a window manager put one of our windows in.
        std::vector<std::shared_ptr<X11Window>> framed;
        for (auto& [id, weak] : windows)
            if (auto w = weak.lock(); w && w->parent() == target) framed.push_back(w);
        for (auto& w : framed) w->frameMoved();
    }
}

bool X11Host::Impl::hasWindowManager() const {
    auto check = readLongs(display, root, atoms.netSupportingWmCheck, XA_WINDOW, 1);
    return !check.empty() && check[0] != 0;
}

std::string X11Host::Impl::windowManagerName() const {
    auto check = readLongs(display, root, atoms.netSupportingWmCheck, XA_WINDOW, 1);
    if (check.empty() || check[0] == 0) return {};
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string name;
    // A check window gone with its manager reads as no name (the error is an ordinary answer).
    if (XGetWindowProperty(display, static_cast<::Window>(check[0]), atoms.netWmName, 0, 64, False, atoms.utf8String, &actualType,
                           &format, &count, &after, &data) == Success &&
        data && format == 8)
        name.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return name;
}

bool X11Host::Impl::wmSupports(Atom atom) const {
    if (!hasWindowManager()) return false;
    auto supported = readLongs(display, root, atoms.netSupported, XA_ATOM);
    return std::find(supported.begin(), supported.end(), static_cast<long>(atom)) != supported.end();
}

bool X11Host::Impl::compositorRunning() const { return XGetSelectionOwner(display, atoms.compositorSelection) != None; }

void X11Host::Impl::compositorChanged() {
    bool now = compositorRunning();
    if (now == compositing) return;
    compositing = now;
    std::vector<std::shared_ptr<X11Window>> all;
    for (auto& [id, weak] : windows)
        if (auto w = weak.lock()) all.push_back(w);
    for (auto& w : all) w->setShapedByAlpha(!compositing);
}

bool X11Host::hasCompositor() const {
    // What the windows follow, not a fresh look at the selection: one compositor has gone once
    // every transparent window is cut to shape again. A look at the selection is a round trip that
    // reads the server's news into Xlib's queue, where it waits until someone drains it.
    bool running = impl_->compositorActive();
    impl_->afterRequests();
    return running;
}
bool X11Host::popupHoldsInput() const { return impl_->grabbedBy != 0; }

// MARK: screens

bool X11Host::Impl::refreshScreens(bool notify) {
    struct Raw {
        Screen screen;
        Rect rootRect;
    };
    std::vector<Raw> raw;
    if (hasRandr) {
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
        for (int i = 0; i < count; ++i) {
            const XRRMonitorInfo& m = monitors[i];
            Raw r;
            r.rootRect = {double(m.x), double(m.y), double(m.width), double(m.height)};
            r.screen.isPrimary = m.primary;
            if (m.mwidth > 0 && m.mheight > 0) r.screen.physicalSizeMillimetres = Size{double(m.mwidth), double(m.mheight)};
            char* monitorName = m.name ? XGetAtomName(display, m.name) : nullptr;
            std::string name = monitorName ? monitorName : "";
            if (monitorName) XFree(monitorName);
            std::optional<std::string> edid;
            if (m.noutput > 0 && m.outputs[0]) {
                RROutput output = m.outputs[0];
                r.screen.displayNumber = static_cast<std::uint32_t>(output);
                if (resources) {
                    if (XRROutputInfo* info = XRRGetOutputInfo(display, resources, output)) {
                        if (info->name) name = std::string(info->name, info->nameLen);
                        XRRFreeOutputInfo(info);
                    }
                }
                edid = outputEDID(display, output, atoms.edid);
            } else {
                // A monitor made by hand (xrandr --setmonitor) has no output; its name atom is
                // as stable as an output id for the session.
                r.screen.displayNumber = static_cast<std::uint32_t>(m.name);
            }
            r.screen.name = name;
            if (edid) r.screen.uuid = uuidFromBytes("edid:" + *edid);
            else if (!name.empty()) r.screen.uuid = uuidFromBytes("output:" + name);
            raw.push_back(r);
        }
        if (resources) XRRFreeScreenResources(resources);
        if (monitors) XRRFreeMonitors(monitors);
    }
    if (raw.empty()) {
        Raw r;
        r.rootRect = {0, 0, double(DisplayWidth(display, screenNumber)), double(DisplayHeight(display, screenNumber))};
        r.screen.displayNumber = 1;
        r.screen.name = "default";
        r.screen.isPrimary = true;
        raw.push_back(r);
    }
    auto primary = std::find_if(raw.begin(), raw.end(), [](const Raw& r) { return r.screen.isPrimary; });
    if (primary == raw.end()) {
        raw.front().screen.isPrimary = true;
        primary = raw.begin();
    }
    space = ScreenSpace(primary->rootRect, scale);

    // The work area names one rectangle per desktop over the whole root; each monitor's visible
    // frame is its part of the current desktop's one.
    std::optional<Rect> workArea;
    auto area = readLongs(display, root, atoms.netWorkarea, XA_CARDINAL);
    if (area.size() >= 4) {
        std::size_t index = desktop && *desktop >= 0 ? static_cast<std::size_t>(*desktop) : 0;
        if (area.size() < (index + 1) * 4) index = 0;
        workArea = Rect{double(area[index * 4]), double(area[index * 4 + 1]), double(area[index * 4 + 2]),
                        double(area[index * 4 + 3])};
    }
    std::vector<Screen> result;
    for (auto& r : raw) {
        r.screen.frame = space.rectFromRoot(r.rootRect);
        Rect visible = r.rootRect;
        if (workArea) {
            Rect inside = r.rootRect.intersection(*workArea);
            if (!inside.isEmpty()) visible = inside;
        }
        r.screen.visibleFrame = space.rectFromRoot(visible);
        r.screen.backingScale = scale;
        result.push_back(r.screen);
    }
    bool changed = result != screens;
    screens = std::move(result);
    if (changed && notify) host->screensChanged.emit();
    return changed;
}

std::vector<Screen> X11Host::screens() const {
    // Monitors defined by hand (xrandr --setmonitor) change without any event: read them afresh,
    // and tell the observers on the next turn when something moved.
    if (impl_->refreshScreens(false)) {
        std::weak_ptr<bool> weak = impl_->alive;
        X11Host* self = const_cast<X11Host*>(this);
        impl_->loop.post([self, weak] {
            if (!weak.expired()) self->screensChanged.emit();
        });
    }
    impl_->afterRequests();
    return impl_->screens;
}

void X11Host::Impl::readDesktop(bool notify) {
    auto value = readLongs(display, root, atoms.netCurrentDesktop, XA_CARDINAL, 1);
    std::optional<int> now;
    if (!value.empty()) now = static_cast<int>(value[0]);
    if (now == desktop) return;
    desktop = now;
    refreshScreens(notify);
    if (notify) host->desktopChanged.emit();
}

std::optional<int> X11Host::currentDesktop() const { return impl_->desktop; }

std::vector<DesktopWindow> X11Host::Impl::scanWindowsOfType(Atom type) const {
    std::vector<::Window> candidates;
    // A window manager lists the windows it manages, and lists them before it maps them: there the
    // list is what counts. On a bare server the root's children count while they are mapped.
    bool managed = hasWindowManager();
    if (managed) {
        for (long w : readLongs(display, root, atoms.netClientList, XA_WINDOW)) candidates.push_back(static_cast<::Window>(w));
    } else {
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) && children) candidates.assign(children, children + count);
        if (children) XFree(children);
    }
    std::vector<DesktopWindow> found;
    // Windows may go away while they are read: their requests fail, and they are left out.
    X11ErrorTrap trap(display);
    for (::Window w : candidates) {
        if (windows.count(w)) continue;
        auto types = readLongs(display, w, atoms.netWmWindowType, XA_ATOM);
        if (std::find(types.begin(), types.end(), static_cast<long>(type)) == types.end()) continue;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, w, &attributes) || (!managed && attributes.map_state != IsViewable)) continue;
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, w, root, 0, 0, &x, &y, &child);
        DesktopWindow window;
        window.frame = space.rectFromRoot({double(x), double(y), double(attributes.width), double(attributes.height)});
        window.hasAlpha = attributes.depth == 32;
        XClassHint hint{};
        if (XGetClassHint(display, w, &hint)) {
            if (hint.res_class) window.className = hint.res_class;
            if (hint.res_name) window.instanceName = hint.res_name;
            if (hint.res_class) XFree(hint.res_class);
            if (hint.res_name) XFree(hint.res_name);
        }
        found.push_back(std::move(window));
    }
    // Waits for the answers, so that the errors of a window gone meanwhile stay in this trap.
    trap.failed();
    return found;
}

void X11Host::Impl::readDesktopWindows(bool notify) {
    auto now = scanWindowsOfType(atoms.typeDesktop);
    afterRoundTrip();
    if (now == desktopWindows) return;
    desktopWindows = std::move(now);
    if (notify) host->otherDesktopWindowsChanged.emit();
}

std::vector<DesktopWindow> X11Host::otherDesktopWindows() const {
    // Without a window manager no client list announces them.
    if (!impl_->hasWindowManager()) impl_->readDesktopWindows(false);
    // Asking read the server's news into Xlib's queue, where the descriptor watch cannot see it.
    impl_->afterRoundTrip();
    return impl_->desktopWindows;
}

bool X11Host::takesDesktopWindows() const {
    bool takes = !impl_->hasWindowManager() || (impl_->wmSupports(impl_->atoms.typeDesktop) && !impl_->framesDesktopWindows);
    impl_->afterRoundTrip();
    return takes;
}

void X11Host::Impl::desktopWindowFramed() {
    if (framesDesktopWindows) return;
    framesDesktopWindows = true;
    // Told on a turn of its own: the window that found out is inside its event handling.
    std::weak_ptr<bool> weak = alive;
    loop.post([this, weak] {
        if (!weak.expired()) host->otherDesktopWindowsChanged.emit();
    });
}

// MARK: pointer

Point X11Host::pointerLocation() const {
    ::Window rootReturn, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    XQueryPointer(impl_->display, impl_->root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
    impl_->afterRoundTrip();
    impl_->lastKnownPointer = {double(rx), double(ry)};
    return impl_->space.pointFromRoot(impl_->lastKnownPointer);
}

void X11Host::Impl::reportPointer() {
    pointerMoved = false;
    if (trackers.empty()) return;
    // Raw motion carries no position, and asking for it is a round trip per batch of events:
    // trackers get the last position known without asking, and ask `pointerLocation` when they
    // need the exact one.
    Point p = space.pointFromRoot(lastKnownPointer);
    auto copy = trackers;  // a tracker may end its own subscription
    for (auto& [id, fn] : copy)
        if (trackers.count(id) && fn) fn(p);
}

void X11Host::Impl::updateRawSelection() {
    if (!hasXI2) return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    if (!trackers.empty()) XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display, root, &mask, 1);
    afterRequests();
}

namespace {
// The server's clock counts 32-bit milliseconds and wraps: times are compared by their difference.
bool atOrBefore(Time a, Time b) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(b - a)) >= 0; }
// The latest of `times` at or before `limit`.
std::optional<Time> latestAtOrBefore(const std::vector<Time>& times, Time limit) {
    std::optional<Time> found;
    for (Time t : times)
        if (atOrBefore(t, limit) && (!found || atOrBefore(*found, t))) found = t;
    return found;
}
} // namespace

void X11Host::Impl::noteButton(unsigned button, bool press, Time time) {
    if (button < 1 || button > buttonHistory.size()) return;
    auto& times = press ? buttonHistory[button - 1].pressed : buttonHistory[button - 1].released;
    // A press on the program's own windows comes twice: raw, and as itself.
    if (std::find(times.begin(), times.end(), time) != times.end()) return;
    times.push_back(time);
    constexpr std::size_t kept = 16;
    if (times.size() > kept) times.erase(times.begin());
}

void X11Host::Impl::noteRawButton(XGenericEventCookie& cookie) {
    if (!XGetEventData(display, &cookie)) return;
    const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
    noteButton(static_cast<unsigned>(raw->detail), cookie.evtype == XI_RawButtonPress, raw->time);
    XFreeEventData(display, &cookie);
}

std::optional<Time> X11Host::Impl::serverTimeNow() {
    if (connectionLost) return std::nullopt;
    if (!timeWindow) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        timeWindow = XCreateWindow(display, root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
    }
    // An empty append changes nothing but is dated by the server; its notice is in the queue once
    // the server has answered the round trip after it.
    XChangeProperty(display, timeWindow, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XSync(display, False);
    XEvent event;
    auto isOurs = [](Display*, XEvent* e, XPointer window) -> Bool {
        return e->type == PropertyNotify && e->xproperty.window == *reinterpret_cast<::Window*>(window);
    };
    if (!XCheckIfEvent(display, &event, isOurs, reinterpret_cast<XPointer>(&timeWindow))) return std::nullopt;
    return event.xproperty.time;
}

std::optional<Time> X11Host::Impl::pressOfClickBefore(PointerButton button, double reportedAt) {
    unsigned number = button == PointerButton::left ? 1 : button == PointerButton::middle ? 2 : button == PointerButton::right ? 3 : 0;
    if (number < 1 || number > buttonHistory.size() || !hasXI2) return std::nullopt;
    // The report's moment on the server's clock: the server's time now, less the time since.
    auto now = serverTimeNow();
    if (!now) return std::nullopt;
    double since = std::clamp(loop.clock().monotonic() - reportedAt, 0.0, 3600.0);
    Time reported = static_cast<std::uint32_t>(*now - static_cast<Time>(std::lround(since * 1000)));
    // Every press and release the server handled before that round trip is in the queue: those
    // are taken out and noted, the rest waits for its turn.
    int opcode = xiOpcode;
    auto isButton = [](Display*, XEvent* e, XPointer wanted) -> Bool {
        return e->type == GenericEvent && e->xcookie.extension == *reinterpret_cast<int*>(wanted) &&
               (e->xcookie.evtype == XI_RawButtonPress || e->xcookie.evtype == XI_RawButtonRelease);
    };
    XEvent event;
    while (XCheckIfEvent(display, &event, isButton, reinterpret_cast<XPointer>(&opcode))) noteRawButton(event.xcookie);
    afterRoundTrip();
    const auto& history = buttonHistory[number - 1];
    auto released = latestAtOrBefore(history.released, reported);
    if (!released) return std::nullopt;
    return latestAtOrBefore(history.pressed, *released);
}

Subscription X11Host::trackPointer(std::function<void(Point)> onMove) {
    auto id = impl_->nextTracker++;
    impl_->trackers[id] = std::move(onMove);
    if (impl_->trackers.size() == 1) impl_->updateRawSelection();
    Impl* impl = impl_.get();
    std::weak_ptr<bool> weak = impl_->alive;
    return Subscription([impl, weak, id] {
        if (weak.expired()) return;
        impl->trackers.erase(id);
        if (impl->trackers.empty()) impl->updateRawSelection();
    });
}

// MARK: stacking

void X11Host::Impl::raiseStatusWindows(const X11Window* except) {
    for (auto& [id, weak] : windows) {
        auto w = weak.lock();
        if (!w || w.get() == except || w->isClosed() || !w->isVisible()) continue;
        if (w->options().level == WindowLevel::status) XRaiseWindow(display, id);
    }
}

// MARK: focus

void X11Host::Impl::updateFocus() {
    focusDirty = false;
    ::Window focus = activation.serverFocus();
    X11Window* focused = windowFor(focus);
    // The keyboard is on its way from one of our windows to another: the window manager has named
    // the next one active (a question the popup asked, KWin as it maps it) while the server's
    // focus is still on the one before. The program has not lost the keyboard meanwhile.
    bool handedOn = false;
    // Through XWayland the compositor hands the keys to an X window once its window manager has
    // made it the active window (mutter a tenth of a second after the X focus, keys typed meanwhile
    // still going to the Wayland program that had them): until then a popup that holds the
    // keyboard by its focus does not have it yet.
    if (focused && focused->setup().focusedPopup && wmSupports(atoms.netActiveWindow)) {
        ::Window named = activation.namedActive();
        if (named != focus) {
            X11Window* next = windowFor(named);
            handedOn = next && !next->isClosed() && next->isVisible();
            focused = nullptr;
        }
    }
    focusWindow = focused ? focus : 0;
    std::vector<std::shared_ptr<X11Window>> all;
    for (auto& [id, weak] : windows)
        if (auto w = weak.lock()) all.push_back(w);
    // The window that lost the keyboard hears so before the one that has it now.
    for (auto& w : all)
        if (w.get() != focused) w->setKey(false);
    if (focused) focused->setKey(true);
    if (!handedOn) focusLeftPopups(focused);
    bool arrived = std::exchange(focusArrivedMeanwhile, false);
    bool wasActive = active || arrived;
    bool nowActive = focused != nullptr || handedOn || (wasActive && desktopSwitchedAway());
    if (nowActive) desktopWhenActive = desktop;
    if (nowActive != active) {
        active = nowActive;
        host->activeChanged.emit(active);
    }
    if (wasActive && !nowActive)
        for (auto& w : all)
            // Not a panel shown a moment ago whose activation is on its way (the hot key closes
            // the popover, which gives the focus back, and shows Quick Focus).
            if (w->options().hidesOnDeactivate && w->isVisible() && !(w->wantsFocus() && !w->hadFocus())) w->hide();
}

bool X11Host::Impl::desktopSwitchedAway() {
    // Window managers take the focus from every window when the desktop changes, and give it to
    // none where the new desktop has no window to take it: the person went to another desktop,
    // not to another program, and our windows on every desktop are still in front of them.
    readDesktop(true);
    if (!desktop || desktop == desktopWhenActive) return false;
    bool none = activation.namedActive() == None;
    afterRoundTrip();
    return none;
}

bool X11Host::isActive() const { return impl_->active; }

void X11Host::runForLaunch(const LaunchActivation& launch, const std::function<void()>& action) {
    impl_->activation.askedByLaunch(launch, action);
    impl_->afterRequests();
}

void X11Host::Impl::focusLeftPopups(X11Window* focused) {
    // Nobody can have moved the focus while the popup holds the keyboard and the pointer: a
    // window manager gave it to a window of its choice, one of ours too, as another of ours went
    // away. It is taken back.
    X11Window* top = topPopup();
    bool toAnotherPopup = focused && std::find(popups.begin(), popups.end(), focused) != popups.end();
    if (top && top->wantsFocus() && grabbedBy == top->xid() && !toAnotherPopup) {
        activation.takeBack(*top);
        return;
    }
    // Our own windows (a question the popup asked) keep it open.
    if (focused) return;
    auto open = popups;
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        X11Window* popup = *it;
        if (std::find(popups.begin(), popups.end(), popup) == popups.end()) continue;
        if (!popup->setup().focusedPopup || !popup->hadFocus()) continue;
        auto keep = popup->shared_from_this();
        std::erase(popups, popup);
        popup->dismiss(DismissReason::outsideClick);
    }
}

// MARK: popups

void X11Host::Impl::pushPopup(X11Window* popup) {
    if (std::find(popups.begin(), popups.end(), popup) == popups.end()) popups.push_back(popup);
    grabAttempts = 0;
    regrab();
}

void X11Host::Impl::removePopup(X11Window* popup) {
    auto before = popups.size();
    std::erase(popups, popup);
    if (popups.size() != before || grabbedBy == popup->xid()) regrab();
}

X11Window* X11Host::Impl::topPopup() const {
    for (auto it = popups.rbegin(); it != popups.rend(); ++it)
        if ((*it)->isMapped()) return *it;
    return nullptr;
}

bool X11Host::Impl::routeKeyToPopup(XEvent& event) {
    // The popup grabs the keyboard with owner events, so while one of our windows has the focus
    // the keys go to that window: hand them to the popup instead, Escape above all. A release
    // whose press the popup took stays with it, even once it has closed. A popup that holds the
    // keyboard by its focus grabs nothing: keys reach the window that has the focus, which is
    // the popup or the question it asked.
    unsigned keycode = event.xkey.keycode;
    X11Window* popup = topPopup();
    if (event.type == KeyPress) {
        if (!popup || popup->setup().focusedPopup) return false;
        keysTakenByPopup.insert(keycode);
    } else {
        if (!keysTakenByPopup.erase(keycode)) return false;
        if (!popup) {
            keysDown.erase(keycode);
            event.xkey.window = None;
            return true;
        }
    }
    event.xkey.window = popup->xid();
    return true;
}

void X11Host::Impl::regrab() {
    X11Window* top = topPopup();
    // A popup the window manager manages holds the keyboard by its focus; a grab would hold only
    // the X programs' pointer.
    if (!top || top->setup().focusedPopup) {
        grabRetry.cancel();
        grabAttempts = 0;
        // At once, before a window manager puts the focus somewhere of its choice.
        if (!top && activation.waitsForUnmanagedToClose()) activation.unmanagedClosed();
        if (grabbedBy) {
            XUngrabPointer(display, CurrentTime);
            // The hot key closed the popup while its key is still down (the popup took the
            // press): the root holds the keyboard until the key's release, as the hot key's own
            // grab would have. With owner events our windows still get their keys meanwhile.
            keyboardHeldForHotKey = x11HotKeyDown(*this) &&
                                    XGrabKeyboard(display, root, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
            if (!keyboardHeldForHotKey) XUngrabKeyboard(display, CurrentTime);
            grabbedBy = 0;
        }
        afterRequests();
        return;
    }
    if (grabbedBy == top->xid()) return;
    // The grab reports presses over other programs to the popup; presses over our own windows
    // still reach them (owner events), so they can close the popup too.
    int pointer = XGrabPointer(display, top->xid(), True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                               GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    int keyboard = XGrabKeyboard(display, top->xid(), True, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (pointer == GrabSuccess && keyboard == GrabSuccess) {
        grabbedBy = top->xid();
        grabAttempts = 0;
        keyboardHeldForHotKey = false;  // the popup's grab took over the root's
        // Had while another program held the keyboard (a shell's menu closing), the focus may
        // have gone back to another window meanwhile.
        if (top->wantsFocus() && !windowFor(activation.serverFocus())) activation.takeBack(*top);
    } else {
        // Another program holds the pointer or keyboard (a menu of its own closing, a shell's
        // overview): try again shortly, then less often for as long as the popup is open, which
        // closes on an outside click or Escape only once it holds them.
        if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
        if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
        grabbedBy = 0;
        std::weak_ptr<bool> weak = alive;
        grabRetry = loop.oneShot(++grabAttempts <= fastGrabAttempts ? grabRetryDelay : slowGrabRetryDelay, [this, weak] {
            if (!weak.expired()) regrab();
        });
    }
    afterRequests();
}

void X11Host::Impl::letKeyboardGoAfterHotKey() {
    if (!keyboardHeldForHotKey || x11HotKeyDown(*this)) return;
    keyboardHeldForHotKey = false;
    XUngrabKeyboard(display, CurrentTime);
    afterRequests();
}

void X11Host::Impl::dismissPopupsFor(Point rootPoint, Time time, X11Window* target) {
    while (!popups.empty()) {
        X11Window* top = popups.back();
        if (top == target) return;
        // A question waits for its answer: a press beside it answers nothing, and one on the
        // popup it was asked from brings it forward.
        if (top->kind() == WindowKind::dialog) return;
        if (top->rootFrame().contains(rootPoint)) return;
        if (top->options().anchor) {
            Rect anchorInRoot = rootRect(top->options().anchor->rect);
            if (anchorInRoot.contains(rootPoint)) return;
        }
        auto keep = top->shared_from_this();
        top->dismiss(DismissReason::outsideClick, Window::OutsidePress{space.pointFromRoot(rootPoint), time});
        std::erase(popups, top);
    }
}

// MARK: keys

void X11Host::Impl::readModifierMapping() {
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map) return;
    unsigned alt = 0, super = 0, num = 0;
    for (int mod = 3; mod < 8; ++mod) {  // Mod1…Mod5
        for (int k = 0; k < map->max_keypermod; ++k) {
            KeyCode code = map->modifiermap[mod * map->max_keypermod + k];
            if (!code) continue;
            KeySym sym = XkbKeycodeToKeysym(display, code, 0, 0);
            unsigned bit = 1u << mod;
            if (sym == XK_Alt_L || sym == XK_Alt_R) alt |= bit;
            if (sym == XK_Super_L || sym == XK_Super_R) super |= bit;
            if (sym == XK_Num_Lock) num |= bit;
        }
    }
    XFreeModifiermap(map);
    if (alt) altMask = alt & -alt;
    if (super) superMask = super & -super;
    if (num) numLockMask = num & -num;
}

unsigned X11Host::Impl::xModifiers(Modifiers m) const {
    unsigned out = 0;
    if (m.has(Modifier::shift)) out |= ShiftMask;
    if (m.has(Modifier::control)) out |= ControlMask;
    if (m.has(Modifier::alt)) out |= altMask;
    if (m.has(Modifier::super)) out |= superMask;
    if (m.has(Modifier::capsLock)) out |= LockMask;
    if (m.has(Modifier::numLock)) out |= numLockMask;
    return out;
}

Modifiers X11Host::Impl::modifiersFromState(unsigned state) const {
    std::uint32_t bits = 0;
    if (state & ShiftMask) bits |= static_cast<std::uint32_t>(Modifier::shift);
    if (state & ControlMask) bits |= static_cast<std::uint32_t>(Modifier::control);
    if (state & altMask) bits |= static_cast<std::uint32_t>(Modifier::alt);
    if (state & superMask) bits |= static_cast<std::uint32_t>(Modifier::super);
    if (state & LockMask) bits |= static_cast<std::uint32_t>(Modifier::capsLock);
    if (state & numLockMask) bits |= static_cast<std::uint32_t>(Modifier::numLock);
    return Modifiers::fromBits(bits);
}

// MARK: windows

const std::vector<unsigned long>& X11Host::Impl::programIcon() {
    if (windowIcon) return *windowIcon;
    windowIcon.emplace();
    // Sizes for title bars, taskbars and switchers; larger ones are scaled down from the largest.
    for (int size : {16, 24, 32, 48, 64, 128}) {
        std::string side = std::to_string(size);
        auto file = paths::resource("icons/hicolor/" + side + "x" + side + "/apps/orvane.png");
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) continue;
        cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
        if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32 &&
            cairo_image_surface_get_width(image) == size && cairo_image_surface_get_height(image) == size) {
            cairo_surface_flush(image);
            const unsigned char* data = cairo_image_surface_get_data(image);
            int stride = cairo_image_surface_get_stride(image);
            windowIcon->push_back(static_cast<unsigned long>(size));
            windowIcon->push_back(static_cast<unsigned long>(size));
            for (int y = 0; y < size; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
                for (int x = 0; x < size; ++x) {
                    windowIcon->push_back(detail::straightARGB(row[x]));
                }
            }
        }
        cairo_surface_destroy(image);
    }
    return *windowIcon;
}

X11WindowSetup X11Host::Impl::setupFor(const WindowOptions& options) const {
    X11WindowSetup setup;
    if (options.transparent && argbVisual) {
        setup.visual = argbVisual;
        setup.depth = 32;
        setup.colormap = argbColormap;
        setup.argb = true;
    } else {
        setup.visual = DefaultVisual(display, screenNumber);
        setup.depth = DefaultDepth(display, screenNumber);
        setup.colormap = DefaultColormap(display, screenNumber);
    }
    // Without an alpha channel a compositor has nothing to blend: such a window is cut too.
    setup.shapeFromAlpha = options.transparent && hasShape && (!compositorActive() || !setup.argb);
    activation.chooseSetup(options, setup);
    return setup;
}

std::shared_ptr<X11Window> X11Host::Impl::makeWindow(const WindowOptions& options, const X11WindowSetup& setup,
                                                     Rect frame) {
    auto window = std::make_shared<X11Window>(*this, options, setup, rootRect(frame));
    windows[window->xid()] = window;
    creationOrder.push_back(window->xid());
    afterRequests();
    return window;
}

std::shared_ptr<Window> X11Host::createWindow(const WindowOptions& requested) {
    const WindowOptions options = effectiveOptions(requested);
    Rect frame;
    auto primary = primaryScreen();
    if (options.frame) {
        frame = *options.frame;
    } else if (options.anchor) {
        std::optional<Rect> bounds;
        Point mid{options.anchor->rect.midX(), options.anchor->rect.midY()};
        if (auto s = screenContaining(impl_->screens, mid)) bounds = s->visibleFrame;
        else if (primary) bounds = primary->visibleFrame;
        frame = popupFrame(*options.anchor, options.size, bounds);
    } else if (primary) {
        const Rect& v = primary->visibleFrame;
        frame = {v.midX() - options.size.width / 2, v.midY() - options.size.height / 2, options.size.width,
                 options.size.height};
    } else {
        frame = {0, 0, options.size.width, options.size.height};
    }
    auto window = impl_->makeWindow(options, impl_->setupFor(options), frame);
    windowCreated.emit();
    return window;
}

void X11Host::Impl::forget(X11Window* window) {
    removePopup(window);
    if (focusWindow == window->xid()) focusDirty = true;
    windows.erase(window->xid());
    std::erase(creationOrder, window->xid());
}

std::optional<std::string> X11Host::accessibilityBusAddress() const {
    Atom property = XInternAtom(impl_->display, "AT_SPI_BUS", True);
    if (property == None) return std::nullopt;
    Atom actualType;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> address;
    if (XGetWindowProperty(impl_->display, impl_->root, property, 0, 4096, False, XA_STRING, &actualType, &format, &count, &after, &data) ==
            Success &&
        data && format == 8 && count > 0)
        address = std::string(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return address;
}

std::vector<std::shared_ptr<Window>> X11Host::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (auto id : impl_->creationOrder)
        if (auto* w = impl_->windowFor(id); w && !w->isClosed() && !w->setup().trayIcon) out.push_back(w->shared_from_this());
    return out;
}

} // namespace orvane::platform::display
