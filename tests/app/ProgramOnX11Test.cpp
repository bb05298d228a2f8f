// The built program as a person starts it: on a private X server split into two monitors, with a
// private session bus on which a stand-in panel watches for tray items, and a home of its own.
// Everything the test sees it reads from the X server and the bus, as another program would.

#include "AtspiClient.h"
#include "ServerKeyboard.h"
#include "platform/display/NotifierWatcher.h"
#include "platform/display/X11Fixture.h"
#include "platform/display/XSettingsManager.h"
#include "platform/system/FakeBus.h"

#include "model/settings/OrvaneAppearanceTheme.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "support/AccessibilityBus.h"
#include "support/ChildProcess.h"
#include "support/OrcaScreenReader.h"
#include "support/OwnXServer.h"
#include "support/GnomePortal.h"
#include "support/PrivateBus.h"
#include "support/ProgramHome.h"
#include "support/ProgramWindows.h"
#include "support/ScopedMount.h"
#include "support/SocketFlood.h"
#include "support/TempDirectory.h"
#include "support/TestPaths.h"
#include "ui/design/DashboardSection.h"
#include "ui/design/DashboardSettingsSection.h"

#include <X11/extensions/Xrandr.h>
#include <atspi/atspi.h>
#include <gio/gio.h>

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

namespace program_on_x11_test {

using namespace orvane;
using namespace orvane::testing;

namespace {

namespace fs = std::filesystem;

// Generous: the program starts in a sanitizer build on a shared machine. Nothing waits this long
// when all is well; each wait ends as soon as what it waits for is there.
constexpr auto startLimit = std::chrono::seconds(60);

struct ProgramOnX11 : X11Fixture {
    ProgramHome home;
    pid_t pid = -1;
    std::optional<int> exitStatus;
    std::vector<Atom> madeMonitors;

    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(fs::exists(programPath())) << programPath();
    }
    void TearDown() override {
        if (pid > 0 && !exitStatus) stopProcess(pid, SIGKILL);
        if (peer) {
            for (Atom name : madeMonitors) XRRDeleteMonitor(peer, DefaultRootWindow(peer), name);
            XSync(peer, False);
        }
        X11Fixture::TearDown();
    }

    // The server's one output becomes the left monitor and a second, output-less monitor lies
    // beside it: two monitors, as two screens side by side.
    void splitIntoTwoMonitors() {
        addMonitor("ORVANE-END-LEFT", {0, 0, 640, 800}, true);
        addMonitor("ORVANE-END-RIGHT", {640, 0, 640, 800}, false);
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(peer, DefaultRootWindow(peer), True, &count);
        if (monitors) XRRFreeMonitors(monitors);
        ASSERT_EQ(count, 2);
    }
    // A monitor over `area` of the screen: the primary one, showing the server's one output, or
    // one without an output beside it.
    void addMonitor(const char* name, XRectangle area, bool primary) {
        ::Window root = DefaultRootWindow(peer);
        int major = 1, minor = 5;
        XRRQueryVersion(peer, &major, &minor);
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(peer, root);
        ASSERT_TRUE(resources && resources->noutput > 0);
        RROutput output = resources->outputs[0];
        XRRFreeScreenResources(resources);
        XRRMonitorInfo* m = XRRAllocateMonitor(peer, primary ? 1 : 0);
        m->name = atom(name);
        m->primary = primary ? True : False;
        m->x = area.x;
        m->y = area.y;
        m->width = area.width;
        m->height = area.height;
        m->mwidth = area.width / 4;
        m->mheight = area.height / 4;
        if (primary) m->outputs[0] = output;
        XRRSetMonitor(peer, root, m);
        madeMonitors.push_back(m->name);
        XFree(m);
    }

