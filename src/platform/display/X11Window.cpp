#include "platform/display/detail/X11Internal.h"

#include "platform/display/FrameStages.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <malloc.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace orvane::platform::display {

namespace {

constexpr double scrollStep = 30;
constexpr Time doubleClickInterval = 400;
constexpr double doubleClickDistance = 4;
// How long a window manager may take to answer a move or resize before its last word counts.
constexpr double managerAnswerTime = 1.0;
// The largest area put through the connection rather than shared memory. Copying tens of
// kilobytes into the connection costs more than waking once for the server's word that it has
// read the shared image (the pet's eyes turning redraw some 50-90 kB a dozen times a second);
// a clock's digits still travel with the request.
constexpr long plainPutBytes = 16 * 1024;
// More than any window manager's frame adds to a window's width or height, in pixels.
constexpr double frameAllowance = 100;
// How long a window waits for the manager to say what frame it will get before it is mapped.
constexpr double frameExtentsPatience = 0.5;
// How long a map may take the window manager before the window stops waiting for it: a manager
// may keep a window unmapped (on another desktop) or lose the request (replaced meanwhile).
constexpr double mapPatience = 3.0;
// How long a desktop window draws nothing before it lets its image go.
constexpr double imageReleaseDelay = 3.0;

int toPixels(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
}

int toExtent(double v) { return std::max(1, std::min(toPixels(v), 16384)); }

// An area in window points as the whole device pixels that cover it.
Rect onDevice(const Rect& area, double scale) {
    double x0 = std::floor(area.x * scale), y0 = std::floor(area.y * scale);
    return {x0, y0, std::ceil(area.maxX() * scale) - x0, std::ceil(area.maxY() * scale) - y0};
}

std::vector<Rect> inPoints(const std::vector<Rect>& pixels, double scale) {
    std::vector<Rect> out;
    for (const auto& r : pixels) out.push_back({r.x / scale, r.y / scale, r.width / scale, r.height / scale});
    return out;
}

WindowLevel effectiveLevel(const WindowOptions& o) {
    if (o.level) return *o.level;
    switch (o.kind) {
    case WindowKind::panel: return WindowLevel::floating;
    case WindowKind::desktop: return WindowLevel::desktop;
    default: return WindowLevel::normal;
    }
}

bool onAllDesktops(const WindowOptions& o) {
    if (o.onAllDesktops) return *o.onAllDesktops;
    return o.kind == WindowKind::panel || o.kind == WindowKind::desktop;
}

} // namespace

PointerButton buttonFromX(unsigned button) {
    switch (button) {
    case Button1: return PointerButton::left;
    case Button2: return PointerButton::middle;
    case Button3: return PointerButton::right;
    case 8: return PointerButton::back;
    case 9: return PointerButton::forward;
    default: return PointerButton::none;
    }
}

KeyEvent translateKey(const XKeyEvent& event, Modifiers modifiers, bool isRepeat, bool press) {
    char buffer[32];
    KeySym sym = NoSymbol;
    XKeyEvent copy = event;
    XLookupString(&copy, buffer, sizeof buffer, &sym, nullptr);
    KeyEvent key;
    key.kind = press ? KeyEvent::Kind::press : KeyEvent::Kind::release;
    key.keysym = static_cast<std::uint32_t>(sym);
    key.modifiers = modifiers;
    key.isRepeat = isRepeat;
    key.keycode = event.keycode;
    key.timestamp = static_cast<std::uint32_t>(event.time);
    bool commands = modifiers.has(Modifier::control) || modifiers.has(Modifier::alt) || modifiers.has(Modifier::super);
    if (press && !commands) key.text = textForKeysym(key.keysym);
    return key;
}

X11Window::X11Window(X11Host::Impl& host, const WindowOptions& options, const X11WindowSetup& setup, Rect rootFrame)
    : Window(host.loop, options), host_(&host), display_(host.display), setup_(setup) {
    rootFrame_ = fittedToWorkArea({double(toPixels(rootFrame.x)), double(toPixels(rootFrame.y)),
                                   double(toExtent(rootFrame.width)), double(toExtent(rootFrame.height))});
    XSetWindowAttributes a{};
    unsigned long mask = CWEventMask | CWColormap | CWBorderPixel | CWBackPixmap | CWOverrideRedirect | CWBitGravity | CWCursor;
    a.colormap = setup.colormap;
    // The pointer's own shape from the desktop's theme, not whatever the window under it shows
    // (a bare server's root shows a cross).
    a.cursor = host.cursorFor(pointerShape());
    a.border_pixel = 0;
    // No background: the server would clear what we are about to draw and make it flicker. A tray
    // icon without an ARGB visual shows its tray's background where it is cut away.
    a.background_pixmap = setup.trayIcon && !setup.argb ? ParentRelative : None;
    a.override_redirect = setup.overrideRedirect ? True : False;
    a.bit_gravity = NorthWestGravity;
    a.event_mask = ExposureMask | StructureNotifyMask | VisibilityChangeMask | FocusChangeMask | PropertyChangeMask |
                   ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                   KeyPressMask | KeyReleaseMask;
    xid_ = XCreateWindow(display_, host.root, toPixels(rootFrame_.x), toPixels(rootFrame_.y), toExtent(rootFrame_.width),
                         toExtent(rootFrame_.height), 0, setup.depth, InputOutput, setup.visual, mask, &a);
    parent_ = host.root;
    gc_ = XCreateGC(display_, xid_, 0, nullptr);
    applyProperties();
    applySizeHints();
    applyInputShape();
    // The first framed window cannot know the frame it will get, and one nearly as large as the
    // work area would be mapped over its edge: the manager tells before such a window is mapped.
    // (Openbox answers by framing the window for a moment, which moves it: smaller ones need not.)
    auto room = workAreaFor(rootFrame_);
    bool nearlyFills = room && (rootFrame_.width > room->width - frameAllowance || rootFrame_.height > room->height - frameAllowance);
    if (nearlyFills && !host.lastFrameExtents && host.hasWindowManager()) {
        Atom request = XInternAtom(display_, "_NET_REQUEST_FRAME_EXTENTS", False);
        if (host.wmSupports(request)) {
            awaitsFrameExtents_ = true;
            host.askWindowManager(xid_, request, {});
        }
    }
}

X11Window::~X11Window() {
    if (host_) destroyNative();
}

Clipboard* X11Window::clipboard() const { return host_ ? host_->clipboard.get() : nullptr; }

std::vector<Screen> X11Window::hostScreens() const { return host_ ? host_->screens : std::vector<Screen>{}; }

Rect X11Window::frame() const { return host_ ? host_->space.rectFromRoot(rootFrame_) : rootFrame_; }

// MARK: properties

