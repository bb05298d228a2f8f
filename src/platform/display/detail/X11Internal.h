#pragma once

// Internal to the X11 host: the only header that includes Xlib. Nothing outside
// platform/display includes it.

#include "platform/display/Activation.h"
#include "platform/display/DesktopSettings.h"
#include "platform/display/PointerShape.h"
#include "platform/display/ScreenSpace.h"
#include "platform/display/X11Host.h"
#include "platform/display/detail/AlphaShape.h"
#include "platform/runloop/CoalescedTask.h"
#include "platform/runloop/RunLoop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace orvane::platform::display {

class X11Window;
class X11StatusItem;
class X11HotKey;
class X11Clipboard;
class X11NativeSurface;

struct X11Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState, utf8String, netWmName, netWmPid, netWmPing, netWmIcon;
    Atom netFrameExtents;
    Atom netWmWindowType, typeNormal, typeUtility, typeDesktop, typePopupMenu, typeTooltip, typeDropdownMenu, typeDialog, typeToolbar;
    Atom typeDock;
    Atom netWmState, stateAbove, stateBelow, stateSticky, stateSkipTaskbar, stateSkipPager, stateModal;
    Atom netWmDesktop, netCurrentDesktop, netWorkarea, netActiveWindow, netSupported, netSupportingWmCheck;
    Atom netClientList;
    Atom netWmMoveResize, motifWmHints, gtkThemeVariant, edid;
    Atom trayOpcode, trayVisual, trayColors, xembedInfo, xembed, manager, traySelection, compositorSelection;
    Atom xsettingsSelection, xsettingsSettings;
};

// Reads a property of 32-bit items (longs in Xlib's representation); empty when absent.
std::vector<long> readLongs(Display* d, ::Window w, Atom property, Atom type, long maxItems = 1024);

// Collects X errors while it lives instead of letting Xlib end the process.
int x11ErrorHandler(Display* display, XErrorEvent* event);

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    // Waits for the server, then tells whether any request since the trap began failed.
    bool failed();
    int errorCode() const { return code_; }

private:
    Display* display_;
    int code_ = 0;
    X11ErrorTrap* outer_;
    friend int x11ErrorHandler(Display*, XErrorEvent*);
};

// How a native window is made (chosen by the host from the options).
struct X11WindowSetup {
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    bool argb = false;
    bool shapeFromAlpha = false;   // no compositor: cut the window to its opaque pixels
    bool overrideRedirect = false;
    bool trayIcon = false;
    // A popup the window manager manages and focuses, as any window: through XWayland, where no
    // grab reaches the Wayland programs. It closes once the focus leaves the program.
    bool focusedPopup = false;
};

// What a window manager's frame adds around a window, in pixels.
struct FrameExtents {
    double left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

struct X11Host::Impl {
    X11Host* host = nullptr;
    RunLoop& loop;
    bool connectionLost = false;
    Display* display = nullptr;
    int screenNumber = 0;
    ::Window root = 0;
    X11Atoms atoms{};
    FdWatch watch;
    bool drainPosted = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    bool hasShm = false, hasShape = false, hasRandr = false, hasXI2 = false, hasXFixes = false;
    // The server is XWayland: its grabs hold only the X programs, none of the Wayland ones.
    bool xwayland = false;
    int shmCompletionType = -1, randrEventBase = 0, xiOpcode = 0, xfixesEventBase = 0;
    // A compositing manager holds the _NET_WM_CM_Sn selection (followed through XFixes).
    bool compositing = false;
    Visual* argbVisual = nullptr;
    Colormap argbColormap = 0;

    std::vector<Screen> screens;
    ScreenSpace space;

    std::map<::Window, std::weak_ptr<X11Window>> windows;
    std::vector<::Window> creationOrder;
    std::vector<X11Window*> popups;  // open input-grabbing popups, bottom first
    ::Window grabbedBy = 0;
    // The keyboard stays grabbed at the root after a popup's grab ended while a hot key's key was
    // down, until that key is let go: its release would otherwise go to whichever window has the
    // keyboard next, another program's as well, and the hot key would go on waiting for it.
    bool keyboardHeldForHotKey = false;
    void letKeyboardGoAfterHotKey();
    int grabAttempts = 0;
    Timer grabRetry;
    static constexpr int fastGrabAttempts = 20;
    static constexpr double grabRetryDelay = 0.05;
    static constexpr double slowGrabRetryDelay = 0.25;

