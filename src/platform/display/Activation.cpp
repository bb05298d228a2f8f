#include "platform/display/Activation.h"

#include "platform/display/detail/X11Internal.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace orvane::platform::display {

// MARK: what asks for it

void Activation::inputHandled(ServerTime time) {
    if (time != CurrentTime) input_ = {time, host_.loop.turnsBegun()};
}

void Activation::askedByInput(ServerTime time, const std::function<void()>& action) {
    auto outer = std::exchange(input_, std::nullopt);
    inputHandled(time);
    action();
    input_ = outer;
}

void Activation::askedByLaunch(const LaunchActivation& launch, const std::function<void()>& action) {
    auto outer = std::exchange(launch_, launch);
    bool outerTaken = std::exchange(launchTaken_, false);
    // What asks is the start, not an input of ours handled on the same turn: the person may have
    // typed elsewhere since (and pressed the desktop's key that ran the start), so a start that
    // names no time of its own is dated by the server's time now.
    auto outerInput = std::exchange(input_, std::nullopt);
    action();
    input_ = outerInput;
    // No window took the start's id (the command put a window away, or showed one that had the
    // keyboard already): the start is over all the same.
    if (!launchTaken_) completeLaunch(launch.startupId.empty() ? launch.activationToken : launch.startupId);
    launch_ = std::move(outer);
    launchTaken_ = outerTaken;
}

Activation::ServerTime Activation::serverTime() {
    auto now = host_.serverTimeNow();
    host_.afterRoundTrip();
    return now ? *now : CurrentTime;
}

Activation::ServerTime Activation::timeNow() {
    ServerTime time = askedBy(false).time;
    return time != CurrentTime ? time : serverTime();
}

Activation::Stamp Activation::askedBy(bool forWindow) {
    Stamp stamp;
    if (launch_ && !launchTaken_) {
        if (auto time = launch_->time()) stamp.time = *time;
        // The startup id names the start to a window manager that follows startup notification
        // (KWin, mutter); mutter knows a start it ran for a Wayland program's request by its
        // activation token in the same way. It is the first window's that takes the keyboard
        // for it: the keyboard given back as the command puts a window away ends no start.
        if (forWindow) {
            launchTaken_ = true;
            stamp.startupId = launch_->startupId.empty() ? launch_->activationToken : launch_->startupId;
        }
    }
    // An input handled on an earlier turn is no longer what asks: a modal loop may have run since.
    if (stamp.time == CurrentTime && input_ && input_->second == host_.loop.turnsBegun()) stamp.time = input_->first;
    return stamp;
}

// MARK: taking the keyboard

bool Activation::unmanagedOpenBesides(const X11Window& window) const {
    for (const auto& [id, weak] : host_.windows) {
        auto other = weak.lock();
        if (!other || other.get() == &window || other->isClosed() || !other->isVisible()) continue;
        if (other->setup().overrideRedirect && other->wantsFocus()) return true;
    }
    return false;
}

void Activation::willTake(X11Window& window) {
    const WindowId id = window.xid();
    pending_[id] = askedBy(true);
    if (window.setup().overrideRedirect) {
        // Noted as the first of them opens, and kept until the last has gone: a question asked
        // from the popover hands the keyboard back to the popover as it goes, and the moment
        // between, when the keyboard is with no window or with the window manager's choice, is
        // not where the popover took it from.
        if (unmanagedOpenBesides(window) || (window.wantsFocus() && window.isVisible())) return;
        returnFromUnmanaged_ = keyboardHolder();
        return;
    }
    // A question gives the keyboard back to its window, which takes it again itself. Taken back
    // from a question of its own, a window keeps the one it first took the keyboard from.
    if (window.kind() == WindowKind::dialog || window.isKey() || returnTo_.count(id)) return;
    WindowId holder = keyboardHolder();
    X11Window* ours = host_.windowFor(holder);
    if (holder != None && holder != id && !(ours && ours->kind() == WindowKind::dialog)) returnTo_[id] = holder;
}