void X11Window::applyProperties() {
    const X11Atoms& at = host_->atoms;
    setTitle(options_.title);

    XClassHint cls;
    char name[] = "orvane";
    char klass[] = "ORVANE";
    cls.res_name = name;
    cls.res_class = klass;
    XSetClassHint(display_, xid_, &cls);

    Atom protocols[] = {at.wmDeleteWindow, at.netWmPing};
    XSetWMProtocols(display_, xid_, protocols, 2);
    long pid = getpid();
    XChangeProperty(display_, xid_, at.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    // The program's icon for title bars, taskbars and window switchers. Popups never reach the
    // window manager, and the tray icon is drawn by the tray.
    if (!setup_.overrideRedirect && !setup_.trayIcon) {
        const auto& icon = host_->programIcon();
        if (!icon.empty())
            XChangeProperty(display_, xid_, at.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
    }

    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint;
    hints->input = options_.acceptsFocus && kind() != WindowKind::desktop ? True : False;
    hints->initial_state = NormalState;
    XSetWMHints(display_, xid_, hints);
    XFree(hints);

    Atom type = at.typeNormal;
    switch (kind()) {
    case WindowKind::normal: type = at.typeNormal; break;
    case WindowKind::panel:
        // A minimal window manager (weston's) treats a utility window as a tooltip: placed where it
        // likes, never activated. There a panel is an ordinary window without decorations.
        type = host_->hasWindowManager() && !host_->wmSupports(at.typeDesktop) ? at.typeNormal : at.typeUtility;
        break;
    case WindowKind::desktop: type = at.typeDesktop; break;
    // A popup the manager manages is an ordinary window to it: a menu's type is for unmanaged ones.
    case WindowKind::popup: type = setup_.focusedPopup ? at.typeNormal : options_.grabsInput ? at.typePopupMenu : at.typeTooltip; break;
    case WindowKind::dialog: type = at.typeDialog; break;
    }
    std::vector<Atom> types{type};
    // Openbox gives every window with a title bar a minimise button and a maximise one (greyed
    // where the window keeps its size), whatever its hints ask; only torn-off toolbars and menus
    // go without. It treats them as it treats a dialog otherwise (kept above its window, modal,
    // given the keyboard), so there a question names that type first, its own after it.
    // It gives such a window the keyboard when asked, but not on a click: that the window asks.
    focusedOnClickByUs_ = host_->activation.questionFocusedOnClickByUs(*this);
    if (focusedOnClickByUs_) types.insert(types.begin(), at.typeToolbar);
    // KWin allows every dialog to be minimised, whatever its Motif functions say, but no utility
    // window: there a question names that type first. KWin keeps it above its window and gives it
    // the keyboard as a dialog, and hides it while another program is active, as it does Quick
    // Focus.
    if (kind() == WindowKind::dialog && host_->windowManagerName() == "KWin") types.insert(types.begin(), at.typeUtility);
    XChangeProperty(display_, xid_, at.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(types.data()), static_cast<int>(types.size()));

    if (kind() == WindowKind::dialog) {
        // Tied to its window: the manager keeps it above that window, moves it along and gives
        // it the focus that window is asked for. Without one it belongs to the whole program.
        if (options_.transientFor && host_->activation.questionsTiedToTheirWindow())
            XSetTransientForHint(display_, xid_, static_cast<::Window>(options_.transientFor));
        // Motif hints: flags = functions and decorations; a question moves and closes, with a
        // border, a title and its menu, and offers no minimise or maximise button. Some managers
        // read only the buttons (decorations), others only the functions.
        long motif[5] = {1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};
        XChangeProperty(display_, xid_, at.motifWmHints, at.motifWmHints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(motif), 5);
    } else if (kind() == WindowKind::normal && (!options_.resizable || !options_.miniaturizable)) {
        // Motif hints: flags = functions and decorations; a window of a fixed size is neither
        // resized nor maximised, and one that cannot be minimised offers no minimise button. Some
        // managers read only the buttons (decorations), others only the functions.
        long functions = 4 | 32;        // move, close
        long decorations = 2 | 8 | 16;  // border, title, window menu
        if (options_.resizable) functions |= 2 | 16, decorations |= 4 | 64;
        if (options_.miniaturizable) functions |= 8, decorations |= 32;
        long motif[5] = {1 | 2, functions, decorations, 0, 0};
        XChangeProperty(display_, xid_, at.motifWmHints, at.motifWmHints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(motif), 5);
    } else if (kind() != WindowKind::normal) {
        // Motif hints: flags = decorations, decorations = none.
        long motif[5] = {2, 0, 0, 0, 0};
        XChangeProperty(display_, xid_, at.motifWmHints, at.motifWmHints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(motif), 5);
    }

    applyManagerState();
    setAppearance(options_.appearance);
    if (setup_.trayIcon) {
        long info[2] = {0, 1};  // XEmbed version 0, mapped
        XChangeProperty(display_, xid_, at.xembedInfo, at.xembedInfo, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(info), 2);
    }
}

std::vector<Atom> X11Window::wantedStates() {
    const X11Atoms& at = host_->atoms;
    std::vector<Atom> states;
    WindowLevel level = effectiveLevel(options_);
    netStateAbove_ = level == WindowLevel::floating || level == WindowLevel::status || setup_.focusedPopup;
    netStateBelow_ = level == WindowLevel::desktop;
    if (netStateAbove_) states.push_back(at.stateAbove);
    if (netStateBelow_) states.push_back(at.stateBelow);
    if (onAllDesktops(options_)) states.push_back(at.stateSticky);
    if (kind() == WindowKind::dialog) states.push_back(at.stateModal);
    if (options_.skipTaskbar || kind() != WindowKind::normal) {
        states.push_back(at.stateSkipTaskbar);
        states.push_back(at.stateSkipPager);
    }
    return states;
}

void X11Window::applyManagerState() {
    const X11Atoms& at = host_->atoms;
    std::vector<Atom> states = wantedStates();
    XChangeProperty(display_, xid_, at.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
    if (onAllDesktops(options_)) {
        long all = 0xFFFFFFFF;
        XChangeProperty(display_, xid_, at.netWmDesktop, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&all), 1);
    } else {
        XDeleteProperty(display_, xid_, at.netWmDesktop);
    }
}

void X11Window::confirmManagerState() {
    // A manager that withdrew the window a moment before it was shown again may drop the states
    // after they were written for the new mapping: ask it again for what it left out.
    if (setup_.overrideRedirect || !host_->hasWindowManager()) return;
    const X11Atoms& at = host_->atoms;
    auto held = readLongs(display_, xid_, at.netWmState, XA_ATOM);
    auto holds = [&](Atom state) { return std::find(held.begin(), held.end(), static_cast<long>(state)) != held.end(); };
    for (Atom state : wantedStates())
        if (host_->wmSupports(state) && !holds(state)) setNetState(state, true);
    if (onAllDesktops(options_) && host_->wmSupports(at.netWmDesktop)) {
        auto desktop = readLongs(display_, xid_, at.netWmDesktop, XA_CARDINAL, 1);
        if (desktop.empty() || (desktop[0] & 0xFFFFFFFF) != 0xFFFFFFFF) {
            // 1: a request from an application.
            host_->askWindowManager(xid_, at.netWmDesktop, {0xFFFFFFFF, 1, 0, 0, 0});
        }
    }
}

void X11Window::confirmGeometry() {
    // A manager may drop what was asked of a withdrawn window (its size, its place) and map it as
    // the server last had it: once it manages the window, it is asked again. Only a window that
    // names its own place; a minimal manager (weston's) places a mapped window as it likes.
    if (!wantsVisible_ || !options_.frame || setup_.overrideRedirect || setup_.trayIcon || !host_->hasWindowManager() ||
        !host_->wmSupports(host_->atoms.typeDesktop))
        return;
    XWindowAttributes a{};
    int x = 0, y = 0;
    ::Window child;
    if (!XGetWindowAttributes(display_, xid_, &a) || !XTranslateCoordinates(display_, xid_, host_->root, 0, 0, &x, &y, &child)) return;
    Rect shown{double(x), double(y), double(a.width), double(a.height)};
    Rect wanted = requestedFrame_.value_or(rootFrame_);
    if (shown == wanted) return;
    // As for a move: the hints allow both sizes while the request is on its way.
    applySizeHints(wanted, options_.resizable ? std::nullopt : std::optional(shown.size()));
    requestGeometry(wanted);
    if (!options_.resizable) applySizeHints(wanted);
    host_->afterRequests();
}

void X11Window::setTitle(const std::string& title) {
    if (!host_) return;
    options_.title = title;
    XStoreName(display_, xid_, title.c_str());
    XChangeProperty(display_, xid_, host_->atoms.netWmName, host_->atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    host_->afterRequests();
}

void X11Window::applySizeHints() { applySizeHints(rootFrame_); }

void X11Window::applySizeHints(const Rect& root, std::optional<Size> alsoAllowed) {
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PPosition | PSize | PWinGravity;
    // A popup opens where it points, wherever the manager would place a window.
    if (options_.frame || setup_.focusedPopup) hints->flags |= USPosition;
    hints->x = toPixels(root.x);
    hints->y = toPixels(root.y);
    hints->width = toExtent(root.width);
    hints->height = toExtent(root.height);
    hints->win_gravity = StaticGravity;
    std::optional<Size> minSize, maxSize;
    // The program names its limits in points; the window manager counts pixels.
    double scale = host_->space.scale();
    if (options_.minSize) minSize = Size{options_.minSize->width * scale, options_.minSize->height * scale};
    if (options_.maxSize) maxSize = Size{options_.maxSize->width * scale, options_.maxSize->height * scale};
    if (auto room = roomInWorkArea(); room && minSize)
        minSize = Size{std::min(minSize->width, room->width), std::min(minSize->height, room->height)};
    if (!options_.resizable) {
        minSize = maxSize = root.size();
        if (alsoAllowed) {
            minSize = Size{std::min(root.width, alsoAllowed->width), std::min(root.height, alsoAllowed->height)};
            maxSize = Size{std::max(root.width, alsoAllowed->width), std::max(root.height, alsoAllowed->height)};
        }
    }
    if (minSize) {
        hints->flags |= PMinSize;
        hints->min_width = toExtent(minSize->width);
        hints->min_height = toExtent(minSize->height);
    }
    if (maxSize) {
        hints->flags |= PMaxSize;
        hints->max_width = toExtent(maxSize->width);
        hints->max_height = toExtent(maxSize->height);
    }
    XSetWMNormalHints(display_, xid_, hints);
    XFree(hints);
}

void X11Window::setMinSize(std::optional<Size> size) {
    if (!host_) return;
    options_.minSize = size;
    applySizeHints();
    host_->afterRequests();
}

void X11Window::setMaxSize(std::optional<Size> size) {
    if (!host_) return;
    options_.maxSize = size;
    applySizeHints();
    host_->afterRequests();
}

void X11Window::applyInputShape() {
    if (!host_->hasShape) return;
    if (options_.ignoresInput) XShapeCombineRectangles(display_, xid_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    else XShapeCombineMask(display_, xid_, ShapeInput, 0, 0, None, ShapeSet);
}

void X11Window::setIgnoresInput(bool ignores) {
    if (!host_) return;
    options_.ignoresInput = ignores;
    applyInputShape();
    host_->afterRequests();
}

void X11Window::setAppearance(Appearance appearance) {
    if (!host_) return;
    options_.appearance = appearance;
    Atom prop = host_->atoms.gtkThemeVariant;
    if (appearance == Appearance::system) {
        XDeleteProperty(display_, xid_, prop);
    } else {
        std::string variant = appearance == Appearance::dark ? "dark" : "light";
        XChangeProperty(display_, xid_, prop, host_->atoms.utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(variant.data()), static_cast<int>(variant.size()));
    }
    host_->afterRequests();
}

void X11Window::setNetState(Atom state, bool on) {
    host_->askWindowManager(xid_, host_->atoms.netWmState, {on ? 1 : 0, static_cast<long>(state), 0, 1, 0});
}

void X11Window::setSkipsTaskbar(bool skips) {
    if (!host_ || options_.skipTaskbar == skips) return;
    options_.skipTaskbar = skips;
    // Windows of other kinds always stay out of taskbars.
    if (kind() != WindowKind::normal) return;
    if (mapped_ && host_->hasWindowManager()) {
        setNetState(host_->atoms.stateSkipTaskbar, skips);
        setNetState(host_->atoms.stateSkipPager, skips);
    } else {
        applyProperties();
    }
    host_->afterRequests();
}

void X11Window::setLevel(WindowLevel level) {
    if (!host_) return;
    options_.level = level;
    bool above = level == WindowLevel::floating || level == WindowLevel::status;
    bool below = level == WindowLevel::desktop;
    if (mapped_ && host_->hasWindowManager()) {
        if (above != netStateAbove_) setNetState(host_->atoms.stateAbove, above);
        if (below != netStateBelow_) setNetState(host_->atoms.stateBelow, below);
        netStateAbove_ = above;
        netStateBelow_ = below;
    } else {
        applyProperties();
    }
    if (mapped_) {
        if (below) XLowerWindow(display_, xid_);
        else if (above) XRaiseWindow(display_, xid_);
        if (level == WindowLevel::floating) host_->raiseStatusWindows(this);
    }
    host_->afterRequests();
}

// MARK: showing

void X11Window::show() {
    if (!host_ || isClosed()) return;
    bool was = wantsVisible_;
    wantsVisible_ = true;
    if (!was) {
        hadFocus_ = activated_ = false;
        focusSinceSerial_ = NextRequest(display_);
    }
    if (mappingInFlight_ != Mapping::none) {
        // Hidden a moment ago, the window may still be mapped on the server while the manager has
        // yet to act on the hide: a map arriving then does nothing, and the hide, done after it,
        // would leave the window off screen. It is mapped once the server says the hide is done.
        mappingDeferred_ = true;
    } else if ((!mapped_ || !was) && awaitsFrameExtents_) {
        mapWhenFramed_ = !mapped_ && !was;
        std::weak_ptr<bool> alive = host_->alive;
        frameExtentsWait_ = loop_.oneShot(frameExtentsPatience, [this, alive] {
            if (alive.expired() || !host_) return;
            awaitsFrameExtents_ = false;
            if (auto offScreen = std::exchange(mapWhenFramed_, std::nullopt); offScreen && wantsVisible_) mapNow(*offScreen);
            host_->afterRequests();
        });
    } else if (!mapped_ || !was) {
        mapNow(!mapped_ && !was);
    }
    if (effectiveLevel(options_) == WindowLevel::desktop) XLowerWindow(display_, xid_);
    else XRaiseWindow(display_, xid_);
    if (effectiveLevel(options_) == WindowLevel::floating) host_->raiseStatusWindows(this);
    if (grabsInput()) host_->pushPopup(this);
    if (!was) visibilityChanged.emit(true);
    setNeedsDisplay();
    host_->afterRequests();
}

void X11Window::mapNow(bool offScreen) {
    // Window managers read the position when the window is mapped, and the states and desktop
    // too; they dropped those when it was withdrawn.
    applySizeHints();
    applyManagerState();
    requestGeometry(rootFrame_, offScreen);
    XMapWindow(display_, xid_);
    // Mapped already, the window hears of no map: only a map that puts it on screen is awaited.
    if (mapped_) return;
    mappingInFlight_ = Mapping::map;
    std::weak_ptr<bool> alive = host_->alive;
    mapWait_ = loop_.oneShot(mapPatience, [this, alive] {
        if (!alive.expired() && host_) mappingSettled(true);
    });
}

void X11Window::withdraw() {
    XWithdrawWindow(display_, xid_, host_->screenNumber);
    // Unmapped already, it may still be the manager's (minimised): withdrawn all the same, and
    // nothing is awaited.
    if (mapped_) mappingInFlight_ = Mapping::withdraw;
}

void X11Window::mappingSettled(bool waitedOut) {
    mappingInFlight_ = Mapping::none;
    mapWait_.cancel();
    if (!std::exchange(mappingDeferred_, false)) return;
    // A map waited out may still be with the manager: the withdraw tells it to drop the window.
    if (!wantsVisible_ && (mapped_ || waitedOut)) withdraw();
    else if (wantsVisible_ && !mapped_ && !waitedOut) mapNow(true);
    host_->afterRequests();
}

void X11Window::showAndActivate() {
    show();
    if (!host_ || isClosed() || !options_.acceptsFocus || kind() == WindowKind::desktop) return;
    host_->activation.willTake(*this);
    activated_ = true;
    // Taking the keyboard back (from a question it asked): until it comes, the moment the
    // keyboard is with no window is no sign that the person went elsewhere.
    if (!key_) {
        hadFocus_ = false;
        // A focus that arrives before it asks is the answer to an earlier request (a hot key
        // pressed again and again shows and hides it faster than the window manager answers).
        focusSinceSerial_ = std::numeric_limits<unsigned long>::max();
    }
    // Mapped and staying so: a hide on its way would take the window off screen from under the
    // request.
    if (mapped_ && mappingInFlight_ == Mapping::none && host_->activation.broughtForwardByMapping(*this)) mapAgain();
    else if (mapped_ && mappingInFlight_ == Mapping::none) requestFocus();
    else focusOnMap_ = true;
}

void X11Window::mapAgain() {
    // Withdrawn, and mapped again at its place once the server says it is off screen; it asks
    // for the keyboard as it comes.
    withdraw();
    mappingDeferred_ = true;
    focusOnMap_ = true;
}

void X11Window::requestFocus() {
    focusOnMap_ = false;
    host_->activation.take(*this);
    host_->afterRequests();
}

void X11Window::hide() {
    if (!host_) return;
    bool was = wantsVisible_;
    wantsVisible_ = false;
    focusOnMap_ = false;
    mapWhenFramed_.reset();
    activated_ = false;
    // Hidden while it (or a question it asked) has the keyboard, it hands it back to the window
    // it took it from: a window manager that saw the focus go to no window in particular leaves it
    // with none. Hidden once another window took the keyboard, it leaves that one alone.
    bool hadKeyboard = holdsKeyboard();
    if (grabsInput()) host_->removePopup(this);
    // Shown a moment ago, the window may not be mapped yet: a manager that maps it after the
    // withdraw reached the server (and while a later show is on its way) could leave it on or off
    // screen whatever was asked last. So it is withdrawn once the server says it is mapped.
    if (mappingInFlight_ == Mapping::map) mappingDeferred_ = true;
    else if (mappingInFlight_ == Mapping::none) withdraw();
    host_->activation.putAway(*this, hadKeyboard);
    if (was) visibilityChanged.emit(false);
    host_->afterRequests();
}

void X11Window::setFrame(const Rect& frame) {
    if (!host_ || isClosed()) return;
    if (!std::isfinite(frame.x) || !std::isfinite(frame.y) || !std::isfinite(frame.width) ||
        !std::isfinite(frame.height))
        return;
    Rect root = host_->rootRect(frame);
    moveResize(fittedToWorkArea({double(toPixels(root.x)), double(toPixels(root.y)), double(toExtent(root.width)),
                                 double(toExtent(root.height))}));
}

void X11Window::moveResize(const Rect& root) {
    // A window that cannot be resized is pinned to its size by its hints, and a window manager
    // keeps a request within the hints it knows. Pinned to the new size before the request, the
    // manager would resize it at the old place first; pinned after, it would keep the old size. So
    // the hints allow both sizes while the request is on its way, then pin the new one. Others
    // have their limits brought within the work area before the request.
    applySizeHints(root, options_.resizable ? std::nullopt : std::optional(rootFrame_.size()));
    requestGeometry(root);
    if (!options_.resizable) applySizeHints(root);
    updateRootFrame(root);
    host_->afterRequests();
}

void X11Window::requestGeometry(const Rect& root) { requestGeometry(root, !mapped_ && !wantsVisible_); }

void X11Window::requestGeometry(const Rect& root, bool offScreen) {
    configureSerial_ = NextRequest(display_);
    // A window manager that keeps no desktop windows is a minimal one (weston's): it maps a
    // window where it last saw it, and places a window it has mapped only as it likes. So the size
    // is asked for as usual (the manager knows no other), and the place is taken while the window
    // is off screen, unseen by the manager, which reads it when it maps the window. Withdrawn, the
    // window stays in the frame the manager gave it, which it then takes for the window itself:
    // that frame goes to where the window is to show.
    bool placeUnseen = offScreen && !setup_.overrideRedirect && !setup_.trayIcon && host_->hasWindowManager() &&
                       !host_->wmSupports(host_->atoms.typeDesktop);
    if (placeUnseen) {
        XResizeWindow(display_, xid_, toExtent(root.width), toExtent(root.height));
        ::Window placed = parent_ != host_->root ? parent_ : xid_;
        // The frame is the manager's: it gets back what it had.
        XWindowAttributes had{};
        bool hadOverride = placed != xid_ && XGetWindowAttributes(display_, placed, &had) && had.override_redirect;
        XSetWindowAttributes unseen{};
        unseen.override_redirect = True;
        if (!hadOverride) XChangeWindowAttributes(display_, placed, CWOverrideRedirect, &unseen);
        XMoveWindow(display_, placed, toPixels(root.x), toPixels(root.y));
        unseen.override_redirect = False;
        if (!hadOverride) XChangeWindowAttributes(display_, placed, CWOverrideRedirect, &unseen);
    } else {
        XMoveResizeWindow(display_, xid_, toPixels(root.x), toPixels(root.y), toExtent(root.width), toExtent(root.height));
    }
    // A window manager answers in its own time, and first reports what it did with the
    // requests before this one (the map at the old place, each earlier move): hold those back
    // until the window reaches this frame. A manager that places it elsewhere has had its say
    // once it stays quiet for a moment.
    requestedFrame_ = root;
    heldFrame_.reset();
    std::weak_ptr<bool> alive = host_->alive;
    requestTimeout_ = loop_.oneShot(managerAnswerTime, [this, alive] {
        if (alive.expired() || !host_) return;
        auto keep = shared_from_this();
        // What the server has sent meanwhile may still settle it.
        XSync(display_, False);
        host_->processEvents();
        if (!host_ || !requestedFrame_) return;
        requestedFrame_.reset();
        if (heldFrame_) updateRootFrame(*std::exchange(heldFrame_, std::nullopt));
    });
}

void X11Window::frameMoved() {
    int x = 0, y = 0;
    ::Window child;
    if (XTranslateCoordinates(display_, xid_, host_->root, 0, 0, &x, &y, &child))
        configured({double(x), double(y), rootFrame_.width, rootFrame_.height});
}

void X11Window::configured(Rect root) {
    // Withdrawn, the window is nowhere on screen and its frame is the program's to say: what a
    // manager made meanwhile of a request (a size dropped, a place kept) is asked for again as the
    // window is shown, and checked once it is mapped.
    if (!mapped_ && !wantsVisible_ && !setup_.overrideRedirect && !setup_.trayIcon) return;
    if (requestedFrame_) {
        if (root != *requestedFrame_) {
            heldFrame_ = root;
            return;
        }
        requestedFrame_.reset();
        heldFrame_.reset();
        requestTimeout_.cancel();
    }
    updateRootFrame(root);
}

void X11Window::updateRootFrame(Rect root) {
    if (root == rootFrame_) return;
    bool resized = root.size() != rootFrame_.size();
    rootFrame_ = root;
    if (resized) sizeDidChange(frame().size());
    frameChanged.emit(frame());
}

void X11Window::beginMoveDrag(PointerButton button, Point screenLocation) {
    if (!host_ || !host_->wmSupports(host_->atoms.netWmMoveResize)) return;
    Point root = host_->space.pointToRoot(screenLocation);
    int number = button == PointerButton::right ? 3 : button == PointerButton::middle ? 2 : 1;
    // The press's implicit grab must end before the window manager can take the pointer.
    XUngrabPointer(display_, CurrentTime);
    // 8: a move; 1: a request from an application.
    host_->askWindowManager(xid_, host_->atoms.netWmMoveResize, {toPixels(root.x), toPixels(root.y), 8, number, 1});
    host_->afterRequests();
}

// MARK: work area

bool X11Window::keepsInWorkArea() const {
    return (kind() == WindowKind::normal || kind() == WindowKind::dialog) && !setup_.trayIcon && !setup_.overrideRedirect;
}

std::optional<Rect> X11Window::workAreaFor(const Rect& root) const {
    if (!keepsInWorkArea()) return std::nullopt;
    std::optional<Screen> screen = screenOverlapping(host_->screens, host_->space.rectFromRoot(root));
    if (!screen) screen = primaryScreen(host_->screens);
    if (!screen || screen->visibleFrame.isEmpty()) return std::nullopt;
    // The room the window itself has: the work area less the manager's frame around it.
    const FrameExtents e = frameExtents_ ? *frameExtents_ : host_->lastFrameExtents.value_or(FrameExtents{});
    Rect area = host_->rootRect(screen->visibleFrame);
    Rect room{area.x + e.left, area.y + e.top, area.width - e.left - e.right, area.height - e.top - e.bottom};
    if (room.width < 1 || room.height < 1) return std::nullopt;
    return room;
}

std::optional<Size> X11Window::roomInWorkArea() const {
    // One pixel short of the room: xfwm4 maximises a window as large as the work area.
    auto room = workAreaFor(rootFrame_);
    return room ? std::optional(Size{std::floor(room->width) - 1, std::floor(room->height) - 1}) : std::nullopt;
}

Rect X11Window::fittedToWorkArea(Rect root) const {
    // The program's sizes are what a window would like; one larger than its monitor's work area
    // (a first-run window at twice the pixels on a small screen) would put its buttons out of
    // reach, so it takes what the work area leaves, and moves inside it.
    auto room = workAreaFor(root);
    if (!room) return root;
    // One pixel short of the room: xfwm4 maximises a window as large as the work area.
    root.width = std::min(root.width, std::floor(room->width) - 1);
    root.height = std::min(root.height, std::floor(room->height) - 1);
    root.x = std::clamp(root.x, std::ceil(room->x), std::max(std::ceil(room->x), std::floor(room->maxX() - root.width)));
    root.y = std::clamp(root.y, std::ceil(room->y), std::max(std::ceil(room->y), std::floor(room->maxY() - root.height)));
    return root;
}

void X11Window::frameExtentsChanged() {
    auto extents = readLongs(display_, xid_, host_->atoms.netFrameExtents, XA_CARDINAL, 4);
    if (extents.size() < 4) return;
    FrameExtents e{double(extents[0]), double(extents[1]), double(extents[2]), double(extents[3])};
    frameExtents_ = e;
    // Windows made before the manager has framed them count on the frame it gave the last one.
    host_->lastFrameExtents = e;
    Rect target = requestedFrame_.value_or(rootFrame_);
    Rect fitted = fittedToWorkArea(target);
    if (fitted != target) moveResize(fitted);
    awaitsFrameExtents_ = false;
    if (auto offScreen = std::exchange(mapWhenFramed_, std::nullopt); offScreen && wantsVisible_) {
        frameExtentsWait_.cancel();
        mapNow(*offScreen);
    }
    host_->afterRequests();
}

void X11Window::asksForKeyboard() {
    if (!key_) focusSinceSerial_ = NextRequest(display_);
}

bool X11Window::focusArrived(unsigned long serial) {
    if (!wantsVisible_ || serial < focusSinceSerial_) return false;
    hadFocus_ = true;
    return true;
}

void X11Window::setKey(bool key) {
    if (key && wantsVisible_) hadFocus_ = true;
    if (key_ == key) return;
    key_ = key;
    deliverFocus(key);
}

// MARK: drawing

void X11Window::freeBuffer() {
    if (!image_) return;
    FrameStageTimer timed(FrameStages::image);
    if (usesShm_) {
        XShmDetach(display_, &shm_);
        XSync(display_, False);
        image_->data = nullptr;
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
        shm_ = {};
    } else {
        XDestroyImage(image_);  // frees the pixels too
    }
    image_ = nullptr;
    usesShm_ = false;
    partialImage_ = false;
}

bool X11Window::ensureBuffer(int width, int height) {
    if (image_ && image_->width == width && image_->height == height) return false;
    freeBuffer();
    releasedImageSize_.reset();
    if (host_->hasShm) {
        XImage* image = XShmCreateImage(display_, setup_.visual, setup_.depth, ZPixmap, nullptr, &shm_, width, height);
        if (image) {
            shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
            if (shm_.shmid >= 0) {
                shm_.shmaddr = image->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
                shm_.readOnly = False;
                bool attached = false;
                if (shm_.shmaddr != reinterpret_cast<char*>(-1)) {
                    X11ErrorTrap trap(display_);
                    XShmAttach(display_, &shm_);
                    attached = !trap.failed();
                }
                // Marked for removal at once: the segment goes away with the last user, even if we crash.
                shmctl(shm_.shmid, IPC_RMID, nullptr);
                if (attached) {
                    image_ = image;
                    usesShm_ = true;
                    return true;
                }
                if (shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
            }
            image->data = nullptr;
            XDestroyImage(image);
            shm_ = {};
        }
    }
    // A remote server: plain images through the connection.
    std::size_t stride = static_cast<std::size_t>(width) * 4;
    char* pixels = static_cast<char*>(std::calloc(stride * height, 1));
    if (!pixels) return false;
    image_ = XCreateImage(display_, setup_.visual, setup_.depth, ZPixmap, 0, pixels, width, height, 32,
                          static_cast<int>(stride));
    if (!image_) std::free(pixels);
    return image_ != nullptr;
}

void X11Window::scheduleImageRelease() {
    // The wallpaper changes seldom, and a whole-screen image is megabytes that the server
    // already holds on its side. Other windows keep theirs: they redraw more often.
    if (kind() != WindowKind::desktop) return;
    std::weak_ptr<bool> alive = host_->alive;
    imageRelease_ = loop_.oneShot(imageReleaseDelay, [this, alive] {
        if (alive.expired() || !host_ || !image_ || putsInFlight_ > 0 || !deferredExposes_.empty()) return;
        std::pair<int, int> size{image_->width, image_->height};
        freeBuffer();
        // Letting a shared image go waits for the server, which may read news for other windows
        // into Xlib's queue: a compositor leaving, a panel mapped and waiting for the focus.
        host_->afterRequests();
        releasedImageSize_ = size;
        // What a drawing of the whole window freed on the heap goes back to the system while
        // nothing draws. After a few changed pixels there is little to give back, and handing
        // back the heap's free pages costs milliseconds each time (every half minute of a focus).
        if (std::exchange(drewWholeSinceRelease_, false)) malloc_trim(0);
    });
}

void X11Window::render(const std::vector<Rect>& damage) {
    if (!host_) return;
    imageRelease_.cancel();
    if (putsInFlight_ > 0) {
        // The server still reads the image; draw once it is done with it.
        deferredDamage_.insert(deferredDamage_.end(), damage.begin(), damage.end());
        return;
    }
    int width = toExtent(rootFrame_.width), height = toExtent(rootFrame_.height);
    // Damage comes in points; the image, its shape and the puts count device pixels.
    const double scale = host_->space.scale();
    std::vector<Rect> damaged, areas;
    for (const auto& r : damage) damaged.push_back(onDevice(r, scale));
    areas = damaged;
    // Back from rest at the same size (and not cut to its alpha, which reads every pixel): the
    // server still shows all but the damage, so only the damage is drawn into the new image. A
    // wallpaper drawn twice a minute would otherwise clear and paint, and fault in, every page
    // of the screen for a few hundred pixels.
    bool resumes = releasedImageSize_ == std::pair{width, height} && !setup_.shapeFromAlpha;
    bool fresh = false;
    {
        FrameStageTimer timed(FrameStages::image);
        fresh = ensureBuffer(width, height);
    }
    if (fresh) {
        alphaShape_.reset(width, height);
        partialImage_ = resumes;
        if (!resumes) areas = {{0, 0, double(width), double(height)}};
    }
    const Rect whole{0, 0, double(width), double(height)};
    if (std::any_of(areas.begin(), areas.end(), [&](const Rect& r) { return r.intersection(whole) == whole; })) {
        partialImage_ = false;
        drewWholeSinceRelease_ = true;
    }
    if (!image_ || image_->bits_per_pixel != 32) return;

    cairo_format_t format = setup_.depth == 32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    auto* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image_->data), format, width,
                                                       height, image_->bytes_per_line);
    if (setup_.shapeFromAlpha && setup_.depth != 32) {
        // No alpha channel to read the shape from: draw with alpha aside, then copy.
        auto* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        auto* cr = cairo_create(scratch);
        paint(cr, inPoints({{0, 0, double(width), double(height)}}, scale), scale);
        cairo_destroy(cr);
        cairo_surface_flush(scratch);
        auto* copy = cairo_create(target);
        cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(copy, scratch, 0, 0);
        cairo_paint(copy);
        cairo_destroy(copy);
        // The scratch image is drawn whole each pass, so its shape is read whole.
        sendShapeIfChanged(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(scratch)),
                           cairo_image_surface_get_stride(scratch), {{0, 0, width, height}});
        cairo_surface_destroy(scratch);
        areas = {{0, 0, double(width), double(height)}};
    } else {
        auto* cr = cairo_create(target);
        paint(cr, inPoints(areas, scale), scale);
        cairo_destroy(cr);
    }
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    if (setup_.shapeFromAlpha && setup_.depth == 32) {
        FrameStageTimer timed(FrameStages::paint);
        // Pixels that stayed on their side of half opacity (a pet turning its eyes) leave the
        // outline as it was: nothing to read.
        if (takeOutlineChange() || !alphaShape_.isKnown()) applyShapeFromAlpha(areas);
    }
    const std::vector<Rect>& puts = resumes ? damaged : areas;
    FrameStageTimer timed(FrameStages::requests);
    lastPutSerial_ = NextRequest(display_);
    lastPutAreas_ = puts;
    for (const auto& r : puts) putImage(r);
    host_->afterRequests();
    // Plain images travel with the request itself; shared ones are on screen once the server
    // says it has read them.
    if (putsInFlight_ == 0) {
        didPresent();
        scheduleImageRelease();
    }
}

void X11Window::scaleChanged(const Rect& frame) {
    if (!host_ || isClosed()) return;
    // A tray's icon keeps the pixels its tray gave it.
    if (!setup_.trayIcon) {
        Rect root = host_->rootRect(frame);
        root = {double(toPixels(root.x)), double(toPixels(root.y)), double(toExtent(root.width)), double(toExtent(root.height))};
        applySizeHints(root);
        requestGeometry(root);
        updateRootFrame(root);
    }
    // The content is measured in points as before, but every pixel is drawn anew.
    sizeDidChange(this->frame().size());
    host_->afterRequests();
}

void X11Window::defineCursor() {
    if (!host_ || !xid_ || isClosed()) return;
    XDefineCursor(display_, xid_, host_->cursorFor(pointerShape()));
    host_->afterRequests();
}

void X11Window::setShapedByAlpha(bool shaped) {
    if (!host_ || !options_.transparent || setup_.trayIcon) return;
    // Without an alpha channel a compositor has nothing to blend: such a window stays cut.
    shaped = host_->hasShape && (shaped || !setup_.argb);
    if (setup_.shapeFromAlpha == shaped) return;
    setup_.shapeFromAlpha = shaped;
    // Blended: the whole rectangle shows and the compositor mixes in what lies below.
    if (!shaped && host_->hasShape) XShapeCombineMask(display_, xid_, ShapeBounding, 0, 0, None, ShapeSet);
    alphaShape_.invalidate();
    setNeedsDisplay();
    host_->afterRequests();
}

void X11Window::applyShapeFromAlpha(const std::vector<Rect>& areas) {
    // Without a compositor the alpha channel means nothing on screen: cut the window to the
    // pixels that are mostly opaque instead. Only what was drawn again is read, and the server
    // hears of the shape only when it changed.
    std::vector<detail::AlphaShape::Box> drawn;
    for (const auto& r : areas) {
        int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
        drawn.push_back({x0, y0, static_cast<int>(std::ceil(r.maxX())) - x0, static_cast<int>(std::ceil(r.maxY())) - y0});
    }
    sendShapeIfChanged(reinterpret_cast<const std::uint32_t*>(image_->data), image_->bytes_per_line, drawn);
}

void X11Window::sendShapeIfChanged(const std::uint32_t* pixels, int stride, const std::vector<detail::AlphaShape::Box>& drawn) {
    if (!alphaShape_.update(pixels, stride, drawn)) return;
    std::vector<XRectangle> rects;
    for (const auto& b : alphaShape_.boxes())
        rects.push_back({static_cast<short>(b.x), static_cast<short>(b.y), static_cast<unsigned short>(b.width),
                         static_cast<unsigned short>(b.height)});
    XShapeCombineRectangles(display_, xid_, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet,
                            YXBanded);
}

bool X11Window::exposedAreaIsShown(const XExposeEvent& expose) const {
    // The server reported it before taking the last pass's puts, which show it from the image.
    if (expose.serial >= lastPutSerial_) return false;
    for (const auto& r : lastPutAreas_) {
        // Puts take whole pixels, rounded outward.
        double x0 = std::floor(r.x), y0 = std::floor(r.y), x1 = std::ceil(r.maxX()), y1 = std::ceil(r.maxY());
        if (expose.x >= x0 && expose.y >= y0 && expose.x + expose.width <= x1 && expose.y + expose.height <= y1) return true;
    }
    return false;
}

void X11Window::putImage(const Rect& area) {
    if (!image_) return;
    int x0 = std::max(0, static_cast<int>(std::floor(area.x)));
    int y0 = std::max(0, static_cast<int>(std::floor(area.y)));
    int x1 = std::min(image_->width, static_cast<int>(std::ceil(area.maxX())));
    int y1 = std::min(image_->height, static_cast<int>(std::ceil(area.maxY())));
    if (x1 <= x0 || y1 <= y0) return;
    // A small area travels with the request itself: copying it costs less than waking up once
    // more for the server's word that it has read the shared image.
    bool small = static_cast<long>(x1 - x0) * (y1 - y0) * 4 <= plainPutBytes;
    if (usesShm_ && !small) {
        XShmPutImage(display_, xid_, gc_, image_, x0, y0, x0, y0, x1 - x0, y1 - y0, True);
        ++putsInFlight_;
    } else {
        XPutImage(display_, xid_, gc_, image_, x0, y0, x0, y0, x1 - x0, y1 - y0);
    }
}

bool X11Window::writePNG(const std::filesystem::path& path) const {
    if (!image_) return false;
    cairo_format_t format = setup_.depth == 32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    auto* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image_->data), format,
                                                        image_->width, image_->height, image_->bytes_per_line);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

void X11Window::destroyNative() {
    if (!host_) return;
    X11Host::Impl* host = host_;
    host->forget(this);
    requestTimeout_.cancel();
    imageRelease_.cancel();
    mapWait_.cancel();
    bool wasVisible = std::exchange(wantsVisible_, false);
    freeBuffer();
    if (gc_) XFreeGC(display_, gc_);
    gc_ = nullptr;
    x11NativeSurfacesLeave(*host, xid_);
    XDestroyWindow(display_, xid_);
    // Closed with the keyboard, it hands it back as hiding does.
    host->activation.putAway(*this, wasVisible && closedHoldingKeyboard());
    host_ = nullptr;
    host->afterRequests();
}

// MARK: events

PointerEvent X11Window::pointerEventAt(int x, int y, int xRoot, int yRoot, unsigned state, Time time) const {
    PointerEvent e;
    e.location = {x / host_->space.scale(), y / host_->space.scale()};
    e.screenLocation = host_->space.pointFromRoot({double(xRoot), double(yRoot)});
    e.modifiers = host_->modifiersFromState(state);
    e.timestamp = time;
    return e;
}

void X11Window::handleButton(XButtonEvent& xb, bool press) {
    if (xb.button >= 4 && xb.button <= 7) {
        if (!press) return;
        ScrollEvent s;
        s.location = {xb.x / host_->space.scale(), xb.y / host_->space.scale()};
        s.screenLocation = host_->space.pointFromRoot({double(xb.x_root), double(xb.y_root)});
        s.modifiers = host_->modifiersFromState(xb.state);
        if (xb.button == 4) s.deltaY = scrollStep;
        if (xb.button == 5) s.deltaY = -scrollStep;
        if (xb.button == 6) s.deltaX = scrollStep;
        if (xb.button == 7) s.deltaX = -scrollStep;
        deliverScroll(s);
        return;
    }
    PointerEvent e = pointerEventAt(xb.x, xb.y, xb.x_root, xb.y_root, xb.state, xb.time);
    e.kind = press ? PointerEvent::Kind::press : PointerEvent::Kind::release;
    e.button = buttonFromX(xb.button);
    if (press) {
        Point p{double(xb.x_root), double(xb.y_root)};
        bool again = xb.button == lastPressButton_ && xb.time - lastPressTime_ <= doubleClickInterval &&
                     std::hypot(p.x - lastPressPoint_.x, p.y - lastPressPoint_.y) <= doubleClickDistance;
        clickCount_ = again ? clickCount_ + 1 : 1;
        lastPressTime_ = xb.time;
        lastPressButton_ = xb.button;
        lastPressPoint_ = p;
        buttonsDown_ |= 1u << xb.button;
        host_->activation.clicked(*this, xb.time);
    } else {
        buttonsDown_ &= ~(1u << xb.button);
    }
    e.clickCount = clickCount_;
    deliverPointer(e);
}

void X11Window::handleMotion(XMotionEvent& xm) {
    XEvent next;
    // Only the latest position matters.
    while (XCheckTypedWindowEvent(display_, xid_, MotionNotify, &next)) xm = next.xmotion;
    PointerEvent e = pointerEventAt(xm.x, xm.y, xm.x_root, xm.y_root, xm.state, xm.time);
    e.kind = PointerEvent::Kind::move;
    if (xm.state & Button1Mask) e.button = PointerButton::left;
    else if (xm.state & Button3Mask) e.button = PointerButton::right;
    else if (xm.state & Button2Mask) e.button = PointerButton::middle;
    if (e.button != PointerButton::none) e.kind = PointerEvent::Kind::drag;
    // Through XWayland the server knows where the pointer is only while it is over one of its
    // windows: a window mapped under it first hears of the pointer where it last left an X window,
    // then of where the compositor puts it as it sends it into the new window. That second place
    // is where the pointer rests, not a move.
    if (std::exchange(pointerPlacedAfterMap_, false) && e.kind == PointerEvent::Kind::move) e.kind = PointerEvent::Kind::enter;
    deliverPointer(e);
}

void X11Window::handleKey(XKeyEvent& xk, bool press) {
    bool repeat = false;
    if (press) {
        repeat = !host_->keysDown.insert(xk.keycode).second;
    } else {
        host_->keysDown.erase(xk.keycode);
    }
    KeyEvent key = translateKey(xk, host_->modifiersFromState(xk.state), repeat, press);
    bool used = deliverKey(key);
    if (!used && press && kind() == WindowKind::popup && (key.keysym == keys::escape)) dismiss(DismissReason::escape);
}

void X11Window::handleEvent(XEvent& event) {
    if (!host_) return;
    if (event.type == host_->shmCompletionType) {
        putsInFlight_ = std::max(0, putsInFlight_ - 1);
        if (putsInFlight_ > 0) return;
        if (!deferredExposes_.empty()) {
            auto exposed = std::move(deferredExposes_);
            deferredExposes_.clear();
            for (const auto& r : exposed) putImage(r);
            host_->afterRequests();
            if (putsInFlight_ > 0) return;
        }
        didPresent();
        if (!deferredDamage_.empty()) {
            auto pending = std::move(deferredDamage_);
            deferredDamage_.clear();
            for (const auto& r : pending) setNeedsDisplay(r);
        }
        // What changed while the server read the image is drawn now, in one pass.
        if (needsDisplay()) scheduleDisplay();
        else scheduleImageRelease();
        return;
    }
    switch (event.type) {
    case Expose: {
        Rect area{double(event.xexpose.x), double(event.xexpose.y), double(event.xexpose.width),
                  double(event.xexpose.height)};
        // The image keeps what was drawn: show it again without asking the content.
        if (image_ && exposedAreaIsShown(event.xexpose)) break;
        if (image_ && !partialImage_ && putsInFlight_ == 0) putImage(area);
        else if (image_ && !partialImage_) deferredExposes_.push_back(area);
        else setNeedsDisplay(inPoints({area}, host_->space.scale()).front());
        break;
    }
    case ConfigureNotify: {
        const XConfigureEvent& c = event.xconfigure;
        // Sent before the server saw our latest request: a frame the window is already leaving.
        // (A window manager answers that request after it, so its answer always counts.)
        if (c.serial < configureSerial_) break;
        int x = c.x, y = c.y;
        if (!c.send_event && parent_ != host_->root) {
            ::Window child;
            XTranslateCoordinates(display_, xid_, host_->root, 0, 0, &x, &y, &child);
        }
        configured({double(x), double(y), double(c.width), double(c.height)});
        break;
    }
    case ReparentNotify: {
        parent_ = event.xreparent.parent;
        if (onReparent) onReparent(parent_);
        // Moved into a frame (or out of one), the window stands elsewhere on the screen though no
        // configure tells it: a manager may place it on the root first and then put it in its
        // frame (weston's does), and everything placed over the window (tooltips, menus) follows
        // where it stands. While a request of ours is on its way, the manager's answer to it
        // says where the window ends up; the place in between is none the program asked for.
        if (parent_ != host_->root && !requestedFrame_) frameMoved();
        // A manager that moves the frame owes the window a configure saying where it now stands,
        // and a minimal one that keeps no desktop windows (weston's) sends none: there the
        // frame's own moves are watched. (A frame gone meanwhile answers with an error, which is
        // no concern.)
        if (parent_ != host_->root && !setup_.trayIcon && !setup_.overrideRedirect && !host_->wmSupports(host_->atoms.typeDesktop))
            XSelectInput(display_, parent_, StructureNotifyMask);
        break;
    }
    case PropertyNotify:
        // A desktop window goes without a border: a manager that draws one around it treats it as
        // an ordinary window, which it raises over the others when clicked.
        if (event.xproperty.atom == host_->atoms.netFrameExtents && kind() == WindowKind::desktop) {
            auto extents = readLongs(display_, xid_, host_->atoms.netFrameExtents, XA_CARDINAL, 4);
            if (std::any_of(extents.begin(), extents.end(), [](long e) { return e > 0; })) host_->desktopWindowFramed();
        } else if (event.xproperty.atom == host_->atoms.netFrameExtents && keepsInWorkArea()) {
            frameExtentsChanged();
        }
        break;
    case MapNotify: {
        bool wasOccluded = isOccluded();
        mapped_ = true;
        pointerPlacedAfterMap_ = host_->xwayland;
        if (wasOccluded != isOccluded()) occlusionChanged.emit(isOccluded());
        if (focusOnMap_) requestFocus();
        confirmManagerState();
        confirmGeometry();
        if (grabsInput()) host_->regrab();
        // The window manager stacks a window it maps on top of its layer.
        if (effectiveLevel(options_) == WindowLevel::floating) host_->raiseStatusWindows(this);
        if (mappingInFlight_ == Mapping::map) mappingSettled();
        if (onMap) onMap();
        break;
    }
    case UnmapNotify: {
        bool wasOccluded = isOccluded();
        mapped_ = false;
        if (wasOccluded != isOccluded()) occlusionChanged.emit(isOccluded());
        if (grabsInput()) host_->regrab();
        if (mappingInFlight_ == Mapping::withdraw) mappingSettled();
        break;
    }
    case VisibilityNotify: {
        bool wasOccluded = isOccluded();
        fullyObscured_ = event.xvisibility.state == VisibilityFullyObscured;
        if (wasOccluded != isOccluded()) occlusionChanged.emit(isOccluded());
        break;
    }
    case ClientMessage:
        if (event.xclient.message_type == host_->atoms.wmProtocols) {
            Atom protocol = static_cast<Atom>(event.xclient.data.l[0]);
            if (protocol == host_->atoms.wmDeleteWindow) {
                performClose();
            } else if (protocol == host_->atoms.netWmPing) {
                XEvent reply = event;
                reply.xclient.window = host_->root;
                XSendEvent(display_, host_->root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
            }
        }
        break;
    case ButtonPress: handleButton(event.xbutton, true); break;
    case ButtonRelease: handleButton(event.xbutton, false); break;
    case MotionNotify: handleMotion(event.xmotion); break;
    case EnterNotify:
    case LeaveNotify: {
        const XCrossingEvent& c = event.xcrossing;
        if (c.mode != NotifyNormal) break;
        PointerEvent e = pointerEventAt(c.x, c.y, c.x_root, c.y_root, c.state, c.time);
        e.kind = event.type == EnterNotify ? PointerEvent::Kind::enter : PointerEvent::Kind::leave;
        deliverPointer(e);
        break;
    }
    case KeyPress: handleKey(event.xkey, true); break;
    case KeyRelease: handleKey(event.xkey, false); break;
    default: break;
    }
}

} // namespace orvane::platform::display
