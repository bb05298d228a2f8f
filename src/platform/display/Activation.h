#pragma once

// Internal to the X11 host: who takes the keyboard, with which time, and where it goes back.

#include "platform/display/LaunchActivation.h"
#include "platform/display/WindowOptions.h"
#include "platform/display/X11Host.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace orvane::platform::display {

class X11Window;
struct X11WindowSetup;

// The X11 host's one owner of the keyboard's comings and goings between windows: which window
// takes it and how each desktop is asked for it, the server time each request carries, and the
// window it goes back to once a question, a popup or a hidden panel is done with it.
//
// Window managers that guard against programs stealing the keyboard (mutter, KWin, xfwm4)
// refuse a request dated before the person's latest input elsewhere. So each request carries the
// time of what asked for it: the key press or click being handled, the hot key's press, the
// startup notification of the command the desktop ran; with none of these, the server's time
// now. Never the time of an older input the program happened to see last.
class Activation {
public:
    using WindowId = unsigned long;    // an X window
    using ServerTime = unsigned long;  // the X server's clock, in milliseconds

    explicit Activation(X11Host::Impl& host) : host_(host) {}

    // What asks for it.
    // An input event of the server's, dated `time`, is being handled: what its handling asks for
    // carries its time, until `inputOver()`. Work that runs after it on the same turn (a timer, a
    // message from the bus, another event's handling) was not asked for by it.
    void inputHandled(ServerTime time);
    void inputOver() { input_.reset(); }
    // Runs `action` as asked for by the input the server dated `time` (a hot key's press whose
    // work runs on a later turn).
    void askedByInput(ServerTime time, const std::function<void()>& action);
    // Runs `action` as asked for by a start of the program the desktop ran: windows it activates
    // carry the start's id and time, and the start's notification is completed.
    void askedByLaunch(const LaunchActivation& launch, const std::function<void()>& action);

    // What each request carries: its time and, for a start's window, that start's id.
    struct Stamp {
        ServerTime time = 0;
        std::string startupId;
    };
    // The time of a request that activates no window of ours (the clipboard's claim, a tray's
    // dock, an embedding, the keyboard given back): what asks now, else the server's time now.
    // It leaves the start being run to the window shown for it.
    ServerTime timeNow();

    // Taking the keyboard.
    // `window` is shown and activated: where the keyboard goes back to is noted, and what asks
    // for it (it asks once it is mapped). Call before the window counts itself activated.
    void willTake(X11Window& window);
    // Asks for the keyboard for `window` (mapped), as the desktop wants to be asked.
    void take(X11Window& window);
    // The popup that holds the grab takes back the focus a window manager gave elsewhere: nobody
    // can have moved it while the popup holds the keyboard and the pointer.
    void takeBack(X11Window& popup);
    // A press on `window` at the server's `time`: with no window manager nobody gives the focus
    // on a click, and openbox gives a question none (see `questionFocusedOnClickByUs`).
    void clicked(X11Window& window, ServerTime time);

    // Giving it back.
    // `window` is put away (hidden or closed); `heldKeyboard`: it, or a question of its own, had
    // the keyboard, which goes back to where it came from. What was noted for it is let go.
    void putAway(X11Window& window, bool heldKeyboard);
    // The last of the popups and of the questions they asked has gone: the keyboard goes back to
    // the window that had it before the first of them took it, unless someone else took it
    // meanwhile.
    void unmanagedClosed();
    bool waitsForUnmanagedToClose() const { return returnFromUnmanaged_ != 0; }
    // Gives the keyboard to `window` again as the person's own doing, if it is still on screen.
    void giveTo(WindowId window);
    // The window of the person's that holds the keyboard now, as the window manager names it
    // (its client window) or, without one or where it names none, as the server does; none when
    // no such window has it: the desktop itself, a shell's own surface holding the keyboard for
    // its menu (GNOME's stage), a window the manager keeps for itself (KWin's, while a Wayland
    // program has the keyboard), the root.
    WindowId keyboardHolder();
    // Where the keyboard is now, read afresh: the server's focus (None, PointerRoot, the root or a
    // window), and the window the window manager names active (None where it names none).
    WindowId serverFocus();
    WindowId namedActive();
    // The window manager named another window active (or none): the latest it named is kept.
    void activeWindowNamed();

    // Desktop rules.
    // How a window of `options` holds the keyboard: unmanaged (`overrideRedirect`), holding it by a
    // grab, or managed; through XWayland the program's own popups are managed and hold it by
    // their focus (`focusedPopup`).
    void chooseSetup(const WindowOptions& options, X11WindowSetup& setup) const;
    // Openbox gives a question the keyboard when asked, but not on a click (it types such a
    // window as a toolbar, which alone goes without a minimise button there): the question asks
    // itself.
    bool questionFocusedOnClickByUs(const X11Window& window);
    // Whether a question is tied to its window for the manager (WM_TRANSIENT_FOR), which keeps it
    // above that window. weston's manager places a window tied to another as it likes, away from
    // it, but opens one that names its place where it asks: there the program keeps a question
    // above its window itself.
    bool questionsTiedToTheirWindow();
    // Whether `window`, mapped, comes forward by being mapped again: a question asked forward
    // (its window was clicked, and raised over it) on weston, whose manager stacks and activates
    // only what it maps.
    bool broughtForwardByMapping(const X11Window& window);

private:
    // A window manager that keeps no desktop windows: a minimal one (weston's).
    bool minimalManager();
    // What asks now: the start being run or the input being handled, with its time; with neither,
    // no time: the request is dated by the server as it is sent. A window manager that gave the
    // keyboard to another window meanwhile (as it carries out our request to give it back, late
    // on a busy machine) dates that window's latest use by its own time then, and weighs a request
    // dated before against it. `forWindow`: a window of ours is to take the keyboard, and the
    // start being run (its id, its notification) becomes that window's.
    Stamp askedBy(bool forWindow);
    // Whether `window` is one the person works in: shown, neither unmanaged (a popup, a shell's
    // surface) nor inside an unmanaged one, and, where a window manager runs, one it manages.
    bool personsWindow(WindowId window);
    // The person's window on top of the others (not a panel docked above them), none where none
    // is shown.
    WindowId topPersonsWindow();
    // The window a manager's frame `topLevel` holds; `topLevel` itself where it holds none.
    WindowId clientWindow(WindowId topLevel);
    // Whether `window` is a shown window out of the manager's hands (a shell's surface, a menu).
    bool unmanagedSurface(WindowId window);
    // Sends the desktop the end of a start's notification (the "remove" message).
    void completeLaunch(const std::string& startupId);
    // Another popup or question of ours holds or waits for the keyboard besides `window`.
    bool unmanagedOpenBesides(const X11Window& window) const;
    ServerTime serverTime();

    X11Host::Impl& host_;
    // The input being handled, and the turn of the loop that handles it (a modal loop run inside
    // its handling begins turns of its own).
    std::optional<std::pair<ServerTime, std::uint64_t>> input_;
    // The start whose window is being shown, and whether a window took its id.
    std::optional<LaunchActivation> launch_;
    bool launchTaken_ = false;
    // What asked for windows activated before they were mapped.
    std::map<WindowId, Stamp> pending_;
    // For each window the window manager manages, the window it took the keyboard from.
    std::map<WindowId, WindowId> returnTo_;
    // The window that had the keyboard before the first popup (or question asked from one) took it.
    WindowId returnFromUnmanaged_ = 0;
    // The latest window the manager named active; none where a window it named since was missed.
    WindowId lastNamed_ = 0;
};

} // namespace orvane::platform::display