void Activation::take(X11Window& window) {
    const WindowId id = window.xid();
    auto pending = pending_.extract(id);
    Stamp stamp = pending ? std::move(pending.mapped()) : askedBy(true);
    Display* display = host_.display;
    const bool askManager = !window.setup().overrideRedirect && host_.wmSupports(host_.atoms.netActiveWindow);
    if (askManager && stamp.time == CurrentTime) stamp.time = serverTime();
    window.asksForKeyboard();
    if (window.setup().overrideRedirect) {
        // No window manager gives the keyboard to a window it does not manage.
        XSetInputFocus(display, id, RevertToParent, CurrentTime);
    } else if (askManager) {
        if (!stamp.startupId.empty()) {
            // A window manager that follows startup notification activates the window as the
            // start's, with the time it began.
            XChangeProperty(display, id, XInternAtom(display, "_NET_STARTUP_ID", False), host_.atoms.utf8String, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(stamp.startupId.data()), static_cast<int>(stamp.startupId.size()));
        }
        // 1: a request from an application, dated by what asked for it.
        host_.askWindowManager(id, host_.atoms.netActiveWindow, {1, static_cast<long>(stamp.time), 0, 0, 0});
    } else {
        XSetInputFocus(display, id, RevertToParent, CurrentTime);
    }
    if (!stamp.startupId.empty()) completeLaunch(stamp.startupId);
    host_.focusDirty = true;
}

void Activation::takeBack(X11Window& popup) {
    XSetInputFocus(host_.display, popup.xid(), RevertToParent, CurrentTime);
    host_.focusDirty = true;
}

void Activation::clicked(X11Window& window, ServerTime time) {
    if (window.isKey() || !window.options().acceptsFocus || window.kind() == WindowKind::desktop || window.kind() == WindowKind::popup) return;
    if (window.focusedOnClickByUs()) {
        window.askForKeyboard();
    } else if (!host_.hasWindowManager()) {
        XSetInputFocus(host_.display, window.xid(), RevertToParent, time);
        host_.focusDirty = true;
    }
}

// MARK: giving it back

void Activation::putAway(X11Window& window, bool heldKeyboard) {
    // Put away before it was mapped, it never asked: the start it was shown for is over all the same.
    if (auto pending = pending_.extract(window.xid())) completeLaunch(pending.mapped().startupId);
    auto before = returnTo_.extract(window.xid());
    if (heldKeyboard && before) giveTo(before.mapped());
}

void Activation::unmanagedClosed() {
    ::Window before = std::exchange(returnFromUnmanaged_, None);
    // No window of the person's had it: the focus goes back to the root as the popup goes, and
    // the window manager chooses where the keyboard goes from there.
    if (before == None) return;
    Display* display = host_.display;
    ::Window current = serverFocus();
    // Only while nobody else took it meanwhile: the keyboard is with one of our unmanaged windows
    // going away, or was left to the desktop as one went.
    X11Window* holder = host_.windowFor(current);
    bool leftOver = current == None || current == PointerRoot || current == host_.root || (holder && holder->setup().overrideRedirect);
    if (!leftOver) return;
    X11ErrorTrap trap(display);  // the window may have gone meanwhile
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, before, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(display, before, RevertToParent, CurrentTime);
    trap.failed();
    host_.focusDirty = true;
}

Activation::WindowId Activation::serverFocus() {
    ::Window focus = None;
    int revert;
    XGetInputFocus(host_.display, &focus, &revert);
    return focus;
}

Activation::WindowId Activation::namedActive() {
    // A manager that names no active window leaves the property out.
    auto active = readLongs(host_.display, host_.root, host_.atoms.netActiveWindow, XA_WINDOW, 1);
    return active.empty() ? None : static_cast<::Window>(active[0]);
}