    std::map<std::uint64_t, std::function<void(Point)>> trackers;
    std::uint64_t nextTracker = 1;
    bool pointerMoved = false;
    // The latest presses and releases of the first three buttons, anywhere, on the server's clock
    // (XInput2 raw events, and the presses on the program's windows and grabs).
    struct ButtonHistory {
        std::vector<Time> pressed, released;
    };
    std::array<ButtonHistory, 3> buttonHistory;
    void noteButton(unsigned button, bool press, Time time);
    // The press of the last click of `button` whose release came before `reportedAt` (the run
    // loop's monotonic seconds), once every event the server sent before now has come in; none
    // where the server tells no such click.
    std::optional<Time> pressOfClickBefore(PointerButton button, double reportedAt);
    // The server's time now, by a round trip; none once the connection is lost.
    std::optional<Time> serverTimeNow();
    // A window of the program's own that no one sees, whose property changes date that round trip.
    ::Window timeWindow = 0;
    // Root coordinates of the pointer as last learnt (a query, or motion over our windows).
    Point lastKnownPointer;

    std::set<X11HotKey*> hotKeys;
    std::set<X11StatusItem*> statusItems;
    // The XEmbed tray's manager whose colours the StatusNotifierItem icon follows too (a panel
    // that takes both kinds of icon names its colours only there), and news of them.
    ::Window panelColoursManager = None;
    Signal<> panelColoursChanged;
    std::unique_ptr<X11Clipboard> clipboard;
    std::set<X11NativeSurface*> nativeSurfaces;
    // Where status items look for a StatusNotifierWatcher (empty: the session bus).
    std::string sessionBusAddress;
    // The program's icon as _NET_WM_ICON holds it (width, height, then ARGB pixels, for each size),
    // read from the resource folder once; empty where the icons are missing.
    std::optional<std::vector<unsigned long>> windowIcon;
    const std::vector<unsigned long>& programIcon();

    // The frame the window manager last put around one of our windows (left, right, top,
    // bottom, in pixels): what a window not yet framed can count on.
    std::optional<FrameExtents> lastFrameExtents;
    ::Window focusWindow = 0;
    // Who takes the keyboard, with which time, and where it goes back.
    Activation activation{*this};
    // The keyboard went to another program: a popup that holds the grab takes it back; a popup
    // the window manager manages (there is no grab to hold) closes.
    void focusLeftPopups(X11Window* focused);
    bool active = false;
    bool focusDirty = false;
    // One of our managed windows received the focus since the focus was last read: read later,
    // the focus may have gone on meanwhile (a click elsewhere handled on the same turn), and the
    // program was active all the same.
    bool focusArrivedMeanwhile = false;
    std::optional<int> desktop;
    // The desktop on which the program last held the focus.
    std::optional<int> desktopWhenActive;
    // Other programs' desktop windows, as the window manager's client list last showed them.
    std::vector<DesktopWindow> desktopWindows;
    // The window manager put a frame (a border, a title bar) around one of the program's desktop
    // windows.
    bool framesDesktopWindows = false;
    void desktopWindowFramed();
    std::set<unsigned> keysDown;
    // Keys pressed while a popup held the keyboard: their releases belong to the popup too.
    std::set<unsigned> keysTakenByPopup;

    unsigned altMask = Mod1Mask, superMask = Mod4Mask, numLockMask = Mod2Mask;

    Impl(RunLoop& l) : loop(l) {}
    ~Impl();

    // MARK: connection
    void processEvents();
    void handle(XEvent& event);
    // Call after issuing requests: flushes, and makes sure events Xlib already read are handled.
    void afterRequests();
    // The same after a request that waited for its reply, which sent everything before it: only
    // the events read meanwhile are seen to (a flush would try to read once more for nothing).
    void afterRoundTrip();
    // A 32-bit client message of `type` about `window`, sent to the client that made it.
    void sendClientMessage(::Window window, Atom type, std::array<long, 5> data);
    // A request about `window` to the window manager, sent to the root as the window manager
    // specification has it (state, desktop, activation, frame extents, a move).
    void askWindowManager(::Window window, Atom type, std::array<long, 5> data);
    bool hasWindowManager() const;
    bool wmSupports(Atom atom) const;
    // The running window manager's name as it gives it ("Openbox"); empty without one.
    std::string windowManagerName() const;
    bool compositorRunning() const;
    // Whether transparent windows blend now (else they are cut to shape).
    bool compositorActive() const { return hasXFixes ? compositing : compositorRunning(); }
    // The compositor came or went: every transparent window changes path.
    void compositorChanged();