    void start(const std::string& display, const std::string& bus) {
        pid = spawnWith({programPath().string()}, home.environment(display, bus), home.log);
        ASSERT_GT(pid, 0);
    }
    bool exited() {
        if (exitStatus) return true;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) exitStatus = status;
        return exitStatus.has_value();
    }
    // Waits until `done` holds, the program ends or the limit passes; whether `done` was seen to
    // hold. What it reads may change again at once (a window the program maps and unmaps): a second
    // look after the wait would answer for another moment.
    template <class F> bool waitFor(F done, std::chrono::seconds limit = startLimit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (done()) return true;
            if (exited() || std::chrono::steady_clock::now() >= deadline) return false;
            pollfd p{ConnectionNumber(peer), POLLIN, 0};
            poll(&p, 1, 100);  // the program's windows change the server; a tray item does not
            drainPeer();
        }
    }
    // How a later start of the program ended, waited for as long as a start; none (and the start
    // ended by force) when it still runs: a second copy.
    std::optional<int> endOf(pid_t later) {
        std::optional<int> ended;
        if (!waitForEnd(later, ended, startLimit)) stopProcess(later, SIGKILL);
        return ended;
    }
    bool waitForExit(std::chrono::seconds limit = std::chrono::seconds(30)) { return exited() || waitForEnd(pid, exitStatus, limit); }
    // Sleeps until the child `child` ends, and collects it into `ended`, or the limit passes.
    static bool waitForEnd(pid_t child, std::optional<int>& ended, std::chrono::seconds limit) {
        if (child <= 0) return false;
        const int exits = int(::syscall(SYS_pidfd_open, child, 0));
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                ended = status;
                break;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            // Without a descriptor for the child's end, looked at again now and then.
            pollfd p{exits, POLLIN, 0};
            ::poll(&p, 1, exits >= 0 ? int(left) : 50);
        }
        if (exits >= 0) ::close(exits);
        return ended.has_value();
    }
    // What the program wrote, and how it ended if it has.
    std::string programLog() {
        std::string end;
        if (exitStatus && WIFSIGNALED(*exitStatus)) end = "the program was ended by signal " + std::to_string(WTERMSIG(*exitStatus)) + "\n";
        else if (exitStatus) end = "the program exited with " + std::to_string(WEXITSTATUS(*exitStatus)) + "\n";
        return end + "the program said:\n" + contentsOf(home.log);
    }

    // The program's windows anywhere in the tree (a window manager frames them).
    std::vector<::Window> programWindows() { return orvane::testing::programWindows(peer, pid); }
    std::string titleOf(::Window w) { return windowTitle(peer, w); }
    std::vector<XRectangle> desktopWindowsShown() {
        std::vector<XRectangle> frames;
        for (::Window w : programWindows())
            if (has(atomsOf(w, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DESKTOP") && attributes(w).map_state == IsViewable)
                frames.push_back(rootGeometry(w));
        return frames;
    }
    // The window that has the keyboard.
    ::Window focusedWindow() {
        ::Window focus = None;
        int revert = 0;
        XGetInputFocus(peer, &focus, &revert);
        return focus;
    }
    // Starts the program with the appearance set to match the system, and waits for its first-run
    // window; None when it did not come.
    ::Window startMatchingTheSystem(const std::string& bus) {
        {
            platform::UserDefaults defaults(home.config / "Kestrune" / "defaults.json");
            defaults.set(orvaneAppearanceThemeKey, std::string("system"));
        }
        start(Xvfb::displayName(), bus);
        if (!waitFor([&] { return windowShown("Welcome to ORVANE"); })) return None;
        for (::Window w : programWindows())
            if (titleOf(w) == "Welcome to ORVANE") return w;
        return None;
    }
    // A point of the window's own background, clear of its text and pictures.
    unsigned long background(::Window w) { return pixelAt(w, attributes(w).width - 20, attributes(w).height / 2); }
    bool lightShown(::Window w) {
        unsigned long p = background(w);
        return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 3 * 128;
    }
    // A click on the tray icon, as the panel reports it, and the popover it opens.
    void openThePopover(NotifierWatcher& panel) {
        ASSERT_TRUE(waitFor([&] { return !panel.registered().empty(); })) << "no tray item registered\n" << programLog();
        std::string error;
        GVariant* reply = panel.call(panel.registered().front(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                                     g_variant_new("(ii)", 1200, 10), &error);
        ASSERT_TRUE(reply) << error;
        g_variant_unref(reply);
        ASSERT_TRUE(waitFor([&] { return windowShown("ORVANE"); })) << "no popover\n" << programLog();
    }
    // The window titled so that a window manager frames (none: not shown).
    ::Window managedWindow(const std::string& title) {
        for (::Window w : programWindows())
            if (titleOf(w) == title && attributes(w).map_state == IsViewable && !attributes(w).override_redirect) return w;
        return None;
    }
    bool windowShown(const std::string& title) {
        for (::Window w : programWindows())
            if (titleOf(w) == title && attributes(w).map_state == IsViewable) return true;
        return false;
    }
    // A message of the window manager's to the window `w` (WM_PROTOCOLS): `protocol`, with `time`.
    void sendProtocol(::Window w, const char* protocol, long time) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = atom("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(atom(protocol));
        e.xclient.data.l[1] = time;
        e.xclient.data.l[2] = long(w);
        XSendEvent(peer, w, False, NoEventMask, &e);
        XSync(peer, False);
    }
    // Starts the program past its first run, and shows Quick Focus by the hot key once it holds
    // it (it listens on its socket from then on); Quick Focus's window, None when it did not come.
    ::Window startShowingQuickFocus(const PrivateBus& bus) {
        home.completeFirstRun();
        start(Xvfb::displayName(), bus.address());
        const fs::path socket = home.data / "Kestrune" / "Instance" / "Kestrune.lock.socket";
        if (!waitFor([&] { return fs::exists(socket); })) return None;
        pressQuickFocusHotKey();
        if (!waitFor([&] { return windowShown("Quick Focus"); })) return None;
        for (::Window w : programWindows())
            if (titleOf(w) == "Quick Focus") return w;
        return None;
    }
    // The program has done what everything sent to it so far asked (the hot key's presses too): a
    // ping of the window manager's kind to its window `w` answered, then a second one, sent once
    // the first came back (what the turn that read the first left for later has run by then).
    long pingsSent = 0, pingsAnswered = 0;
    bool caughtUp(::Window w) {
        if (!onPeerEvent) {
            ::Window root = DefaultRootWindow(peer);
            XSelectInput(peer, root, attributes(root).your_event_mask | SubstructureNotifyMask);
            onPeerEvent = [this](XEvent& e) {
                if (e.type == ClientMessage && e.xclient.message_type == atom("WM_PROTOCOLS") &&
                    Atom(e.xclient.data.l[0]) == atom("_NET_WM_PING"))
                    pingsAnswered = std::max(pingsAnswered, long(e.xclient.data.l[1]));
            };
        }
        for (int ping = 0; ping < 2; ++ping) {
            const long stamp = ++pingsSent;
            sendProtocol(w, "_NET_WM_PING", stamp);
            if (!waitFor([&] { return pingsAnswered >= stamp; })) return false;
        }
        return true;
    }
};

} // namespace

TEST_F(ProgramOnX11, StartsAsATrayProgramOverBothMonitorsAndQuitsOnSigterm) {
    splitIntoTwoMonitors();
    NotifierWatcher panel;
    if (panel.address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
    home.showForestOnAllDisplays();
    start(Xvfb::displayName(), panel.address());

    ASSERT_TRUE(waitFor([&] { return desktopWindowsShown().size() == 2; })) << programLog();
    auto frames = desktopWindowsShown();
    std::sort(frames.begin(), frames.end(), [](const XRectangle& a, const XRectangle& b) { return a.x < b.x; });
    EXPECT_EQ(frames[0].x, 0);
    EXPECT_EQ(frames[1].x, 640);
    EXPECT_EQ(frames[1].width, 640);
    EXPECT_EQ(frames[1].height, 800);

    ASSERT_TRUE(waitFor([&] { return !panel.registered().empty(); })) << "no tray item registered\n" << programLog();
    ASSERT_TRUE(waitFor([&] { return windowShown("Welcome to ORVANE"); })) << "no first-run window\n" << programLog();
    EXPECT_FALSE(windowShown("Quick Focus"));

    pressQuickFocusHotKey();
    EXPECT_TRUE(waitFor([&] { return windowShown("Quick Focus"); })) << "Alt+Super+F showed no Quick Focus panel\n" << programLog();
    // Shown for the first time, the panel has the keyboard: Escape hides it.
    EXPECT_TRUE(waitFor([&] { return titleOf(focusedWindow()) == "Quick Focus"; }, std::chrono::seconds(10)))
        << "the focus is on \"" << titleOf(focusedWindow()) << "\"\n" << programLog();
    key(XK_Escape, true);
    key(XK_Escape, false);
    EXPECT_TRUE(waitFor([&] { return !windowShown("Quick Focus"); }, std::chrono::seconds(10)))
        << "Escape left Quick Focus open\n" << programLog();

    ASSERT_FALSE(exited()) << programLog();
    kill(pid, SIGTERM);
    ASSERT_TRUE(waitForExit()) << "still running after SIGTERM\n" << programLog();
    ASSERT_TRUE(WIFEXITED(*exitStatus)) << programLog();
    EXPECT_EQ(WEXITSTATUS(*exitStatus), 0) << programLog();
}

// The tray's popover, opened by a click on the tray icon, holds the keyboard focus (not the window
// behind it, nor none: assistive technology reads the window with the focus), and Alt+Super+F
// closes it and shows Quick Focus, its keys let go only once the panel is there; each press after
// hides or shows Quick Focus again.
TEST_F(ProgramOnX11, ThePopoverHasTheKeyboardAndTheHotKeyShowsQuickFocusFromIt) {
    NotifierWatcher panel;
    if (panel.address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
    home.completeFirstRun();
    start(Xvfb::displayName(), panel.address());
    // As a person has it: another program's window has the keyboard as the popover opens.
    focusAnotherProgram();
    openThePopover(panel);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(waitFor([&] { return titleOf(focusedWindow()) == "ORVANE"; }, std::chrono::seconds(10)))
        << "the focus is on \"" << titleOf(focusedWindow()) << "\"\n" << programLog();
    EXPECT_TRUE(attributes(focusedWindow()).override_redirect) << "the focus is not on the popover";

    for (KeySym k : {XK_Alt_L, XK_Super_L, XK_f}) key(k, true);
    EXPECT_TRUE(waitFor([&] { return windowShown("Quick Focus") && !windowShown("ORVANE") && titleOf(focusedWindow()) == "Quick Focus"; }))
        << "Alt+Super+F with the popover open: Quick Focus " << (windowShown("Quick Focus") ? "shown" : "not shown") << ", the popover "
        << (windowShown("ORVANE") ? "open" : "closed") << "\n" << programLog();
    for (KeySym k : {XK_f, XK_Super_L, XK_Alt_L}) key(k, false);
    for (int press = 2; press <= 5; ++press) {
        bool shows = press % 2 == 1;
        pressQuickFocusHotKey();
        ASSERT_TRUE(waitFor([&] { return windowShown("Quick Focus") == shows; }, std::chrono::seconds(10)))
            << "press " << press << " of Alt+Super+F left Quick Focus " << (shows ? "hidden" : "shown") << "\n" << programLog();
    }
    kill(pid, SIGTERM);
    ASSERT_TRUE(waitForExit()) << programLog();
}

// Alt+Super+F pressed four times within milliseconds while Quick Focus is shown, five times over:
// once the program has done them, the panel ends on screen (four presses leave it as it was), and
// the press after hides it.
TEST_F(ProgramOnX11, FourQuickPressesOfTheHotKeyLeaveQuickFocusOnScreenAsCounted) {
    PrivateBus bus;
    const ::Window panel = startShowingQuickFocus(bus);
    ASSERT_NE(panel, None) << programLog();
    // Seen so, and still so once the program has caught up after: on its way there it may pass
    // through the other state (hidden and shown again as the window manager gets to each request).
    auto settles = [&](bool shown) {
        for (auto deadline = std::chrono::steady_clock::now() + startLimit; std::chrono::steady_clock::now() < deadline;) {
            if (!waitFor([&] { return windowShown("Quick Focus") == shown; }) || !caughtUp(panel)) return false;
            if (windowShown("Quick Focus") == shown) return true;
        }
        return false;
    };
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int press = 0; press < 4; ++press) pressQuickFocusHotKey();
        ASSERT_TRUE(caughtUp(panel)) << programLog();
        ASSERT_TRUE(settles(true)) << "off screen, counted shown\n" << programLog();
    }
    pressQuickFocusHotKey();
    ASSERT_TRUE(caughtUp(panel)) << programLog();
    EXPECT_TRUE(settles(false)) << "the press after hid nothing\n" << programLog();
    EXPECT_FALSE(exited()) << programLog();
}

namespace {

// One element of a window as a screen reader reads it: where it says it is drawn, in the root
// window's pixels, and whether it says it shows.
struct ReadElement {
    std::string name;
    int role = 0;
    AtspiRect onScreen{};
    bool showing = false, visible = false;
    // Where its text's characters are drawn, all together, for a text a review reads by words.
    AtspiRect textOnScreen{};
    // Its accessible identifier ("dashboard.today"), and how deep it lies below the application.
    std::string identifier;
    int depth = 0;
};

// Every element below `a`, depth first; only names, roles, identifiers and extents unless `whole`.
void readAll(AtspiAccessible* a, std::vector<ReadElement>& out, bool whole = true, int depth = 1) {
    gint count = atspi_accessible_get_child_count(a, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(a, i, nullptr);
        if (!child) continue;
        ReadElement e;
        e.name = AtspiClient::name(child);
        e.role = AtspiClient::role(child);
        if (gchar* id = atspi_accessible_get_accessible_id(child, nullptr)) {
            e.identifier = id;
            g_free(id);
        }
        e.depth = depth;
        if (AtspiComponent* c = atspi_accessible_get_component_iface(child)) {
            if (AtspiRect* r = atspi_component_get_extents(c, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
                e.onScreen = *r;
                g_free(r);
            }
            g_object_unref(c);
        }
        if (!whole) {
            out.push_back(e);
            readAll(child, out, whole, depth + 1);
            g_object_unref(child);
            continue;
        }
        e.showing = AtspiClient::hasState(child, ATSPI_STATE_SHOWING);
        e.visible = AtspiClient::hasState(child, ATSPI_STATE_VISIBLE);
        if (AtspiText* text = atspi_accessible_get_text_iface(child)) {
            gint characters = atspi_text_get_character_count(text, nullptr);
            if (characters > 0)
                if (AtspiRect* r = atspi_text_get_range_extents(text, 0, characters, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
                    e.textOnScreen = *r;
                    g_free(r);
                }
            g_object_unref(text);
        }
        out.push_back(e);
        readAll(child, out, whole, depth + 1);
        g_object_unref(child);
    }
}

// The program's first window of that title and what is in it, the window first; on the reader's
// thread.
std::vector<ReadElement> readWindowTitled(const std::string& title, bool whole = true) {
    std::vector<ReadElement> all;
    AtspiAccessible* program = AtspiClient::application("ORVANE");
    if (!program) return all;
    readAll(program, all, whole);
    g_object_unref(program);
    auto window = std::find_if(all.begin(), all.end(), [&](const ReadElement& e) { return e.role == ATSPI_ROLE_FRAME && e.name == title; });
    if (window == all.end()) return {};
    auto end = std::find_if(window + 1, all.end(), [](const ReadElement& e) { return e.role == ATSPI_ROLE_FRAME; });
    return {window, end};
}

// Does the first action of the program's first element that `matches`, inside the window titled
// `window` when one is named; on the reader's thread.
bool pressFirst(const std::function<bool(AtspiAccessible*)>& matches, const std::string& window = {}) {
    std::function<AtspiAccessible*(AtspiAccessible*)> find = [&](AtspiAccessible* a) -> AtspiAccessible* {
        gint count = atspi_accessible_get_child_count(a, nullptr);
        for (gint i = 0; i < count; ++i) {
            AtspiAccessible* child = atspi_accessible_get_child_at_index(a, i, nullptr);
            if (!child) continue;
            if (matches(child)) return child;
            AtspiAccessible* inside = find(child);
            g_object_unref(child);
            if (inside) return inside;
        }
        return nullptr;
    };
    AtspiAccessible* program = AtspiClient::application("ORVANE");
    AtspiAccessible* frame = program && !window.empty() ? AtspiClient::find(program, window, ATSPI_ROLE_FRAME) : nullptr;
    AtspiAccessible* found = frame ? find(frame) : program && window.empty() ? find(program) : nullptr;
    AtspiAction* action = found ? atspi_accessible_get_action_iface(found) : nullptr;
    bool done = action && atspi_action_do_action(action, 0, nullptr);
    if (action) g_object_unref(action);
    if (found) g_object_unref(found);
    if (frame) g_object_unref(frame);
    if (program) g_object_unref(program);
    return done;
}

// The first element whose name begins with `prefix`.
bool pressNamed(const std::string& prefix) {
    return pressFirst([&](AtspiAccessible* a) { return AtspiClient::name(a).starts_with(prefix); });
}

// The first control (an element with an action) named `name` in the window titled `window`, not a
// text that reads the same.
bool pressControl(const std::string& name, const std::string& window) {
    return pressFirst(
        [&](AtspiAccessible* a) {
            if (AtspiClient::name(a) != name) return false;
            AtspiAction* action = atspi_accessible_get_action_iface(a);
            if (action) g_object_unref(action);
            return action != nullptr;
        },
        window);
}

// The screen as the X server shows it, read once.
struct ScreenPicture {
    XImage* image = nullptr;
    explicit ScreenPicture(Display* display) {
        XWindowAttributes root{};
        XGetWindowAttributes(display, DefaultRootWindow(display), &root);
        image = XGetImage(display, DefaultRootWindow(display), 0, 0, root.width, root.height, AllPlanes, ZPixmap);
    }
    ~ScreenPicture() {
        if (image) XDestroyImage(image);
    }
    ScreenPicture(const ScreenPicture&) = delete;
    ScreenPicture& operator=(const ScreenPicture&) = delete;
    unsigned long at(int x, int y) const {
        if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height) return 0;
        return XGetPixel(image, x, y) & 0xffffff;
    }
    static int difference(unsigned long a, unsigned long b) {
        int sum = 0;
        for (int shift : {0, 8, 16}) sum += std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
        return sum;
    }
    // How plainly something is drawn from the side of `r` that (dx, dy) points to: halfway along
    // that side, the most a pixel within two of it differs from the pixel four beyond it (a
    // button's fill or outline begins there). A rectangle off by a few pixels finds the inside of
    // the button, or the panel, on both sides.
    int edgeAt(const AtspiRect& r, int dx, int dy) const {
        int x = dx < 0 ? r.x : dx > 0 ? r.x + r.width - 1 : r.x + r.width / 2;
        int y = dy < 0 ? r.y : dy > 0 ? r.y + r.height - 1 : r.y + r.height / 2;
        unsigned long outside = at(x + 4 * dx, y + 4 * dy);
        int most = 0;
        for (int step = -2; step <= 2; ++step) most = std::max(most, difference(at(x + step * dx, y + step * dy), outside));
        return most;
    }
};

// The program with a screen reader on the desktop: assistive technology's library reading it over
// a private accessibility bus, as Orca does.
struct WithAScreenReader : ProgramOnX11 {
    AccessibilityBus& a11y = AccessibilityBus::shared();
    std::unique_ptr<NotifierWatcher> panel;

    void SetUp() override {
        ProgramOnX11::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        panel = std::make_unique<NotifierWatcher>();
        if (panel->address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
        if (a11y.address().empty()) GTEST_SKIP() << "no accessibility bus (at-spi2-core) here";
    }
    // Starts the program past its first run, on a desktop at `scale`.
    void startAt(int scale) {
        home.completeFirstRun();
        auto environment = home.environment(Xvfb::displayName(), panel->address());
        environment["AT_SPI_BUS_ADDRESS"] = a11y.address();
        environment["GDK_SCALE"] = std::to_string(scale);
        pid = spawnWith({programPath().string()}, environment, home.log);
        ASSERT_GT(pid, 0);
    }
    // Runs `job` as the screen reader while the program runs on its own.
    template <class R> R asReader(std::function<R()> job) {
        return AtspiClient::shared(a11y.address()).run<R>(std::move(job), [&] {
            drainPeer();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    }
    std::vector<ReadElement> read(const std::string& title, bool whole = true) {
        return asReader<std::vector<ReadElement>>([title, whole] { return readWindowTitled(title, whole); });
    }
    // The dashboard, opened by the tray popover's "Open ORVANE" as a person opens it; None (and a
    // failure) when it does not come.
    ::Window openTheDashboard() {
        openThePopover(*panel);
        if (HasFatalFailure()) return None;
        readOnceSettled("ORVANE", true, [](const auto& elements) { return elements.size() > 1; });
        if (!asReader<bool>([] { return pressNamed("Open ORVANE"); })) {
            ADD_FAILURE() << "no Open ORVANE button in the popover";
            return None;
        }
        if (!waitFor([&] { return shownWindow("ORVANE", false) != None && shownWindow("ORVANE", true) == None; })) {
            ADD_FAILURE() << "no dashboard\n" << programLog();
            return None;
        }
        return shownWindow("ORVANE", false);
    }
    // The program's shown window of that title, the popup or the managed one.
    ::Window shownWindow(const std::string& title, bool popup) {
        for (::Window w : programWindows())
            if (titleOf(w) == title && attributes(w).map_state == IsViewable && bool(attributes(w).override_redirect) == popup) return w;
        return None;
    }
    // What the reader finds in the window once `ready` holds for it and the window the reader
    // finds is the one on screen, where the screen shows it (its size may change in steps).
    struct Reading {
        std::vector<ReadElement> elements;
        XRectangle window{};
    };
    Reading readOnceSettled(const std::string& title, bool popup, const std::function<bool(const std::vector<ReadElement>&)>& ready) {
        Reading r;
        auto same = [](const XRectangle& a, const AtspiRect& b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; };
        bool settled = waitFor([&] {
            r.window = rootGeometry(shownWindow(title, popup));
            r.elements = read(title);
            return !r.elements.empty() && ready(r.elements) && same(r.window, r.elements.front().onScreen) &&
                   same(rootGeometry(shownWindow(title, popup)), r.elements.front().onScreen);
        }, std::chrono::seconds(30));
        const AtspiRect frame = r.elements.empty() ? AtspiRect{} : r.elements.front().onScreen;
        EXPECT_TRUE(settled) << "the window is " << r.window.width << "x" << r.window.height << " at " << r.window.x << "," << r.window.y
                             << " on screen, the reader finds it " << frame.width << "x" << frame.height << " at " << frame.x << ","
                             << frame.y;
        return r;
    }
    // Every element lies inside its window and says it shows; the buttons that `drawnAlone`
    // takes have their sides where the screen shows their pixels begin.
    void expectWhereDrawn(const Reading& r, const std::function<bool(const ReadElement&)>& drawnAlone) {
        ScreenPicture screen(peer);
        int buttons = 0;
        for (const ReadElement& e : r.elements) {
            if (e.onScreen.width <= 0 || e.onScreen.height <= 0) continue;
            SCOPED_TRACE("\"" + e.name + "\" at " + std::to_string(e.onScreen.x) + "," + std::to_string(e.onScreen.y) + " " +
                         std::to_string(e.onScreen.width) + "x" + std::to_string(e.onScreen.height));
            EXPECT_GE(e.onScreen.x, r.window.x);
            EXPECT_GE(e.onScreen.y, r.window.y);
            EXPECT_LE(e.onScreen.x + e.onScreen.width, r.window.x + r.window.width);
            EXPECT_LE(e.onScreen.y + e.onScreen.height, r.window.y + r.window.height);
            EXPECT_TRUE(e.showing && e.visible);
            if (e.textOnScreen.width > 0) {
                EXPECT_GE(e.textOnScreen.x, e.onScreen.x - 1) << "its text";
                EXPECT_GE(e.textOnScreen.y, e.onScreen.y - 1) << "its text";
                EXPECT_LE(e.textOnScreen.x + e.textOnScreen.width, e.onScreen.x + e.onScreen.width + 1) << "its text";
                EXPECT_LE(e.textOnScreen.y + e.textOnScreen.height, e.onScreen.y + e.onScreen.height + 1) << "its text";
            }
            if (e.role != ATSPI_ROLE_PUSH_BUTTON || !drawnAlone(e)) continue;
            ++buttons;
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                EXPECT_GT(screen.edgeAt(e.onScreen, dx, dy), 24) << "no edge drawn at its side " << dx << "," << dy;
        }
        EXPECT_GE(buttons, 1) << "no button to look for on screen";
    }
};

struct PopoverAtScale : WithAScreenReader, ::testing::WithParamInterface<int> {};

bool hasElement(const std::vector<ReadElement>& elements, const std::string& name) {
    return std::any_of(elements.begin(), elements.end(), [&](const ReadElement& e) { return e.name == name; });
}

} // namespace

// A screen reader finds each control of the tray's popover where the screen shows it, at 1× and
// at 2×: once a focus has started from the popover and the popover has changed its size for it,
// every element lies inside the window and says it shows, and each button's sides are where its
// pixels begin.
TEST_P(PopoverAtScale, AScreenReaderFindsEachControlWhereItIsDrawnAfterThePopoverResizesForAFocus) {
    startAt(GetParam());
    openThePopover(*panel);
    if (HasFatalFailure()) return;
    auto idle = readOnceSettled("ORVANE", true, [](const auto& elements) { return elements.size() > 1; });
    ASSERT_TRUE(asReader<bool>([] { return pressNamed("Start "); })) << "no Start button in the popover";
    auto running = readOnceSettled("ORVANE", true, [](const auto& elements) { return hasElement(elements, "Cancel Session"); });
    screenshot(shownWindow("ORVANE", true), "popover-during-a-focus-at-" + std::to_string(GetParam()) + "x");
    // At 1× the screen has room for both: the popover changed its size for the focus.
    if (GetParam() == 1) {
        EXPECT_NE(running.window.height, idle.window.height);
    }
    expectWhereDrawn(running, [](const ReadElement&) { return true; });
    kill(pid, SIGTERM);
    EXPECT_TRUE(waitForExit()) << programLog();
}

INSTANTIATE_TEST_SUITE_P(Scales, PopoverAtScale, ::testing::Values(1, 2), [](const auto& info) { return "At" + std::to_string(info.param) + "x"; });

// The same in the dashboard, a window the window manager frames and places: opened from the
// popover, then moved and resized by the manager as a person drags its frame, each element is
// where the screen shows it.
TEST_F(WithAScreenReader, AScreenReaderFindsTheDashboardsControlsWhereTheyAreDrawnAfterTheWindowManagerResizesIt) {
    startAt(1);
    if (openTheDashboard() == None) return;
    auto start = [](const ReadElement& e) { return e.name.starts_with("Start "); };
    auto opened = readOnceSettled("ORVANE", false, [&](const auto& elements) { return std::any_of(elements.begin(), elements.end(), start); });
    expectWhereDrawn(opened, start);

    ::Window dashboard = shownWindow("ORVANE", false);
    XMoveResizeWindow(peer, dashboard, 60, 50, 1000, 660);
    XSync(peer, False);
    ASSERT_TRUE(waitFor([&] {
        auto now = rootGeometry(dashboard);
        return now.width != opened.window.width && now.height != opened.window.height;
    })) << "the window manager kept the dashboard's size";
    auto resized = readOnceSettled("ORVANE", false, [&](const auto& elements) { return std::any_of(elements.begin(), elements.end(), start); });
    screenshot(dashboard, "dashboard-resized-by-the-window-manager");
    EXPECT_NE(resized.window.x, opened.window.x);
    expectWhereDrawn(resized, start);
    kill(pid, SIGTERM);
    EXPECT_TRUE(waitForExit()) << programLog();
}

// The desktop portal's own folder chooser, with GTK's backend as openbox and Xfce have it, opened
// by a screen reader's press of "Choose Folder…" in the dashboard's project editor: it belongs to
// the dashboard, so that the window manager keeps it above the dashboard when the dashboard is
// clicked; a second press opens no second chooser, and once it is cancelled the next press opens
// one again, whose folder reaches the editor though the dashboard was clicked meanwhile.
TEST_F(WithAScreenReader, ThePortalsFolderChooserBelongsToTheDashboardAndComesOnce) {
    if (!GnomePortal::available(GnomePortal::Backends::gtk))
        GTEST_SKIP() << "GTK's desktop portal backend is not installed (scripts/setup installs xdg-desktop-portal-gtk)";
    if (!windowManagerRuns()) GTEST_SKIP() << "a chooser is kept above its window by a window manager";
    // The chooser is read as the screen reader reads it, to know when it shows a folder.
    GnomePortal portal(home, Xvfb::displayName(), GnomePortal::Backends::gtk, a11y.address());
    if (portal.bus->address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
    const fs::path portalLog = home.home / "portal.log";
    ASSERT_TRUE(portal.start(portalLog)) << contentsOf(portalLog) << contentsOf(portal.bus->log());
    auto environment = home.environment(Xvfb::displayName(), portal.bus->address());
    environment["AT_SPI_BUS_ADDRESS"] = a11y.address();
    pid = spawnWith({programPath().string()}, environment, home.log);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitFor([&] { return windowShown("Welcome to ORVANE"); })) << programLog();
    // The dashboard (Ctrl+1 in the focused window), then Settings › Projects › New Project, its
    // Advanced section open, each pressed as a screen reader presses it once it is there.
    for (KeySym k : {XK_Control_L, XK_1}) key(k, true);
    for (KeySym k : {XK_1, XK_Control_L}) key(k, false);
    ASSERT_TRUE(waitFor([&] { return managedWindow("ORVANE") != None; })) << "no dashboard\n" << programLog();
    const ::Window dashboard = managedWindow("ORVANE");
    // Once: a wait asks its question again as it ends.
    auto press = [&](const std::string& name) {
        bool pressed = false;
        waitFor([&] { return pressed = pressed || asReader<bool>([name] { return pressControl(name, "ORVANE"); }); }, std::chrono::seconds(30));
        return pressed;
    };
    for (const char* step : {"Settings", "Projects", "New Project", "Advanced", "Choose Folder…"}) ASSERT_TRUE(press(step)) << step << "\n" << programLog();

    constexpr const char* title = "Choose Project Folder";
    ServerKeyboard keyboard;
    ::Window chooser = None;
    // The portal's backend starts its toolkit for its first window: slow on a loaded machine.
    ASSERT_TRUE(waitFor([&] { return (chooser = keyboard.named(title)) != None; }, std::chrono::seconds(90)))
        << "no chooser\n" << programLog() << contentsOf(portal.bus->log());
    ::Window parent = None;
    EXPECT_TRUE(XGetTransientForHint(peer, chooser, &parent) && parent == dashboard) << "the chooser belongs to " << parent;
    ASSERT_TRUE(press("Choose Folder…"));

    // A click on the dashboard leaves the chooser above it: its frame stays higher in the stack.
    auto frameOf = [&](::Window w) {
        for (;;) {
            ::Window root = None, up = None, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(peer, w, &root, &up, &children, &count)) return w;
            if (children) XFree(children);
            if (up == root || up == None) return w;
            w = up;
        }
    };
    auto stackedAt = [&](::Window frame) {
        ::Window root = None, up = None, *children = nullptr;
        unsigned count = 0;
        XQueryTree(peer, DefaultRootWindow(peer), &root, &up, &children, &count);
        int at = std::find(children, children + count, frame) - children;
        if (children) XFree(children);
        return at;
    };
    XRectangle onScreen = rootGeometry(dashboard);
    click(onScreen.x + onScreen.width - 24, onScreen.y + 24);
    ASSERT_TRUE(windowManagerCaughtUp(dashboard));
    EXPECT_GT(stackedAt(frameOf(chooser)), stackedAt(frameOf(dashboard))) << "the dashboard came over the chooser";

    // Cancelled, the chooser goes and no other is left open; the editor asks again afterwards.
    XEvent activation{};
    activation.xclient.type = ClientMessage;
    activation.xclient.window = chooser;
    activation.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
    activation.xclient.format = 32;
    activation.xclient.data.l[0] = 2;  // as a pager asks, for the person
    XSendEvent(peer, DefaultRootWindow(peer), False, SubstructureRedirectMask | SubstructureNotifyMask, &activation);
    XSync(peer, False);
    ASSERT_TRUE(waitFor([&] { return activeWindow() == chooser; })) << "the chooser never took the keyboard";
    keyboard.press(XK_Escape);
    EXPECT_TRUE(waitFor([&] { return keyboard.named(title) == None; })) << "a chooser is left open";
    // The program hears of the cancel from the portal's answer, which may come after the window
    // went: a press before it is a second ask, answered with nothing, and the person presses again.
    bool askedAgain = false;
    for (auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90); !askedAgain && std::chrono::steady_clock::now() < limit;) {
        ASSERT_TRUE(press("Choose Folder…"));
        askedAgain = waitFor([&] { return (chooser = keyboard.named(title)) != None; }, std::chrono::seconds(5));
    }
    ASSERT_TRUE(askedAgain) << "no chooser asked again";

    // The dashboard clicked meanwhile, the folder picked afterwards is the editor's.
    click(onScreen.x + onScreen.width - 24, onScreen.y + 24);
    ASSERT_TRUE(windowManagerCaughtUp(dashboard));
    const fs::path thesis = home.home / "Projects" / "Thesis";
    fs::create_directories(thesis);
    activation.xclient.window = chooser;
    XSendEvent(peer, DefaultRootWindow(peer), False, SubstructureRedirectMask | SubstructureNotifyMask, &activation);
    XSync(peer, False);
    ASSERT_TRUE(waitFor([&] { return activeWindow() == chooser; })) << "the chooser never took the keyboard";
    // GTK's chooser opens on its recent places, where a typed location is not taken: Alt+Home
    // shows the home folder (once its "Projects" is listed, typing is no longer cleared), then
    // Ctrl+L, the folder's path, Return.
    keyboard.press(XK_Home, {XK_Alt_L});
    auto chooserLists = [](const std::string& entry) {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        bool found = false;
        for (gint i = 0, n = atspi_accessible_get_child_count(desktop, nullptr); i < n && !found; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app) continue;
            if (AtspiClient::name(app) != "ORVANE")
                if (AtspiAccessible* cell = AtspiClient::find(app, entry, ATSPI_ROLE_TABLE_CELL)) {
                    found = true;
                    g_object_unref(cell);
                }
            g_object_unref(app);
        }
        g_object_unref(desktop);
        return found;
    };
    ASSERT_TRUE(waitFor([&] { return asReader<bool>([&] { return chooserLists("Projects"); }); }, std::chrono::seconds(30)))
        << "the chooser never listed the home folder";
    keyboard.press(XK_l, {XK_Control_L});
    keyboard.type(thesis.string());
    keyboard.press(XK_Return);
    auto editorShows = [&](const std::string& text) {
        auto shown = read("ORVANE");
        return std::any_of(shown.begin(), shown.end(), [&](const ReadElement& e) { return e.name == text; });
    };
    ASSERT_TRUE(waitFor([&] { return keyboard.named(title) == None; })) << "the chooser took no folder";
    EXPECT_TRUE(waitFor([&] { return editorShows(thesis.string()); }, std::chrono::seconds(30))) << [&] {
        std::string all = "the folder picked never reached the editor; it shows:";
        for (const auto& e : read("ORVANE")) all += " [" + e.name + "]";
        return all + "\n" + contentsOf(portalLog) + programLog();
    }();
    kill(pid, SIGTERM);
    EXPECT_TRUE(waitForExit()) << programLog();
}

namespace {

enum class Opening { space, returnKey, click };
struct PopUpChoicePath {
    Opening opening;
    bool movesDownFirst;
};

// The program with Orca, the desktop's screen reader, listening on the same display: keys go
// from the X server to the program, which hands each to the accessibility registry first.
struct ProgramWithOrca : WithAScreenReader {
    std::unique_ptr<OrcaScreenReader> orca;

    void SetUp() override {
        WithAScreenReader::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        orca = std::make_unique<OrcaScreenReader>(Xvfb::displayName(), a11y);
        if (!orca->isRunning()) GTEST_SKIP() << "Orca cannot start: " << orca->whyUnavailable();
    }
    void TearDown() override {
        if (!a11y.address().empty()) AtspiClient::shared(a11y.address()).stopListening();
        WithAScreenReader::TearDown();
        orca.reset();
    }
    void type(KeySym sym) {
        key(sym, true);
        key(sym, false);
    }
    // The program's pop-up menus on screen (the popover, a popup of its own, is no menu).
    int menusShown() {
        int shown = 0;
        for (::Window w : programWindows())
            shown += attributes(w).map_state == IsViewable && has(atomsOf(w, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_POPUP_MENU") &&
                     titleOf(w) != "ORVANE";
        return shown;
    }
    // Whether Orca said more than the echo of a key since `mark`: what the key did.
    bool heardPast(std::size_t mark) {
        auto said = orca->spokenSince(mark);
        return std::any_of(said.begin(), said.end(), [](const std::string& line) { return !line.ends_with(' '); });
    }
    // The name of the element the reader last heard take the keyboard focus.
    std::string focusedElement() {
        std::string last;
        for (const std::string& line : AtspiClient::shared(a11y.address()).heard())
            if (line.starts_with("object:state-changed:focused|") && line.ends_with("|1"))
                last = line.substr(29, line.size() - 31);
        return last;
    }
    // Every focus change the reader heard, one a line, for a failure's message.
    std::string focusTrail() {
        std::string trail;
        for (const std::string& line : AtspiClient::shared(a11y.address()).heard()) trail += "  " + line + "\n";
        return trail;
    }
    // Opens the pop-up choice `control` of the window titled `surface`, which has the keyboard on
    // it, as `path` says, and closes it with Escape: the menu goes, the keyboard and Orca are back
    // on the control, and Space opens it again.
    void escapeFrom(const std::string& surface, const std::string& control, PopUpChoicePath path) {
        SCOPED_TRACE(std::to_string(int(path.opening)) + (path.movesDownFirst ? " then Down" : ""));
        std::size_t mark = orca->spoken().size();
        if (path.opening == Opening::click) {
            auto found = read(surface);
            // The control, not a text over it that names it.
            auto at = std::find_if(found.begin(), found.end(), [&](const ReadElement& e) {
                return e.name.starts_with(control) && (e.role == ATSPI_ROLE_COMBO_BOX || e.role == ATSPI_ROLE_PUSH_BUTTON_MENU);
            });
            ASSERT_NE(at, found.end());
            click(at->onScreen.x + at->onScreen.width / 2, at->onScreen.y + at->onScreen.height / 2);
        } else {
            type(path.opening == Opening::space ? XK_space : XK_Return);
        }
        ASSERT_TRUE(waitFor([&] { return menusShown() == 1; }, std::chrono::seconds(20))) << orca->transcript(mark);
        // As a person does, each step once Orca has said where the keyboard went. A click
        // lights no item: the keyboard stays on the control until an arrow goes in.
        const bool goesIn = path.opening != Opening::click || path.movesDownFirst;
        if (path.opening != Opening::click) {
            ASSERT_TRUE(waitFor([&] { return heardPast(mark); }, std::chrono::seconds(20))) << orca->transcript(mark);
        }
        if (path.movesDownFirst) {
            std::size_t before = orca->spoken().size();
            type(XK_Down);
            ASSERT_TRUE(waitFor([&] { return heardPast(before); }, std::chrono::seconds(20))) << orca->transcript(before);
        }
        mark = orca->spoken().size();
        type(XK_Escape);
        EXPECT_TRUE(waitFor([&] { return menusShown() == 0; }, std::chrono::seconds(20))) << "the menu stayed\n" << orca->transcript(mark);
        EXPECT_TRUE(waitFor([&] { return focusedElement().starts_with(control) && (!goesIn || orca->said(control, mark)); },
                            std::chrono::seconds(20)))
            << "the focus is on \"" << focusedElement() << "\", the keyboard on \"" << titleOf(focusedWindow()) << "\", Orca said:\n"
            << orca->transcript(mark);
        EXPECT_EQ(titleOf(focusedWindow()), surface);
        EXPECT_TRUE(windowShown(surface));
        // Space opens it again, and Escape closes it again.
        mark = orca->spoken().size();
        type(XK_space);
        ASSERT_TRUE(waitFor([&] { return menusShown() == 1 && heardPast(mark); }, std::chrono::seconds(20)))
            << "Space opened nothing\n" << orca->transcript(mark);
        mark = orca->spoken().size();
        type(XK_Escape);
        ASSERT_TRUE(waitFor([&] { return menusShown() == 0 && focusedElement().starts_with(control) && orca->said(control, mark); },
                            std::chrono::seconds(20)))
            << focusedElement() << "\n" << orca->transcript(mark);
    }
    // Tabs until the reader hears the element named so take the focus and Orca says it, at most
    // `most` times.
    bool tabTo(const std::string& name, int most = 12) {
        for (int i = 0; i < most; ++i) {
            std::size_t mark = orca->spoken().size(), heard = AtspiClient::shared(a11y.address()).heard().size();
            type(XK_Tab);
            waitFor([&] { return AtspiClient::shared(a11y.address()).heard().size() > heard && heardPast(mark); }, std::chrono::seconds(10));
            if (focusedElement().starts_with(name)) return waitFor([&] { return orca->said(name, mark); }, std::chrono::seconds(10));
        }
        return false;
    }
};

} // namespace

// A pop-up choice on the panels that hold the keyboard (Quick Focus, shown by its hot key alone or
// from the open popover, and the tray's popover): opened by Space, Return or a click and closed
// with Escape (right away or after Down), its menu goes, the keyboard and Orca are back on the
// control, and Space opens it again.
TEST_F(ProgramWithOrca, EscapeFromAPopUpChoiceOfQuickFocusOrThePopoverGivesTheKeyboardBackToIt) {
    startAt(1);
    AtspiClient::shared(a11y.address()).listen("object:state-changed:focused");
    const std::vector<PopUpChoicePath> every{
        {Opening::space, false}, {Opening::returnKey, false}, {Opening::space, true}, {Opening::click, false}, {Opening::click, true}};
    struct Walk {
        const char* surface;
        const char* control;
        std::vector<PopUpChoicePath> paths;
    };
    // Quick Focus from its hot key, the popover from the tray, then Quick Focus from the hot key
    // pressed in the open popover.
    const std::vector<Walk> walks{{"Quick Focus", "Project", every},
                                  {"Quick Focus", "World element", {{Opening::space, true}}},
                                  {"ORVANE", "Project", every},
                                  {"ORVANE", "World element", {{Opening::space, true}}},
                                  {"Quick Focus", "Project", {{Opening::space, true}, {Opening::click, true}}}};
    ASSERT_TRUE(waitFor([&] { return !panel->registered().empty(); })) << programLog();
    std::string shown;
    for (const Walk& walk : walks) {
        SCOPED_TRACE(std::string(walk.surface) + ", " + walk.control);
        if (walk.surface != shown) {
            if (std::string(walk.surface) == "ORVANE") {
                type(XK_Escape);
                ASSERT_TRUE(waitFor([&] { return !windowShown("Quick Focus"); })) << programLog();
                openThePopover(*panel);
                if (HasFatalFailure()) return;
            } else {
                pressQuickFocusHotKey();
            }
            shown = walk.surface;
            ASSERT_TRUE(waitFor([&] { return titleOf(focusedWindow()) == shown; })) << "the keyboard is on \"" << titleOf(focusedWindow()) << "\"";
        }
        ASSERT_TRUE(tabTo(walk.control)) << "the focus went along:\n" << focusTrail() << "Orca said:\n" << orca->transcript();
        for (const PopUpChoicePath& path : walk.paths) {
            escapeFrom(walk.surface, walk.control, path);
            if (HasFatalFailure()) return;
        }
    }
    kill(pid, SIGTERM);
    EXPECT_TRUE(waitForExit()) << programLog();
}

// The tray's menu, opened while nothing of the program holds the keyboard and again over the
// popover, is named as it opens, before its first item; the popover opened after it is no menu.
// Then the same as above after a focus is started from the popover and ended from its question,
// each said: the popover stays with the choices of a new focus, and the project's menu closed
// with Escape gives the keyboard back.
TEST_F(ProgramWithOrca, TheTrayMenuIsNamedAndEscapeFromTheProjectMenuAfterAFocusIsEndedFromTheQuestion) {
    startAt(1);
    AtspiClient::shared(a11y.address()).listen("object:state-changed:focused");
    ASSERT_TRUE(waitFor([&] { return !panel->registered().empty(); })) << programLog();
    auto trayMenuShown = [&] {
        return asReader<bool>([] {
            AtspiAccessible* program = AtspiClient::application("ORVANE");
            AtspiAccessible* menu = program ? AtspiClient::find(program, "ORVANE", ATSPI_ROLE_POPUP_MENU) : nullptr;
            if (menu) g_object_unref(menu);
            if (program) g_object_unref(program);
            return menu != nullptr;
        });
    };
    auto openTheTrayMenu = [&](const std::string& over) {
        SCOPED_TRACE(over);
        std::size_t mark = orca->spoken().size();
        std::string error;
        GVariant* reply = panel->call(panel->registered().front(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu",
                                      g_variant_new("(ii)", 1200, 10), &error);
        ASSERT_TRUE(reply) << error;
        g_variant_unref(reply);
        ASSERT_TRUE(waitFor([&] { return orca->said("Settings\u2026", mark); })) << orca->transcript(mark);
        auto said = orca->spokenSince(mark);
        auto named = std::find_if(said.begin(), said.end(), [](const std::string& line) { return line.find("ORVANE popup menu") != std::string::npos; });
        auto item = std::find_if(said.begin(), said.end(), [](const std::string& line) { return line.find("Settings\u2026") != std::string::npos; });
        EXPECT_TRUE(named < item) << orca->transcript(mark);
        mark = orca->spoken().size();
        type(XK_Escape);
        ASSERT_TRUE(waitFor([&] { return !trayMenuShown(); })) << orca->transcript(mark);
    };
    openTheTrayMenu("nothing of the program holding the keyboard");
    if (HasFatalFailure()) return;
    std::size_t mark = orca->spoken().size();
    openThePopover(*panel);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitFor([&] { return titleOf(focusedWindow()) == "ORVANE" && heardPast(mark); })) << orca->transcript(mark);
    openTheTrayMenu("over the popover");
    if (HasFatalFailure()) return;
    mark = orca->spoken().size();
    openThePopover(*panel);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitFor([&] { return titleOf(focusedWindow()) == "ORVANE"; }));
    // Past the release notice the popover may show by now.
    ASSERT_TRUE(tabTo("Start ", 20)) << focusTrail() << orca->transcript();
    EXPECT_FALSE(orca->said("popup menu", mark)) << orca->transcript(mark);
    mark = orca->spoken().size();
    type(XK_Return);
    ASSERT_TRUE(waitFor([&] { return hasElement(read("ORVANE"), "Cancel Session"); })) << programLog();
    // The start and the end said, each once the popover has changed for it.
    EXPECT_TRUE(waitFor([&] { return orca->said("Focus started, ", mark); })) << orca->transcript(mark);
    ASSERT_TRUE(tabTo("Cancel Session")) << focusTrail() << orca->transcript();
    type(XK_Return);
    ASSERT_TRUE(waitFor([&] { return windowShown("End this focus early?"); })) << programLog();
    ASSERT_TRUE(tabTo("End Focus")) << focusTrail() << orca->transcript();
    mark = orca->spoken().size();
    type(XK_Return);
    ASSERT_TRUE(waitFor([&] { return !windowShown("End this focus early?") && hasElement(read("ORVANE"), "Project"); })) << programLog();
    EXPECT_TRUE(waitFor([&] { return orca->said("Focus ended early", mark); })) << orca->transcript(mark);
    ASSERT_TRUE(tabTo("Project")) << focusTrail() << orca->transcript();
    for (PopUpChoicePath path : {PopUpChoicePath{Opening::space, true}, PopUpChoicePath{Opening::click, true}}) {
        escapeFrom("ORVANE", "Project", path);
        if (HasFatalFailure()) return;
    }
    kill(pid, SIGTERM);
    EXPECT_TRUE(waitForExit()) << programLog();
}

namespace {

// The processor time a process has used so far, in seconds (user and system).
double processorSeconds(pid_t process) {
    std::string stat = contentsOf("/proc/" + std::to_string(process) + "/stat");
    auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14) ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

} // namespace

// The desktop's colour scheme through a stand-in portal, with the appearance set to match the
// system: each of 20 switches between "no preference" (light where no theme says otherwise) and
// "prefer dark" reaches the window. Then other programs storm: the portal sends its signal as fast
// as the bus takes it and a settings manager changes its settings every millisecond; the program
// keeps up at a cost the test reports, and a SIGTERM during the storm still ends it. (One start
// of the program serves both: each start costs seconds.)
TEST_F(ProgramOnX11, TheDesktopsColourSchemeReachesTheWindowAndStormsDelayNothing) {
    orvane::testing::FakeBus portal;
    if (portal.address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
    portal.colorScheme = 1;
    ::Window welcome = startMatchingTheSystem(portal.address());
    ASSERT_NE(welcome, None) << programLog();
    auto background = [&] { return this->background(welcome); };
    auto lightShown = [&] { return this->lightShown(welcome); };
    ASSERT_TRUE(waitFor([&] { return !lightShown(); }, std::chrono::seconds(10))) << std::hex << background();
    for (int i = 0; i < 20; ++i) {
        bool light = i % 2 == 0;
        portal.emitColorScheme(light ? 0 : 1);
        // Well within the seconds a lost switch once took to show, yet ample for a sanitizer build.
        EXPECT_TRUE(waitFor([&] { return lightShown() == light; }, std::chrono::seconds(4)))
            << "switch " << i + 1 << " to " << (light ? "light" : "dark") << " did not reach the window: " << std::hex << background();
        if (i < 2) screenshot(welcome, light ? "colour-scheme-light" : "colour-scheme-dark");
    }

    // The storm: the portal's signals from here, a settings manager's changes from a thread of its
    // own, on a connection of its own.
    auto seconds = [](auto since) { return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count(); };
    auto quiet = std::chrono::steady_clock::now();
    double before = processorSeconds(pid);
    ::poll(nullptr, 0, 2000);
    double idle = (processorSeconds(pid) - before) / seconds(quiet);
    std::atomic<bool> storming{true};
    std::atomic<int> changes{0};
    std::thread manager([&] {
        Display* display = XOpenDisplay(Xvfb::displayName().c_str());
        if (!display) return;
        {
            orvane::testing::XSettingsManager rogue(display);
            while (storming) {
                rogue.publishTheme(++changes % 2 ? "Storm-dark" : "Storm");
                ::poll(nullptr, 0, 1);
            }
        }
        XCloseDisplay(display);
    });
    int signals = 0;
    auto storm = [&] {
        portal.emitColorSchemeStorm(500);
        signals += 500;
    };
    auto stormStart = std::chrono::steady_clock::now();
    before = processorSeconds(pid);
    while (seconds(stormStart) < 3) storm();
    double busy = (processorSeconds(pid) - before) / seconds(stormStart);
    std::printf("storm: %d portal signals and %d settings changes in %.1f s took %.1f %% of a core (%.1f %% before it)\n", signals,
                changes.load(), seconds(stormStart), busy * 100, idle * 100);
    EXPECT_FALSE(exited()) << programLog();
    // However the storm was thinned, its last word counts: "prefer dark", then "prefer light" (which
    // no theme name of the settings manager, still storming, overrides).
    for (unsigned scheme : {1u, 2u}) {
        portal.emitColorScheme(scheme);
        EXPECT_TRUE(waitFor([&] { return lightShown() == (scheme == 2); }, std::chrono::seconds(10)))
            << "the window did not end on scheme " << scheme << " after the storm: " << std::hex << background();
    }
    kill(pid, SIGTERM);
    auto signalled = std::chrono::steady_clock::now();
    // The program has quit once its windows are gone; what the sanitizers do at the process's end
    // (a leak check) is theirs, and comes after.
    std::optional<double> windowsGone;
    while (!exited() && seconds(signalled) < 60) {
        storm();
        if (!windowsGone && programWindows().empty()) windowsGone = seconds(signalled);
    }
    double ended = seconds(signalled);
    storming = false;
    manager.join();
    std::printf("storm: after SIGTERM its windows were gone in %.2f s, the process in %.2f s\n", windowsGone.value_or(ended), ended);
    ASSERT_TRUE(exited()) << "still running 60 s after SIGTERM\n" << programLog();
    EXPECT_TRUE(WIFEXITED(*exitStatus)) << programLog();
    // Generous, for a sanitizer build on a busy machine: a storm once held the quit for 7.5 s on
    // an idle one, and for ever where a backlog of applies grows faster than the loop runs them.
    EXPECT_LT(windowsGone.value_or(ended), 5.0) << programLog();
}

namespace {

// Processes that never rest, on one processor with the program: a machine busy with other work,
// the same on any machine. They end with the object.
struct BusyProcessor {
    std::vector<pid_t> spinners;
    cpu_set_t own{};
    cpu_set_t one{};

    BusyProcessor() {
        sched_getaffinity(0, sizeof own, &own);
        CPU_ZERO(&one);
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
            if (CPU_ISSET(cpu, &own)) {
                CPU_SET(cpu, &one);
                break;
            }
    }
    ~BusyProcessor() {
        for (pid_t spinner : spinners) stopProcess(spinner, SIGKILL);
    }
    // Runs `start` (which starts a process) with this thread on the one processor: what it starts
    // stays there.
    template <class F> void onIt(F start) {
        sched_setaffinity(0, sizeof one, &one);
        start();
        sched_setaffinity(0, sizeof own, &own);
    }
    void keepBusy(int count, const fs::path& log) {
        onIt([&] {
            for (int i = 0; i < count; ++i) spinners.push_back(spawnWith({"sh", "-c", "while :; do :; done"}, {}, log));
        });
    }
};

} // namespace

// The appearance set to match the system, under GNOME's own portal, with the first-run window,
// the dashboard, Quick Focus and the companion open and the program sharing its processor with
// two processes that never rest: each switch between "default" (light where no theme says
// otherwise) and "prefer-dark" reaches every window's pixels, and so does the last of each burst
// of switches as fast as a script makes them. The portal tells each switch four times over, tens of milliseconds
// apart (GNOME's key and the common colour scheme, from each of its two backends). A compositor
// keeps each window's pixels, so that a window under another can be read as well.
TEST_F(ProgramOnX11, EverySwitchOfGnomesColourSchemeReachesEveryOpenWindowThroughItsPortal) {
    if (!GnomePortal::available()) GTEST_SKIP() << "GNOME's desktop portal is not installed (scripts/setup installs xdg-desktop-portal-gnome)";
    GnomePortal portal(home, Xvfb::displayName());
    if (portal.bus->address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
    if (!startCompositor()) GTEST_SKIP() << "xcompmgr is not available";
    auto gsettingsLog = home.home / "gsettings.log";
    ASSERT_TRUE(portal.setColorScheme("prefer-dark", gsettingsLog)) << contentsOf(gsettingsLog);
    ASSERT_TRUE(portal.start(gsettingsLog)) << contentsOf(gsettingsLog) << contentsOf(portal.bus->log());
    BusyProcessor busy;
    ::Window welcome = None;
    busy.onIt([&] { welcome = startMatchingTheSystem(portal.bus->address()); });
    ASSERT_NE(welcome, None) << programLog();
    // The dashboard (Ctrl+1 in the focused window), then Quick Focus over it.
    for (KeySym k : {XK_Control_L, XK_1}) key(k, true);
    for (KeySym k : {XK_1, XK_Control_L}) key(k, false);
    ASSERT_TRUE(waitFor([&] { return managedWindow("ORVANE") != None; })) << "no dashboard\n" << programLog();
    pressQuickFocusHotKey();
    ASSERT_TRUE(waitFor([&] { return windowShown("Quick Focus"); })) << "no Quick Focus\n" << programLog();
    // And the companion (Ctrl+Shift+T), whose speech bubble is drawn in the scheme.
    for (KeySym k : {XK_Control_L, XK_Shift_L, XK_t}) key(k, true);
    for (KeySym k : {XK_t, XK_Shift_L, XK_Control_L}) key(k, false);
    ASSERT_TRUE(waitFor([&] { return managedWindow("Pibbet") != None; })) << "no companion\n" << programLog();
    struct Shown {
        std::string name;
        ::Window window;
        // A point of its background, clear of text and pictures; none: the window's own.
        std::optional<std::pair<int, int>> point;
    };
    const std::vector<Shown> windows{{"the first-run window", welcome, std::nullopt},
                                     {"the dashboard", managedWindow("ORVANE"), std::nullopt},
                                     {"Quick Focus", managedWindow("Quick Focus"), std::nullopt},
                                     {"the companion's bubble", managedWindow("Pibbet"), std::pair{150, 38}}};
    auto pixelOf = [&](const Shown& w) { return w.point ? pixelAt(w.window, w.point->first, w.point->second) : background(w.window); };
    auto hex = [](unsigned long pixel) {
        char text[16];
        std::snprintf(text, sizeof text, "#%06lx", pixel);
        return std::string(text);
    };
    // Every window shows `light`, or the names of those that do not.
    auto notShowing = [&](bool light) {
        std::string names;
        for (const Shown& w : windows) {
            unsigned long p = pixelOf(w);
            if ((((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) > 3 * 128) != light)
                names += (names.empty() ? "" : ", ") + w.name + " (" + hex(p) + ")";
        }
        return names;
    };
    auto allShow = [&](bool light) { return notShowing(light).empty(); };
    ASSERT_TRUE(waitFor([&] { return allShow(false); }, std::chrono::seconds(30))) << notShowing(false) << "\n" << programLog();
    busy.keepBusy(2, home.home / "busy.log");

    // Shown within a second or two, on a busy machine too; a lost switch waits for the next one.
    const auto limit = std::chrono::seconds(15);
    double slowest = 0;
    for (int i = 0; i < 8; ++i) {
        bool light = i % 2 == 0;
        ASSERT_TRUE(portal.setColorScheme(light ? "default" : "prefer-dark", gsettingsLog)) << contentsOf(gsettingsLog);
        auto switched = std::chrono::steady_clock::now();
        bool reached = waitFor([&] { return allShow(light); }, limit);
        slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - switched).count());
        ASSERT_TRUE(reached) << "switch " << i + 1 << " to " << (light ? "light" : "dark") << " did not reach " << notShowing(light) << "\n"
                             << programLog() << "\nthe bus and its services said:\n" << contentsOf(portal.bus->log());
    }
    std::printf("GNOME's portal on a busy machine: the slowest of 8 switches reached every window in %.2f s\n", slowest);

    // Bursts as fast as a script makes them: more of the portal's signals than the program listens
    // to, so it stops listening for a while and then reads the setting through this portal's only
    // way of reading (Read). The last switch of each burst shows in every window, and stays.
    for (bool light : {true, false}) {
        std::string last = light ? "default" : "prefer-dark", other = light ? "prefer-dark" : "default";
        ASSERT_TRUE(portal.run({"sh", "-c",
                                "for i in 1 2 3 4 5 6; do gsettings set org.gnome.desktop.interface color-scheme " + last +
                                    " && gsettings set org.gnome.desktop.interface color-scheme " + other + " || exit 1; done; " +
                                    "gsettings set org.gnome.desktop.interface color-scheme " + last},
                               gsettingsLog))
            << contentsOf(gsettingsLog);
        // Each burst's own values pass by on the way: the last one holds for a second.
        auto held = std::chrono::steady_clock::time_point::max();
        bool stays = waitFor([&] {
            auto now = std::chrono::steady_clock::now();
            if (!allShow(light)) held = std::chrono::steady_clock::time_point::max();
            else if (held == std::chrono::steady_clock::time_point::max()) held = now;
            return held != std::chrono::steady_clock::time_point::max() && now - held >= std::chrono::seconds(1);
        }, limit);
        EXPECT_TRUE(stays) << "the last of a burst's switches (" << last << ") did not stay in " << notShowing(light) << "\n" << programLog()
                           << "\nthe bus and its services said:\n" << contentsOf(portal.bus->log());
    }
    ASSERT_FALSE(exited()) << programLog();
}


namespace {

// The key's value in a desktop entry's main group.
std::string entryValue(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

int runToEnd(const std::vector<std::string>& argv, const fs::path& log) {
    pid_t child = spawnWith(argv, {}, log);
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST_F(ProgramOnX11, TheInstalledLauncherStartsTheProgramWithItsIcon) {
    TempDirectory prefix;
    fs::path build = orvane::test::resourceDirectory().parent_path().parent_path();
    ASSERT_EQ(runToEnd({"cmake", "--install", build.string(), "--prefix", prefix.path().string()}, prefix / "install.log"), 0)
        << contentsOf(prefix / "install.log");
    fs::path entry = prefix / "share/applications/orvane.desktop";
    ASSERT_TRUE(fs::is_regular_file(entry)) << contentsOf(prefix / "install.log");
    if (fs::exists("/usr/bin/desktop-file-validate")) {
        EXPECT_EQ(runToEnd({"desktop-file-validate", entry.string()}, prefix / "validate.log"), 0) << contentsOf(prefix / "validate.log");
    }
    std::string text = contentsOf(entry);
    // What a desktop's menu reads: the program's name, its icon in the hicolor theme, its windows.
    EXPECT_EQ(entryValue(text, "Name"), "ORVANE");
    EXPECT_EQ(entryValue(text, "Icon"), "orvane");
    EXPECT_EQ(entryValue(text, "StartupWMClass"), "ORVANE");
    for (const char* size : {"16x16", "48x48", "256x256"})
        EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor" / size / "apps/orvane.png")) << size;
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/status/orvane-tray-symbolic.svg"));
    for (const char* helper : {"orvane-shortcuts", "orvane-web-player"}) EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / helper)) << helper;
    std::string exec = entryValue(text, "Exec");
    ASSERT_EQ(exec, (prefix / "bin/orvane").string());

    // Started as the menu starts it: it finds its resources beside itself and shows its first window.
    pid = spawnWith({exec}, home.environment(Xvfb::displayName(), ""), home.log);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitFor([&] { return windowShown("Welcome to ORVANE"); })) << programLog();
    for (::Window w : programWindows()) {
        if (titleOf(w) != "Welcome to ORVANE") continue;
        // The icon for title bars and taskbars: width, height and pixels, the smallest first.
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(peer, w, atom("_NET_WM_ICON"), 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data);
        std::vector<long> icon;
        if (data) icon.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data) XFree(data);
        ASSERT_GE(icon.size(), 2u + 16 * 16);
        EXPECT_EQ(icon[0], 16);
        EXPECT_EQ(icon[1], 16);
        // Opaque in the middle of the picture.
        EXPECT_EQ((static_cast<unsigned long>(icon[2 + 8 * 16 + 8]) >> 24) & 0xff, 0xffu);
        XClassHint hint{};
        ASSERT_TRUE(XGetClassHint(peer, w, &hint));
        EXPECT_STREQ(hint.res_class, "ORVANE");
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    kill(pid, SIGTERM);
    ASSERT_TRUE(waitForExit()) << programLog();
}

// Damaged settings files: the launch says so, keeps the file aside and keeps what the file held
// whole. Quit without a change, the next launch has all of it, and nothing more to say.
TEST_F(ProgramOnX11, WhatADamagedSettingsFileHeldWholeLastsBeyondARunWithNoChange) {
    PrivateBus bus;
    const fs::path file = home.config / "Kestrune" / "defaults.json";
    const std::string cream = R"("appearance.theme":"cream")";  // the program's own default is dark
    struct Case {
        const char* name;
        std::string text;
        bool creamKept;
    };
    // Each launch costs seconds: the damages each read on its own beside the others (the settings
    // tests take them one by one) share a file.
    const Case cases[] = {
        // A value nested too deep (the settings after it are kept), a number beyond a double (it
        // ended every launch), and the last number cut off (99 is not what the file said).
        {"damaged in several places", R"({"deep":)" + std::string(600, '[') + std::string(600, ']') + "," + cream +
                                          R"(,"a":1e400,"ORVANELastAcknowledgedBuild":99)", true},
        {"only a number beyond a double", "1e400", false},
    };
    const std::string alert = "ORVANE could not read all of your settings.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        std::ofstream(file) << c.text;

        start(Xvfb::displayName(), bus.address());
        ASSERT_TRUE(waitFor([&] { return windowShown(alert); })) << "no alert\n" << programLog();
        // Answered as a person would, then quit.
        ASSERT_TRUE(waitFor([&] { return titleOf(focusedWindow()) == alert; }, std::chrono::seconds(10))) << programLog();
        key(XK_Return, true);
        key(XK_Return, false);
        ASSERT_TRUE(waitFor([&] { return windowShown("Welcome to ORVANE"); })) << programLog();
        kill(pid, SIGTERM);
        ASSERT_TRUE(waitForExit()) << programLog();
        ASSERT_TRUE(WIFEXITED(*exitStatus)) << programLog();
        exitStatus.reset();
        EXPECT_EQ(platform::paths::readFile(file.string() + ".damaged"), c.text) << "kept aside as it was";
        EXPECT_NE(platform::UserDefaults(file).integerValue("ORVANELastAcknowledgedBuild"), 99);

        start(Xvfb::displayName(), bus.address());
        ::Window welcome = None;
        ASSERT_TRUE(waitFor([&] {
            for (::Window w : programWindows())
                if (titleOf(w) == "Welcome to ORVANE" && attributes(w).map_state == IsViewable) welcome = w;
            return welcome != None;
        })) << programLog();
        EXPECT_FALSE(windowShown(alert)) << "the file is whole again";
        if (c.creamKept)
            EXPECT_TRUE(waitFor([&] { return lightShown(welcome); }, std::chrono::seconds(10)))
                << "not the cream look that was kept: " << std::hex << background(welcome);
        else
            EXPECT_FALSE(lightShown(welcome)) << "a look the file did not hold";
        kill(pid, SIGTERM);
        ASSERT_TRUE(waitForExit()) << programLog();
        exitStatus.reset();
        EXPECT_EQ(platform::UserDefaults(file).stringValue(orvaneAppearanceThemeKey),
                  c.creamKept ? std::optional<std::string>("cream") : std::nullopt);
    }
}

// The disk that holds the settings is full at launch: what a damaged settings file still held
// cannot be written, and the person is told so after they are told of the damage; the program then
// runs on. Room given back and the program quit at once, with no change made, the settings are on
// disk.
TEST_F(ProgramOnX11, AFullDiskUnderTheSettingsIsSaidAtLaunchAndWhatItHeldIsSavedOnceThereIsRoom) {
    PrivateBus bus;
    const fs::path folder = home.config / "Kestrune";
    std::string problem;
    auto disk = ScopedMount::smallDisk(folder, 64 << 10, &problem);
    if (!disk) GTEST_SKIP() << problem;
    std::ofstream(folder / "defaults.json") << R"({"appearance.theme":"cream","pet.enabled":tr)";
    const fs::path filler = disk->fill();

    start(Xvfb::displayName(), bus.address());
    for (const std::string alert : {"ORVANE could not read all of your settings.", "ORVANE cannot save your settings."}) {
        ASSERT_TRUE(waitFor([&] { return windowShown(alert); })) << "no alert \"" << alert << "\"\n" << programLog();
        ASSERT_TRUE(waitFor([&] { return titleOf(focusedWindow()) == alert; }, std::chrono::seconds(10))) << programLog();
        key(XK_Return, true);
        key(XK_Return, false);
    }
    EXPECT_TRUE(waitFor([&] { return windowShown("Welcome to ORVANE"); })) << programLog();
    EXPECT_FALSE(windowShown("ORVANE cannot save your settings.")) << "said once";
    EXPECT_FALSE(exited()) << programLog();

    fs::remove(filler);
    kill(pid, SIGTERM);
    ASSERT_TRUE(waitForExit()) << programLog();
    platform::UserDefaults saved(folder / "defaults.json");
    EXPECT_FALSE(saved.unusable()) << "the file is whole";
    EXPECT_EQ(saved.stringValue(orvaneAppearanceThemeKey), "cream");
}

TEST_F(ProgramOnX11, ALostDisplayConnectionEndsTheProgramCleanly) {
    OwnXServer server;
    if (server.name.empty()) GTEST_SKIP() << "Xvfb did not start";
    PrivateBus bus;
    start(server.name, bus.address());
    // The test's own connection looks at that server while it runs.
    Display* shared = peer;
    peer = XOpenDisplay(server.name.c_str());
    ASSERT_TRUE(peer);
    bool up = waitFor([&] { return windowShown("Welcome to ORVANE"); });
    XCloseDisplay(peer);
    peer = shared;
    ASSERT_TRUE(up) << programLog();

    server.end();
    ASSERT_TRUE(waitForExit()) << "still running after its display went away\n" << programLog();
    ASSERT_TRUE(WIFEXITED(*exitStatus)) << programLog();
    EXPECT_EQ(WEXITSTATUS(*exitStatus), 0) << programLog();
}

// `orvane --quick-focus` while the program runs, as a desktop's keybinding or a launcher runs it,
// with another program's window holding the keyboard and just typed into: each time Quick Focus
// shows with the keyboard, Escape typed then lands in it and hides it, the other program hears
// none of it and has the keyboard back. From the second time on, keys were typed into Quick Focus
// before. Run under the window managers that guard the keyboard (mutter, KWin) too.
TEST_F(ProgramOnX11, QuickFocusByItsCommandTakesTheKeyboardFromAProgramJustTypedInto) {
    PrivateBus bus;
    home.completeFirstRun();
    start(Xvfb::displayName(), bus.address());
    const fs::path socket = home.data / "Kestrune" / "Instance" / "Kestrune.lock.socket";
    ASSERT_TRUE(waitFor([&] { return fs::exists(socket); })) << programLog();
    TypingProgram other;
    focusATypingProgram(other);
    auto type = [&](KeySym sym) { key(sym, true), key(sym, false); };
    constexpr int shows = 4;
    int took = 0;
    for (int show = 1; show <= shows; ++show) {
        SCOPED_TRACE("show " + std::to_string(show));
        ASSERT_TRUE(waitFor([&] { return inputFocus() == other.window && activeWindow() == other.window; }))
            << "the keyboard is on \"" << titleOf(focusedWindow()) << "\"";
        std::string had = other.keys;
        type(XK_b);
        ASSERT_TRUE(waitFor([&] { return other.keys == had + "b"; })) << "the other program heard \"" << other.keys << "\"";
        ASSERT_TRUE(windowManagerCaughtUp(other.window));
        pid_t command = spawnWith({programPath().string(), "--quick-focus"}, home.environment(Xvfb::displayName(), bus.address()), home.log);
        ASSERT_GT(command, 0);
        std::optional<int> ended = endOf(command);
        ASSERT_TRUE(ended && WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << programLog();
        ASSERT_TRUE(waitFor([&] { return windowShown("Quick Focus"); })) << programLog();
        bool holds = waitFor([&] {
            ::Window panel = managedWindow("Quick Focus");
            return panel && inputFocus() == panel && activeWindow() == panel;
        }, std::chrono::seconds(20));
        EXPECT_TRUE(holds) << "the keyboard is on \"" << titleOf(focusedWindow()) << "\"";
        took += holds;
        had = other.keys;
        type(XK_Escape);
        EXPECT_TRUE(waitFor([&] { return !windowShown("Quick Focus"); }, std::chrono::seconds(20))) << "Escape left Quick Focus open";
        EXPECT_EQ(other.keys, had) << "the other program heard the key typed for Quick Focus";
        if (HasFailure()) break;
    }
    RecordProperty("quickFocusTookTheKeyboard", std::to_string(took) + " of " + std::to_string(shows));
    onPeerEvent = nullptr;
    EXPECT_FALSE(exited()) << programLog();
}

// While another process of the user floods the program's socket with connections that send
// nothing, the desktop's hot key still works: the start it runs hands Quick Focus over and ends.
TEST_F(ProgramOnX11, IdleConnectionsFloodingTheSocketLeaveQuickFocusAnswering) {
    PrivateBus bus;
    // With the descriptor limit a desktop login gives its programs, which a thousand connections
    // would use up.
    rlimit before{};
    ::getrlimit(RLIMIT_NOFILE, &before);
    rlimit login{std::min<rlim_t>(1024, before.rlim_max), before.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &login);
    start(Xvfb::displayName(), bus.address());
    ::setrlimit(RLIMIT_NOFILE, &before);
    ASSERT_TRUE(waitFor([&] { return windowShown("Welcome to ORVANE"); })) << programLog();
    const fs::path socket = home.data / "Kestrune" / "Instance" / "Kestrune.lock.socket";
    ASSERT_TRUE(waitFor([&] { return fs::exists(socket); })) << programLog();

    SocketFlood flood;
    ASSERT_TRUE(flood.start(socket));
    ASSERT_TRUE(flood.waitUntilOpen()) << "the program stopped taking connections\n" << programLog();
    pid_t hotKey = spawnWith({programPath().string(), "--quick-focus"}, home.environment(Xvfb::displayName(), bus.address()), home.log);
    ASSERT_GT(hotKey, 0);
    std::optional<int> handedOver;
    EXPECT_TRUE(waitFor([&] {
        int status = 0;
        if (!handedOver && ::waitpid(hotKey, &status, WNOHANG) == hotKey) handedOver = status;
        return handedOver && windowShown("Quick Focus");
    })) << programLog();
    if (!handedOver) stopProcess(hotKey, SIGKILL);
    ASSERT_TRUE(handedOver);
    EXPECT_TRUE(WIFEXITED(*handedOver) && WEXITSTATUS(*handedOver) == 0) << programLog();
    EXPECT_FALSE(exited()) << programLog();
}

// The copy that runs is held busy (stopped) past the limit a later start waits for its answer: the
// start ends, told the copy has its request, having launched nothing beside it (no second copy,
// no alert); the copy, going on, hides Quick Focus for that press, and only once: the next press
// shows it again.
TEST_F(ProgramOnX11, AStartTheBusyCopyAnswersTooLateEndsAndItsPressTogglesQuickFocusOnce) {
    PrivateBus bus;
    const ::Window panel = startShowingQuickFocus(bus);
    ASSERT_NE(panel, None) << programLog();
    auto quickFocus = [&] { return spawnWith({programPath().string(), "--quick-focus"}, home.environment(Xvfb::displayName(), bus.address()), home.log); };

    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    pid_t later = quickFocus();
    ASSERT_GT(later, 0);
    std::optional<int> ended = endOf(later);
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(ended) << "the start still runs beside the busy copy\n" << programLog();
    EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << programLog();
    ASSERT_TRUE(caughtUp(panel)) << programLog();
    EXPECT_TRUE(waitFor([&] { return !windowShown("Quick Focus"); })) << programLog();

    later = quickFocus();
    ASSERT_GT(later, 0);
    ended = endOf(later);
    ASSERT_TRUE(ended) << programLog();
    ASSERT_TRUE(caughtUp(panel)) << programLog();
    EXPECT_TRUE(waitFor([&] { return windowShown("Quick Focus"); })) << "the busy press was carried out twice\n" << programLog();
    EXPECT_FALSE(windowShown("Another copy of ORVANE is running.")) << programLog();
    EXPECT_FALSE(exited()) << programLog();
}

// The hot key pressed twice while no copy ran: two starts at once. One copy runs and shows Quick
// Focus; the other hands its request to it once it listens, and ends without a word.
TEST_F(ProgramOnX11, TwoStartsForQuickFocusAtOnceLeaveOneCopyShowingIt) {
    PrivateBus bus;
    auto environment = home.environment(Xvfb::displayName(), bus.address());
    pid_t starts[2] = {spawnWith({programPath().string(), "--quick-focus"}, environment, home.log),
                       spawnWith({programPath().string(), "--quick-focus"}, environment, home.log)};
    ASSERT_TRUE(starts[0] > 0 && starts[1] > 0);
    std::optional<int> ended;
    pid_t endedStart = -1;
    pid = -1;  // neither is the fixture's program until one has ended
    bool one = waitFor([&] {
        int status = 0;
        for (pid_t start : starts)
            if (!ended && ::waitpid(start, &status, WNOHANG) == start) {
                ended = status;
                endedStart = start;
            }
        return ended.has_value();
    });
    if (!one) {
        for (pid_t start : starts) stopProcess(start, SIGKILL);
        FAIL() << "both starts still run (one says another copy is running?)\n" << programLog();
    }
    pid = endedStart == starts[0] ? starts[1] : starts[0];
    EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << programLog();
    EXPECT_TRUE(waitFor([&] { return windowShown("Quick Focus"); })) << programLog();
    EXPECT_FALSE(exited()) << "the copy that ran ended\n" << programLog();
}


// One copy runs on a store however the starts reach it: the first press of the hot key starts it
// and shows Quick Focus, and each later press hands its request to that copy and ends. The folder
// beside the store is a link, and the starts come from two homes that share the data folder, each
// with a runtime folder of its own, or without a runtime folder (su, ssh, cron); the folder beside
// the store lies on a data path too long for a socket's address, or is closed to writes with its
// lock file in it (its socket then lies in the runtime folder, where starts of the same home find
// it). Where the lock cannot be held beside the store (its folder another user's, or closed to
// writes before a lock file was made in it), no start opens the store: each says why.
// (Another user's folder in the shared temporary folder and a link that leads nowhere usable are
// the lock's own tests.)
TEST_F(ProgramOnX11, OneCopyRunsOnAStoreForFiveQuickFocusStartsHoweverTheyReachIt) {
    namespace fs = std::filesystem;
    constexpr uid_t otherUser = 65534;
    const bool root = ::getuid() == 0;
    enum class Start { ownHome, otherHome, noRuntimeFolder };
    struct Case {
        const char* where;
        std::function<void(const fs::path& instance)> instance{};
        Start later = Start::ownHome;  // how the second and fourth starts come
        bool longDataPath = false;
        bool closedToWrites = false;  // root would write there all the same: it runs without that power
        bool anotherUsersFolder = false;
        bool runs = true;
    };
    auto linkElsewhere = [](const fs::path& i) {
        fs::create_directory(i.parent_path() / "elsewhere");
        ::chmod((i.parent_path() / "elsewhere").c_str(), 0700);
        fs::create_directory_symlink("elsewhere", i);
    };
    const Case cases[] = {
        {"a link beside the store, starts from two homes", linkElsewhere, Start::otherHome},
        {"a link beside the store, starts without a runtime folder", linkElsewhere, Start::noRuntimeFolder},
        {"a data path too long for a socket's address, starts from two homes", {}, Start::otherHome, true},
        {"a folder beside the store closed to writes, with its lock file",
         [](const fs::path& i) {
             fs::create_directory(i);
             std::ofstream(i / "Kestrune.lock.lock").close();
             ::chmod((i / "Kestrune.lock.lock").c_str(), 0600);
             ::chmod(i.c_str(), 0500);
         },
         Start::ownHome, false, true},
        {"a folder beside the store that is another user's",
         [](const fs::path& i) {
             fs::create_directory(i);
             ASSERT_EQ(::chown(i.c_str(), otherUser, otherUser), 0);
         },
         Start::otherHome, false, false, true, false},
        {"a folder beside the store closed to writes before its lock file was made",
         [](const fs::path& i) { fs::create_directory(i), ::chmod(i.c_str(), 0500); }, Start::ownHome, false, true, false, false},
    };
    PrivateBus bus;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        if (!root && c.anotherUsersFolder) {
            std::cout << "[  SKIPPED ] " << c.where << ": playing a second local user needs root\n";
            continue;
        }
        ProgramHome place, other;
        if (c.longDataPath) {
            place.data = place.home / std::string(100, 'd');
            fs::create_directories(place.data);
        }
        place.completeFirstRun();
        const fs::path instance = place.data / "Kestrune" / "Instance";
        if (c.instance) {
            fs::create_directories(instance.parent_path());
            c.instance(instance);
        }
        std::vector<std::string> command{programPath().string(), "--quick-focus"};
        if (c.closedToWrites && root)
            command.insert(command.begin(), {"setpriv", "--inh-caps=-dac_override,-dac_read_search",
                                             "--bounding-set=-dac_override,-dac_read_search", "--"});
        // The other home shares this one's data folder and keeps its own runtime, settings and cache.
        auto otherVariables = other.environment(Xvfb::displayName(), bus.address());
        otherVariables["XDG_DATA_HOME"] = place.data;
        auto withoutRuntime = environmentWith(place.environment(Xvfb::displayName(), bus.address()));
        std::erase_if(withoutRuntime, [](const std::string& v) { return v.starts_with("XDG_RUNTIME_DIR="); });
        std::erase_if(withoutRuntime, [](const std::string& v) { return v.starts_with("TMPDIR="); });
        withoutRuntime.push_back("TMPDIR=" + (place.home / "tmp").string());
        fs::create_directories(place.home / "tmp");
        auto variablesFor = [&](Start start) {
            switch (start) {
            case Start::otherHome: return environmentWith(otherVariables);
            case Start::noRuntimeFolder: return withoutRuntime;
            case Start::ownHome: break;
            }
            return environmentWith(place.environment(Xvfb::displayName(), bus.address()));
        };
        auto quickFocus = [&](Start start) { return spawnWithExactly(command, variablesFor(start), place.log); };
        auto said = [&] { return "the program said:\n" + contentsOf(place.log); };

        exitStatus.reset();
        pid = quickFocus(Start::ownHome);
        ASSERT_GT(pid, 0);
        if (!c.runs) {
            // Said before the store is opened, and nothing shown of the program.
            ASSERT_TRUE(waitFor([&] { return windowShown("ORVANE cannot make sure that only one copy of it runs."); })) << said();
            EXPECT_FALSE(windowShown("Quick Focus")) << said();
            stopProcess(pid, SIGKILL);
            exitStatus = 0;
            ::chmod(instance.c_str(), 0700);
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return windowShown("Quick Focus"); })) << said();
        // Each later press hands its request to the copy that runs, which hides or shows Quick
        // Focus, and ends.
        for (int press = 2; press <= 5; ++press) {
            SCOPED_TRACE("press " + std::to_string(press));
            pid_t start = quickFocus(press % 2 == 0 ? c.later : Start::ownHome);
            ASSERT_GT(start, 0);
            std::optional<int> ended = endOf(start);
            ASSERT_TRUE(ended) << "a second copy runs\n" << said();
            EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << said();
            const bool shows = press % 2 == 1;
            ASSERT_TRUE(waitFor([&] { return windowShown("Quick Focus") == shows; })) << said();
        }
        EXPECT_FALSE(exited()) << said();
        stopProcess(pid, SIGKILL);
        exitStatus = 0;
        ::chmod(instance.c_str(), 0700);
    }
}

// The hot key pressed while the launch's alert about the settings file waits: the start that
// carried the request ends at once, and Quick Focus shows once the alert is answered.
TEST_F(ProgramOnX11, QuickFocusAskedForDuringTheLaunchAlertShowsOnceItIsAnswered) {
    home.completeFirstRun();
    fs::create_directories(home.config / "Kestrune");
    std::ofstream(home.config / "Kestrune" / "defaults.json") << "{\"appearance.theme\":\"cream\",\"pet.enabled\":tr";
    PrivateBus bus;
    start(Xvfb::displayName(), bus.address());
    const std::string alert = "ORVANE could not read all of your settings.";
    ASSERT_TRUE(waitFor([&] { return windowShown(alert); })) << programLog();

    pid_t later = spawnWith({programPath().string(), "--quick-focus"}, home.environment(Xvfb::displayName(), bus.address()), home.log);
    ASSERT_GT(later, 0);
    std::optional<int> ended = endOf(later);
    ASSERT_TRUE(ended) << programLog();
    EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << programLog();
    EXPECT_FALSE(windowShown("Quick Focus"));

    // Closed as by its title bar's button, which answers OK.
    for (::Window w : programWindows())
        if (titleOf(w) == alert) sendProtocol(w, "WM_DELETE_WINDOW", CurrentTime);
    EXPECT_TRUE(waitFor([&] { return windowShown("Quick Focus") && !windowShown(alert); })) << programLog();
    EXPECT_FALSE(exited()) << programLog();
}

namespace {

// The page a sidebar tab shows, by its identifier: World opens on its live world.
std::string pageOf(DashboardSection section) {
    return section == DashboardSection::world ? "dashboard.liveWorld" : "dashboard." + std::string(toString(section));
}
std::string pageOf(DashboardSettingsSection section) { return "dashboard.settings." + std::string(toString(section)); }

const std::vector<DashboardSection> sidebarOrder{DashboardSection::today, DashboardSection::world, DashboardSection::progress,
                                                 DashboardSection::history, DashboardSection::settings};

enum class Way { pointer, keys, action };

std::string nameOf(Way way) { return way == Way::pointer ? "a click" : way == Way::keys ? "the keys" : "the accessible action"; }

const ReadElement* withIdentifier(const std::vector<ReadElement>& all, const std::string& identifier) {
    auto found = std::find_if(all.begin(), all.end(), [&](const ReadElement& e) { return e.identifier == identifier; });
    return found == all.end() ? nullptr : &*found;
}

// The dashboard of the program as a person starts it, on the X server under its window manager,
// with Orca listening: each sidebar page and each Settings section opened by a click, by the keys
// (the arrows along either list of tabs, Ctrl+, for Settings) and by its accessible action, first
// as the window opens on a screen of 1024 × 600, then in the window made 1200 × 720 (past that
// screen's edge, as the X server's screen holds it) and in one given its first size back. Before
// each move from a section of Settings the section is scrolled down as far as the wheel takes it;
// the page opened shows from its top, and alone.
struct DashboardPagesOnX11 : ProgramWithOrca {
    ::Window dashboard = None;
    DashboardSection section = DashboardSection::today;
    DashboardSettingsSection open = DashboardSettingsSection::timer;
    // Settings' sections as its list shows them, and where the next one chosen is taken from.
    std::vector<DashboardSettingsSection> sections;
    std::size_t nextSection = 0;
    enum class Keyboard { elsewhere, sidebar, sections } keyboard = Keyboard::elsewhere;
    // The window as the reader last found it, with the page shown: where its tabs are.
    std::vector<ReadElement> last;

    std::string shownPage() const { return section == DashboardSection::settings ? pageOf(open) : pageOf(section); }
    std::vector<std::string> pages() const {
        std::vector<std::string> all;
        for (DashboardSection s : sidebarOrder)
            if (s != DashboardSection::settings) all.push_back(pageOf(s));
        for (DashboardSettingsSection s : allDashboardSettingsSections) all.push_back(pageOf(s));
        return all;
    }

    // On a screen of 1024 × 600, the smallest the dashboard fits.
    void openDashboard() {
        addMonitor("ORVANE-SMALL", {0, 0, 1024, 600}, true);
        if (HasFatalFailure()) return;
        startAt(1);
        AtspiClient::shared(a11y.address()).listen("object:state-changed:focused");
        dashboard = openTheDashboard();
        if (dashboard == None) return;
        expectOpened("as the window opens");
        keyboard = Keyboard::sidebar;   // on Today's tab, the window's first control
        for (const auto& group : dashboardSettingsGroups())
            for (DashboardSettingsSection s : group.sections) sections.push_back(s);
    }

    // Why the page shown does not show from its top ("" when it does): a section's title lies
    // more than its margin below the column's top (or above it), or something of a sidebar page
    // lies above the page's top.
    std::string notAtItsTop(const std::vector<ReadElement>& all) const {
        const ReadElement* page = withIdentifier(all, shownPage());
        if (!page) return "not shown";
        if (section == DashboardSection::settings) {
            const ReadElement* column = withIdentifier(all, "dashboard.settings");
            const ReadElement* heading = nullptr;
            for (const ReadElement* e = page; e-- != all.data() && !heading;)
                if (e->name == title(open) && e->role != ATSPI_ROLE_PAGE_TAB) heading = e;
            if (!column || !heading) return "no title over the page";
            const int below = heading->onScreen.y - column->onScreen.y;
            return below >= 0 && below <= 40 ? "" : "its title lies " + std::to_string(below) + " px below the column's top";
        }
        for (const ReadElement* e = page + 1; e != all.data() + all.size() && e->depth > page->depth; ++e)
            if (e->onScreen.height > 0 && e->onScreen.y < page->onScreen.y - 1)
                return "\"" + e->name + "\" lies " + std::to_string(page->onScreen.y - e->onScreen.y) + " px above the page's top";
        return "";
    }

    // Waits until the page of `section` (and `open`) shows, and no other, and checks its top.
    void expectOpened(const std::string& how) {
        const std::string page = shownPage();
        SCOPED_TRACE(page + " opened by " + how);
        std::vector<ReadElement> all;
        std::vector<std::string> shown;
        const auto others = pages();
        caughtUp(dashboard);
        bool alone = false;
        waitFor([&] {
            if (alone) return true;   // asked once more as the wait ends: read once is enough
            all = read("ORVANE", false);
            shown.clear();
            for (const std::string& p : others)
                if (withIdentifier(all, p)) shown.push_back(p);
            return alone = shown == std::vector<std::string>{page} && notAtItsTop(all).empty();
        }, std::chrono::seconds(20));
        last = all;
        if (alone) return;
        std::string seen;
        for (const auto& p : shown) seen += " " + p;
        ADD_FAILURE() << "shown:" << seen << "; " << notAtItsTop(all);
    }

    // The wheel turned down over the section of Settings shown, as far as it goes, once the program
    // has seen it. (Each sidebar page is a view of its own, which starts afresh.)
    void scrollDown() {
        if (section != DashboardSection::settings) return;
        const ReadElement* page = withIdentifier(last, shownPage());
        const ReadElement* column = withIdentifier(last, "dashboard.settings");
        if (!page || !column) return;
        const int x = page->onScreen.x + page->onScreen.width / 2, y = column->onScreen.y + 150;
        for (int turn = 0; turn < 12; ++turn) click(x, y, 5);
        caughtUp(dashboard);
    }

    // The tab named `name` (a page's or a section's): clicked where the screen shows it, or its
    // action done as a screen reader does it.
    void pressTab(const std::string& name, Way way) {
        if (way == Way::action) {
            ASSERT_TRUE(asReader<bool>([name] {
                return pressFirst([&](AtspiAccessible* a) { return AtspiClient::name(a) == name && AtspiClient::role(a) == ATSPI_ROLE_PAGE_TAB; });
            })) << "no action on the tab " << name;
            return;
        }
        // The tabs stand where they stood: a page scrolls beside them.
        auto tab = std::find_if(last.begin(), last.end(), [&](const ReadElement& e) { return e.name == name && e.role == ATSPI_ROLE_PAGE_TAB; });
        ASSERT_NE(tab, last.end()) << "no tab " << name;
        click(tab->onScreen.x + tab->onScreen.width / 2, tab->onScreen.y + tab->onScreen.height / 2);
    }

    void shiftTab() {
        key(XK_Shift_L, true);
        type(XK_Tab);
        key(XK_Shift_L, false);
    }
    // An arrow along the list of tabs that holds the keyboard: Orca says the tab it reaches, whose
    // page opens.
    void arrow(KeySym sym, const std::string& tab) {
        const std::size_t mark = orca->spoken().size();
        type(sym);
        expectOpened("the keys");
        EXPECT_TRUE(waitFor([&] { return orca->said(tab + " page tab", mark); }, std::chrono::seconds(20))) << orca->transcript(mark);
    }
    // Puts the keyboard on the sidebar's tab of the page shown.
    void keyboardToTheSidebar() {
        if (keyboard == Keyboard::sidebar) return;
        if (keyboard == Keyboard::sections) {
            // Back past the search field to the sidebar's one stop, its Settings tab.
            shiftTab();
            shiftTab();
            ASSERT_TRUE(waitFor([&] { return focusedElement() == "Settings"; }, std::chrono::seconds(20))) << focusTrail();
        } else {
            ASSERT_TRUE(tabTo(std::string(title(section)), 60)) << focusTrail();
        }
        keyboard = Keyboard::sidebar;
    }

    void showPage(DashboardSection target, Way way) {
        if (way != Way::keys) {
            scrollDown();
            pressTab(std::string(title(target)), way);
            section = target;
            expectOpened(nameOf(way));
            return;
        }
        // Ctrl+, opens Settings from any page, the keyboard on its open section's tab.
        if (target == DashboardSection::settings && section != DashboardSection::history) {
            scrollDown();
            const std::size_t mark = orca->spoken().size();
            key(XK_Control_L, true);
            type(XK_comma);
            key(XK_Control_L, false);
            section = target;
            expectOpened("Ctrl+,");
            EXPECT_TRUE(waitFor([&] { return orca->said(std::string(title(open)) + " page tab", mark); }, std::chrono::seconds(20)))
                << orca->transcript(mark);
            keyboard = Keyboard::sections;
            return;
        }
        keyboardToTheSidebar();
        if (HasFatalFailure()) return;
        auto at = [](DashboardSection s) { return std::find(sidebarOrder.begin(), sidebarOrder.end(), s) - sidebarOrder.begin(); };
        while (section != target) {
            scrollDown();
            const bool down = at(target) > at(section);
            section = sidebarOrder[at(section) + (down ? 1 : -1)];
            arrow(down ? XK_Down : XK_Up, std::string(title(section)));
        }
    }

    // Another section of Settings, shown now.
    void showAnotherSection(Way way) {
        scrollDown();
        if (way != Way::keys) {
            if (sections[nextSection % sections.size()] == open) ++nextSection;
            open = sections[nextSection++ % sections.size()];
            pressTab(std::string(title(open)), way);
            expectOpened(nameOf(way));
            return;
        }
        if (keyboard != Keyboard::sections) {
            // Past the search field to the list's one stop, the open section's tab.
            type(XK_Tab);
            type(XK_Tab);
            ASSERT_TRUE(waitFor([&] { return focusedElement() == title(open); }, std::chrono::seconds(20))) << focusTrail();
            keyboard = Keyboard::sections;
        }
        auto at = std::find(sections.begin(), sections.end(), open) - sections.begin();
        const bool down = at + 1 < std::ptrdiff_t(sections.size());
        open = sections[at + (down ? 1 : -1)];
        arrow(down ? XK_Down : XK_Up, std::string(title(open)));
    }

    // Each page of `froms`, then Settings after it and another section after that, by `way`.
    void walk(Way way, const std::vector<DashboardSection>& froms) {
        SCOPED_TRACE(nameOf(way));
        for (DashboardSection from : froms) {
            showPage(from, way);
            showPage(DashboardSection::settings, way);
            showAnotherSection(way);
            if (HasFatalFailure()) return;
        }
    }
    void resize(int width, int height) {
        XMoveResizeWindow(peer, dashboard, 40, 40, unsigned(width), unsigned(height));
        XSync(peer, False);
        ASSERT_TRUE(waitFor([&] {
            auto now = rootGeometry(dashboard);
            return now.width == width && now.height == height;
        })) << "the window manager kept the dashboard's size";
        ASSERT_TRUE(waitFor([&] {
            last = read("ORVANE", false);
            return !last.empty() && last.front().onScreen.width == width && last.front().onScreen.height == height;
        })) << "the screen reader finds the window at its old size";
        keyboard = Keyboard::elsewhere;   // where it was, wherever that is: looked for again
    }
};

} // namespace

TEST_F(DashboardPagesOnX11, EveryPageOpensAtItsTopByEveryWayAfterEveryOtherAndAfterAResize) {
    openDashboard();
    if (HasFatalFailure()) return;
    const XRectangle opened = rootGeometry(dashboard);
    // The walk would see a page opened where the one before it was scrolled to: the wheel takes
    // Settings' Timer page, the longest, down.
    showPage(DashboardSection::settings, Way::action);
    scrollDown();
    EXPECT_NE(notAtItsTop(read("ORVANE", false)), "") << "the wheel left the Timer page at its top";
    showPage(DashboardSection::today, Way::action);
    // Settings after each other page as the window opens; after Today and History (the first
    // and the last of the others) once it has changed its size.
    const std::vector<DashboardSection> everyOther{DashboardSection::today, DashboardSection::world, DashboardSection::progress,
                                                   DashboardSection::history};
    const std::vector<DashboardSection> firstAndLast{DashboardSection::today, DashboardSection::history};
    struct Phase {
        const char* name;
        int width, height;
        const std::vector<DashboardSection>& froms;
    };
    for (const Phase& phase : {Phase{"as opened", 0, 0, everyOther}, Phase{"made 1200 × 720", 1200, 720, firstAndLast},
                               Phase{"given its first size back", opened.width, opened.height, firstAndLast}}) {
        SCOPED_TRACE(phase.name);
        if (phase.width) resize(phase.width, phase.height);
        if (HasFatalFailure()) return;
        for (Way way : {Way::keys, Way::pointer, Way::action}) {
            walk(way, phase.froms);
            if (HasFatalFailure()) return;
        }
    }
    screenshot(dashboard, "dashboard-pages-walked");
    kill(pid, SIGTERM);
    EXPECT_TRUE(waitForExit()) << programLog();
}

} // namespace program_on_x11_test