Activation::WindowId Activation::keyboardHolder() {
    // The manager names none yet while another program took the keyboard itself (the manager
    // names it once it has heard of the focus, late on a busy machine): the server's focus tells.
    // It names none too while a surface of its own or of the shell holds the keyboard, which is
    // no window to go back to.
    WindowId holder = namedActive();
    if (holder == None) {
        holder = serverFocus();
        // A shell's own surface holds the keyboard for its menu, and the manager names none
        // meanwhile (GNOME's stage as "Open ORVANE" is chosen from its tray menu): the window it
        // named before is where the person was, else the one it stacks on top. Through XWayland
        // the X focus on such a surface means a Wayland program has the keyboard, which the
        // compositor gives back itself.
        if (!host_.xwayland && !host_.windowFor(holder) && unmanagedSurface(holder))
            return personsWindow(lastNamed_) ? lastNamed_ : topPersonsWindow();
    }
    return personsWindow(holder) ? holder : None;
}

Activation::WindowId Activation::topPersonsWindow() {
    // The server's own stacking, which every manager keeps (xfwm4 keeps no list of its own): the
    // top-level windows bottom to top, each a manager's frame around the person's window or,
    // without a manager, the window itself. A panel docked above them is no window to type in.
    Display* display = host_.display;
    ::Window rootReturn = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, host_.root, &rootReturn, &parent, &children, &count)) return None;
    std::vector<::Window> topLevels(children, children + count);
    if (children) XFree(children);
    for (auto it = topLevels.rbegin(); it != topLevels.rend(); ++it) {
        WindowId window = clientWindow(*it);
        if (!personsWindow(window)) continue;
        auto types = readLongs(display, window, host_.atoms.netWmWindowType, XA_ATOM);
        if (std::find(types.begin(), types.end(), static_cast<long>(host_.atoms.typeDock)) == types.end()) return window;
    }
    return None;
}

Activation::WindowId Activation::clientWindow(WindowId topLevel) {
    // The window inside a manager's frame that the manager marks as managed (WM_STATE), at
    // whatever depth its frame keeps it; a window the manager leaves unmarked is its own.
    Display* display = host_.display;
    X11ErrorTrap trap(display);  // windows may go meanwhile
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, topLevel, &attributes) || attributes.map_state != IsViewable || attributes.override_redirect) return topLevel;
    std::vector<::Window> level{static_cast<::Window>(topLevel)};
    while (!level.empty()) {
        std::vector<::Window> next;
        for (::Window w : level) {
            if (!readLongs(display, w, host_.atoms.wmState, host_.atoms.wmState, 2).empty()) return w;
            ::Window rootReturn = None, parent = None, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display, w, &rootReturn, &parent, &children, &count) && children) next.insert(next.end(), children, children + count);
            if (children) XFree(children);
        }
        level = std::move(next);
    }
    return topLevel;
}

void Activation::activeWindowNamed() {
    WindowId named = namedActive();
    if (named != None) {
        lastNamed_ = named;
        return;
    }
    // It names none now, and a later notice of it waits in the queue: the manager named something
    // after the notice being handled, so a window it named in between may have gone unheard (on a
    // busy machine the person turns to another program and a shell's surface takes the keyboard
    // before the program runs), and the one kept is then no longer where the person was. The
    // stacking tells where they were.
    struct Look {
        ::Window root;
        Atom property;
        bool queued = false;
    } look{host_.root, host_.atoms.netActiveWindow};
    // Looks through the queue, taking nothing from it.
    XEvent none;
    XCheckIfEvent(
        host_.display, &none,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
            auto* look = reinterpret_cast<Look*>(arg);
            if (e->type == PropertyNotify && e->xproperty.window == look->root && e->xproperty.atom == look->property) look->queued = true;
            return False;
        },
        reinterpret_cast<XPointer>(&look));
    if (look.queued) lastNamed_ = None;
}

bool Activation::unmanagedSurface(WindowId window) {
    if (window == None || window == PointerRoot || window == host_.root) return false;
    X11ErrorTrap trap(host_.display);  // the window may go meanwhile
    XWindowAttributes attributes{};
    bool surface = XGetWindowAttributes(host_.display, window, &attributes) && attributes.map_state == IsViewable && attributes.override_redirect;
    return !trap.failed() && surface;
}