    // MARK: screens
    // Reads the monitors again; true when they changed.
    bool refreshScreens(bool notify);
    void readDesktop(bool notify);
    // Other programs' viewable windows of a type (desktop windows, docks): the window manager's
    // clients, or the root's children on a bare server.
    std::vector<DesktopWindow> scanWindowsOfType(Atom type) const;
    void readDesktopWindows(bool notify);

    // MARK: desktop settings (X11DesktopSettings.cpp)
    // The XSETTINGS manager's window, followed for its changes; none while no manager runs.
    ::Window xsettingsOwner = 0;
    // While a read is due, the manager's changes are not listened to: another program may change
    // its settings a thousand times a second, and the read takes the latest of them anyway.
    bool xsettingsQuiet = false;
    DesktopSettings desktopSettings;
    // GDK_SCALE as the program was started with: it overrides what the desktop says.
    std::string gdkScale;
    // Device pixels per point for every window (X11 has one scale for all monitors).
    int scale = 1;
    // Reads the settings again, and follows a new scale. Called with `notify` from events.
    void readDesktopSettings(bool notify);
    // Events about the settings: the manager's window, the root's resources, a new manager. They
    // ask for one read on a later turn, however many come: another program may change its
    // settings a thousand times a second.
    bool desktopSettingsEvent(const XEvent& event);
    std::unique_ptr<CoalescedTask> desktopSettingsRead;
    // Reads them for the first time and follows them from then on.
    void followDesktopSettings();

    // MARK: pointer shapes (X11PointerShapes.cpp)
    // The theme the windows' pointer shapes come from; none until first read.
    std::optional<PointerTheme> pointerTheme;
    // The cursor library's own size, from before the program set one.
    int defaultCursorSize = 0;
    // Loaded cursors by name, theme and size: a theme chosen again finds its own. Freed on close.
    std::map<std::tuple<std::string, std::string, int>, Cursor> cursors;
    // The cursor of a shape in the current theme: the theme's image by one of the names themes
    // carry, else the classic shape of the X cursor font.
    Cursor cursorFor(PointerShape shape);
    // Reads the theme from the desktop's settings; a new one changes the shape every window shows.
    void followPointerTheme();
    void freeCursors();

    // MARK: focus and popups
    void updateFocus();
    // No window holds the focus because the desktop changed since the program last held it.
    bool desktopSwitchedAway();
    void pushPopup(X11Window* popup);
    void removePopup(X11Window* popup);
    void regrab();
    // The popup that holds the keyboard: the top one on screen.
    X11Window* topPopup() const;
    // Keys go to the open popup whichever of our windows has the focus: they are its to use.
    bool routeKeyToPopup(XEvent& event);
    // A press at `rootPoint`, at the server's `time`.
    void dismissPopupsFor(Point rootPoint, Time time, X11Window* target);
    X11Window* windowFor(::Window id) const;

    // MARK: pointer
    // Button presses and releases always; motion while something tracks the pointer.
    void updateRawSelection();
    void noteRawButton(XGenericEventCookie& cookie);
    void reportPointer();

    // MARK: stacking
    // Status-level windows stay above the program's floating panels: raised again after one shows.
    void raiseStatusWindows(const X11Window* except);

    // MARK: keys
    void readModifierMapping();
    unsigned xModifiers(Modifiers modifiers) const;
    Modifiers modifiersFromState(unsigned state) const;

    // MARK: windows
    X11WindowSetup setupFor(const WindowOptions& options) const;
    std::shared_ptr<X11Window> makeWindow(const WindowOptions& options, const X11WindowSetup& setup, Rect frame);
    void forget(X11Window* window);

    Rect rootRect(const Rect& screenRect) const { return space.rectToRoot(screenRect); }
};

class X11Window final : public Window {
public:
    X11Window(X11Host::Impl& host, const WindowOptions& options, const X11WindowSetup& setup, Rect rootFrame);
    ~X11Window() override;

    std::uint64_t nativeID() const override { return xid_; }
    ::Window xid() const { return xid_; }
    void show() override;
    void showAndActivate() override;
    void hide() override;
    bool isVisible() const override { return wantsVisible_; }
    Rect frame() const override;
    void setFrame(const Rect& frame) override;
    double backingScale() const override { return host_ ? host_->space.scale() : 1; }
    void setTitle(const std::string& title) override;
    void setMinSize(std::optional<Size> size) override;
    void setMaxSize(std::optional<Size> size) override;
    void setLevel(WindowLevel level) override;
    void setIgnoresInput(bool ignores) override;
    void setAppearance(Appearance appearance) override;
    void setSkipsTaskbar(bool skips) override;
    bool isKey() const override { return key_; }
    bool isOccluded() const override { return !mapped_ || fullyObscured_; }
    void beginMoveDrag(PointerButton button, Point screenLocation) override;
    Clipboard* clipboard() const override;
    bool writePNG(const std::filesystem::path& path) const override;
    std::shared_ptr<NativeSurface> createNativeSurface() override;

    // From the host.
    void handleEvent(XEvent& event);
    void setKey(bool key);
    void dismiss(DismissReason reason, std::optional<OutsidePress> press = std::nullopt) { dismissPopup(reason, std::move(press)); }
    // Popups, and the questions asked from them, which take the pointer and keyboard over from them.
    bool grabsInput() const {
        return (kind() == WindowKind::popup && options_.grabsInput) || (kind() == WindowKind::dialog && setup_.overrideRedirect);
    }
    bool isMapped() const { return mapped_; }
    // Had the keyboard focus since it was last shown, or activated without it.
    bool hadFocus() const { return hadFocus_; }
    // The server gave it the focus, which may have gone on before the host reads where it is:
    // true when that happened after it was last shown or activated (the server's count of our
    // requests tells), not for a focus event of an earlier showing still waiting to be read.
    bool focusArrived(unsigned long serial);
    // Its request for the keyboard goes out next: a focus that arrives from now on answers it.
    void asksForKeyboard();
    // Its request for the keyboard goes out now.
    void askForKeyboard() { requestFocus(); }
    // A question Openbox gives no keyboard on a click: it asks for it itself.
    bool focusedOnClickByUs() const { return focusedOnClickByUs_; }
    // Shown and activated: an unmanaged window keeps the focus while it holds the keyboard.
    bool wantsFocus() const { return activated_; }
    // Transparent windows: cut to the opaque pixels (no compositor) or blended (compositor).
    void setShapedByAlpha(bool shaped);
    // Shows its pointer shape from the host's current theme.
    void defineCursor();
    // The desktop's scale changed: the window keeps `frame`, its frame in points before the
    // change, and is drawn again at the new scale.
    void scaleChanged(const Rect& frame);
    Rect rootFrame() const { return rootFrame_; }
    // The frame the window manager put the window in (the root when none).
    ::Window parent() const { return parent_; }
    // That frame moved: the window moved with it, though a manager may not say so (weston's).
    void frameMoved();
    const X11WindowSetup& setup() const { return setup_; }
    void deliverPointerEvent(const PointerEvent& e) { deliverPointer(e); }
    // Invoked for the tray icon when it is docked or leaves its tray, and when its tray maps it.
    std::function<void(::Window parent)> onReparent;
    std::function<void()> onMap;

protected:
    void render(const std::vector<Rect>& damage) override;
    bool isReadyToRender() const override { return putsInFlight_ == 0; }
    bool drawsWhileHidden() const override { return setup_.trayIcon; }
    void pointerShapeChanged() override { defineCursor(); }
    void destroyNative() override;
    std::vector<Screen> hostScreens() const override;

private:
    void applyProperties();
    // The window manager's states (level, desktops, taskbar) and desktop as the options ask.
    std::vector<Atom> wantedStates();
    void applyManagerState();
    void confirmManagerState();
    // Mapped: the server shows the window where the program asked, or is asked again.
    void confirmGeometry();
    void applySizeHints();
    // With `alsoAllowed`, a window of fixed size may also take that size (while it moves to `root`).
    void applySizeHints(const Rect& root, std::optional<Size> alsoAllowed = std::nullopt);
    void applyInputShape();
    void applyShapeFromAlpha(const std::vector<Rect>& areas);
    // Reads the ARGB pixels within `drawn` (all of them while the server's shape is not known)
    // and sends the shape when it changed.
    void sendShapeIfChanged(const std::uint32_t* pixels, int stride, const std::vector<detail::AlphaShape::Box>& drawn);
    bool exposedAreaIsShown(const XExposeEvent& expose) const;
    void setNetState(Atom state, bool on);
    void requestFocus();
    // Takes it off screen and puts it back where it stands, above the others: how a manager that
    // stacks only what it maps (weston's) is asked to bring it forward.
    void mapAgain();
    void updateRootFrame(Rect rootFrame);
    // Asks for a root frame, pinning a window of fixed size to it.
    void moveResize(const Rect& rootFrame);
    // Windows the manager frames stay inside their monitor's work area, frame and all.
    bool keepsInWorkArea() const;
    std::optional<Rect> workAreaFor(const Rect& rootFrame) const;
    std::optional<Size> roomInWorkArea() const;
    Rect fittedToWorkArea(Rect rootFrame) const;
    void frameExtentsChanged();
    // Maps the window (shown, or shown again after a hide); `offScreen` as for requestGeometry.
    void mapNow(bool offScreen);
    // Takes it off screen and out of the window manager's hands.
    void withdraw();
    // The server said the map or withdraw on its way is done (`waitedOut`: the map was waited for
    // long enough): a show or hide asked for meanwhile goes out now.
    void mappingSettled(bool waitedOut = false);
    void requestGeometry(const Rect& rootFrame);
    // `offScreen`: the window is not mapped, nor asked to be.
    void requestGeometry(const Rect& rootFrame, bool offScreen);
    void configured(Rect rootFrame);
    void freeBuffer();
    bool ensureBuffer(int width, int height);
    // A desktop window that drew nothing for a while lets its image go (the server keeps what it
    // shows); the next drawing makes a new one.
    void scheduleImageRelease();
    void putImage(const Rect& area);
    void handleButton(XButtonEvent& e, bool press);
    void handleMotion(XMotionEvent& e);
    void handleKey(XKeyEvent& e, bool press);
    PointerEvent pointerEventAt(int x, int y, int xRoot, int yRoot, unsigned state, Time time) const;