bool Activation::personsWindow(WindowId window) {
    if (window == None || window == PointerRoot || window == host_.root) return false;
    Display* display = host_.display;
    // A window manager marks each window it manages with WM_STATE; without one, every top-level
    // window is the person's.
    bool managed = !host_.hasWindowManager();
    X11ErrorTrap trap(display);  // the window may go meanwhile
    bool person = true;
    for (::Window at = window; person && at != None && at != host_.root;) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, at, &attributes) || attributes.map_state != IsViewable || attributes.override_redirect) {
            person = false;
            break;
        }
        if (!managed) managed = !readLongs(display, at, host_.atoms.wmState, host_.atoms.wmState, 2).empty();
        ::Window rootReturn = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, at, &rootReturn, &parent, &children, &count)) parent = None;
        if (children) XFree(children);
        at = parent;
    }
    if (trap.failed()) return false;
    return person && managed;
}

void Activation::giveTo(WindowId window) {
    if (window == None) return;
    Display* display = host_.display;
    X11ErrorTrap trap(display);  // the window may have gone meanwhile
    XWindowAttributes attributes{};
    bool shown = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    trap.failed();
    if (!shown) return;
    if (host_.wmSupports(host_.atoms.netActiveWindow)) {
        // The person's own doing (their answer, their Escape), as a pager's switch is: a manager
        // that guards against programs stealing the focus lets it through.
        host_.askWindowManager(window, host_.atoms.netActiveWindow, {2, static_cast<long>(timeNow()), 0, 0, 0});
    } else {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    trap.failed();
    host_.focusDirty = true;
}

// MARK: desktop rules

void Activation::chooseSetup(const WindowOptions& options, X11WindowSetup& setup) const {
    setup.overrideRedirect = options.kind == WindowKind::popup;
    // The program's own popups (the tray's), which no window of ours holds the keyboard for: no
    // grab of XWayland's reaches the Wayland programs, so the manager gives them the keyboard,
    // and they close once it leaves the program.
    if (host_.xwayland && options.kind == WindowKind::popup && options.grabsInput && !options.transientFor) {
        setup.overrideRedirect = false;
        setup.focusedPopup = true;
    }
    // A question asked from a popup: a window manager stacks the windows it manages beneath the
    // popup, which it never sees, so the question would open out of sight under it. It stays out
    // of the manager's hands as its popup does, above it, and takes the popup's grab over.
    if (options.kind == WindowKind::dialog && options.transientFor)
        if (X11Window* parent = host_.windowFor(static_cast<::Window>(options.transientFor)); parent && parent->setup().overrideRedirect)
            setup.overrideRedirect = true;
}

bool Activation::questionFocusedOnClickByUs(const X11Window& window) {
    return window.kind() == WindowKind::dialog && host_.windowManagerName() == "Openbox";
}

bool Activation::minimalManager() { return host_.hasWindowManager() && !host_.wmSupports(host_.atoms.typeDesktop); }

bool Activation::questionsTiedToTheirWindow() { return !minimalManager(); }

bool Activation::broughtForwardByMapping(const X11Window& window) {
    return window.kind() == WindowKind::dialog && !window.setup().overrideRedirect && minimalManager();
}

// MARK: startup notification

void Activation::completeLaunch(const std::string& startupId) {
    if (startupId.empty() || host_.connectionLost) return;
    // "remove: ID=<id>", the id quoted, sent to the root window 20 bytes at a time with its
    // ending zero, the first piece under a type of its own.
    std::string message = "remove: ID=\"";
    for (char c : startupId) {
        if (c == '"' || c == '\\') message += '\\';
        message += c;
    }
    message += '"';
    message.push_back('\0');
    Display* display = host_.display;
    Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    // They come from the program's own window that no one sees.
    if (!host_.timeWindow && !host_.serverTimeNow()) return;
    for (std::size_t at = 0; at < message.size(); at += 20) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = host_.timeWindow;
        e.xclient.message_type = at == 0 ? begin : more;
        e.xclient.format = 8;
        std::memcpy(e.xclient.data.b, message.data() + at, std::min<std::size_t>(20, message.size() - at));
        XSendEvent(display, host_.root, False, PropertyChangeMask, &e);
    }
}

} // namespace orvane::platform::display