    X11Host::Impl* host_;
    Display* display_;
    X11WindowSetup setup_;
    ::Window xid_ = 0;
    ::Window parent_ = 0;
    GC gc_ = nullptr;
    Rect rootFrame_;
    // The frame the window manager put around this window, once it says.
    std::optional<FrameExtents> frameExtents_;
    // The manager was asked for the frame it will give the window, and the window waits for the
    // answer before it is first mapped (or for a while, from a manager that does not answer).
    bool awaitsFrameExtents_ = false;
    std::optional<bool> mapWhenFramed_;
    Timer frameExtentsWait_;
    bool wantsVisible_ = false;
    bool mapped_ = false;
    // One map or withdraw at a time is on its way to the server and the window manager, so that
    // the last one asked for is the one the screen shows: what is asked meanwhile waits for it.
    enum class Mapping { none, map, withdraw };
    Mapping mappingInFlight_ = Mapping::none;
    bool mappingDeferred_ = false;
    Timer mapWait_;
    bool fullyObscured_ = false;
    bool key_ = false;
    bool hadFocus_ = false;
    // The first request of its latest showing, or its request for the keyboard once activated:
    // focus events the server sent before handling it belong to an earlier one.
    unsigned long focusSinceSerial_ = 0;
    bool activated_ = false;
    bool focusOnMap_ = false;
    // Typed as a toolbar for its window manager, which gives such a window the keyboard when asked
    // but not when it is clicked.
    bool focusedOnClickByUs_ = false;
    bool netStateAbove_ = false, netStateBelow_ = false;
    // The request that last asked for a geometry: configure events the server sent before it
    // describe a frame the window is leaving.
    unsigned long configureSerial_ = 0;
    // The frame last asked for until the window reaches it, and meanwhile the latest frame the
    // server reported (applied if the window manager settles it elsewhere).
    std::optional<Rect> requestedFrame_;
    std::optional<Rect> heldFrame_;
    Timer requestTimeout_;

    // The image the window shows: shared memory when the server offers it.
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool usesShm_ = false;
    int putsInFlight_ = 0;
    std::vector<Rect> deferredDamage_;
    // Exposed while the server still read the image: shown again from it once it is done.
    std::vector<Rect> deferredExposes_;
    // The last pass's puts: an area exposed before the server took the first of them (the shape
    // changing just before) is already shown again by them.
    unsigned long lastPutSerial_ = 0;
    std::vector<Rect> lastPutAreas_;
    // Windows cut to their opaque pixels: the shape the server was last sent.
    detail::AlphaShape alphaShape_;
    Timer imageRelease_;
    // The size of the image let go at rest: a new one of that size draws and sends only what
    // changed, since the server still shows the rest.
    std::optional<std::pair<int, int>> releasedImageSize_;
    // The image was taken back from rest and holds only what was drawn since: an exposed area
    // is drawn again rather than put from it.
    bool partialImage_ = false;
    // The whole window was drawn since the image was last let go.
    bool drewWholeSinceRelease_ = false;

    // Mapped through XWayland: the first motion it hears of is the compositor placing the pointer.
    bool pointerPlacedAfterMap_ = false;
    // Click counting.
    Time lastPressTime_ = 0;
    unsigned lastPressButton_ = 0;
    Point lastPressPoint_;
    int clickCount_ = 0;
    unsigned buttonsDown_ = 0;
};

// The CLIPBOARD selection (X11Clipboard.cpp), through a window of its own that never shows.
// Owning it, the host answers TARGETS, TIMESTAMP, UTF8_STRING and TEXT; reading another
// client's asks for UTF8_STRING and waits for the owner's answer on the run loop.
class X11Clipboard final : public Clipboard {
public:
    explicit X11Clipboard(X11Host::Impl& host);
    ~X11Clipboard() override;
    bool setText(std::string text) override;
    void requestText(std::function<void(std::optional<std::string>)> done) override;
    // Selection events for its window; false for every other event.
    bool handle(XEvent& event);

    // How long another program may take to answer before the paste gives up (seconds).
    static constexpr double answerTimeout = 2;

private:
    void answerRequest(const XSelectionRequestEvent& request);
    void askOwner();
    void finish(std::optional<std::string> text);

    X11Host::Impl& host_;
    ::Window window_ = 0;
    Atom clipboard_, targets_, timestamp_, text_, property_, incr_;
    std::optional<std::string> owned_;
    Time ownedSince_ = CurrentTime;
    std::vector<std::function<void(std::optional<std::string>)>> waiting_;
    bool asking_ = false;
    Timer timeout_;
};

// Hot keys (X11HotKey.cpp): a key event on the root window, where passive grabs report, or one
// an open popup's grab took from them. Whether the key was one of the hot keys (pressed, or let
// go after its press).
bool x11HandleHotKeyEvent(X11Host::Impl& host, XKeyEvent& event, bool press);
// Whether a hot key's key is down: pressed, its release not yet seen.
bool x11HotKeyDown(const X11Host::Impl& host);
// The tray (X11StatusItem.cpp).
void x11TrayManagerAppeared(X11Host::Impl& host, const XClientMessageEvent& event);
bool x11TrayEvent(X11Host::Impl& host, XEvent& event);
// The desktop's theme changed: icons of trays that name no colours follow it.
void x11TrayDesktopSettingsChanged(X11Host::Impl& host);
// The foreground the running XEmbed tray names for its icons, where it names one; its manager is
// followed from then on.
std::optional<Color> x11PanelForeground(X11Host::Impl& host);
// The tray manager an XEmbed icon is docked with (None while it is in none).
::Window x11TrayManagerOf(const X11StatusItem& item);

// Surfaces for other programs' windows (X11NativeSurface.cpp): their events, the window that is
// about to be destroyed (its surfaces move out first, so what they show lives on), and the end
// of the connection.
bool x11NativeSurfaceEvent(X11Host::Impl& host, XEvent& event);
void x11NativeSurfacesLeave(X11Host::Impl& host, ::Window window);
void x11NativeSurfacesHostGone(X11Host::Impl& host);
// The scale changed: every surface is placed again in device pixels.
void x11NativeSurfacesRescaled(X11Host::Impl& host);

// The keysym-based text and modifiers of an X key event.
KeyEvent translateKey(const XKeyEvent& event, Modifiers modifiers, bool isRepeat, bool press);
PointerButton buttonFromX(unsigned button);

} // namespace orvane::platform::display
