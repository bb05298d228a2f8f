// The program through XWayland on real Wayland compositors nested in a private X server: weston,
// whose window manager takes no desktop windows; KWin with Plasma's own portal, and GNOME Shell
// with its settings daemon's custom keybindings, which deliver the hot key while a Wayland-native
// terminal has the keyboard; KWin with Plasma's shell, which draws the desktop as a Wayland program.

#include "NestedCompositor.h"

#include "app/services/GlobalHotKeyMonitor.h"
#include "app/windows/QuickFocusWindowController.h"
#include "platform/dbus/Bus.h"
#include "platform/dbus/GSettingsAccess.h"
#include "platform/foundation/Json.h"
#include "platform/display/DrawingContent.h"
#include "platform/display/X11Host.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/system/SingleInstanceLock.h"
#include "platform/system/detail/BackdropTargets.h"
#include "platform/ui/AccessibilityTree.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/ViewGraph.h"
#include "support/ChildProcess.h"
#include "support/PixelChange.h"
#include "support/PrivateBus.h"
#include "support/ProcessSettings.h"
#include "support/ProgramHome.h"
#include "support/StoredSession.h"
#include "support/TempDirectory.h"
#include "support/TestWindowManager.h"
#include "wallpaper/WallpaperWindowController.h"

#include <X11/keysym.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

// After the rest: Xlib's macros (None, Bool) would break them.
#include "support/ProgramWindows.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>
#include <thread>

namespace wayland_session_test {

using namespace orvane;
using namespace orvane::testing;
namespace fs = std::filesystem;

namespace {

struct OnCompositor : ::testing::Test {
    platform::MainRunLoop loop;
    std::unique_ptr<NestedCompositor> compositor;
    std::unique_ptr<platform::display::DisplayHost> host;

    void open(NestedCompositor::Kind kind, const std::string& bus = {}, std::map<std::string, std::string> environment = {},
              int scale = 1) {
        compositor = std::make_unique<NestedCompositor>(kind, bus, std::move(environment), scale);
        if (!compositor->problem().empty()) GTEST_SKIP() << compositor->problem();
        host = platform::display::X11Host::open(loop, compositor->xwaylandDisplay());
        ASSERT_TRUE(host) << "cannot open " << compositor->xwaylandDisplay();
    }
    void TearDown() override {
        host.reset();
        compositor.reset();
    }
    // Types `key` once the compositor's window manager has caught up with what went before: true
    // when its `byte` reached the terminal writing to `received`. Typed once: a key lost is not
    // made good by typing again.
    bool typedIntoTerminal(const fs::path& received, unsigned long key, char byte) {
        if (!compositor->windowManagerCaughtUp()) return false;
        std::size_t seen = contentsOf(received).size();
        compositor->type({}, key);
        return within(20, [&] { return contentsOf(received).find(byte, seen) != std::string::npos; });
    }
    // Whether the program started in `home` has come to listen for later starts.
    bool listens(const ProgramHome& home) {
        return within(90, [&] { return fs::exists(home.data / "Kestrune" / "Instance" / "Kestrune.lock.socket"); });
    }
    template <class F> bool spin(F done, double seconds = 30) {
        bool late = false;
        auto limit = loop.oneShot(seconds, [&] { late = true; });
        auto stir = loop.repeating(0.05, [] {});
        bool met = false;
        loop.runUntil([&] { return (met = done()) || late; });
        return met;
    }
};

} // namespace

namespace {

// The program's environment in the session, with the folders of `home` (the session's runtime
// folder kept: the compositor's sockets are there).
std::map<std::string, std::string> programEnvironment(const NestedCompositor& compositor, const ProgramHome& home, const std::string& bus) {
    auto environment = compositor.sessionEnvironment(bus);
    for (const auto& [name, value] : home.variables(bus))
        if (name != "XDG_RUNTIME_DIR") environment[name] = value;
    return environment;
}

// The bottom of weston's own panel along the output's top, whose clock changes by itself.
int belowWestonsPanel(int outputScale) { return 32 * outputScale; }

// Not the faint shadow weston draws around a window, offset downwards.
constexpr int beyondShadow = 48;
bool clearlyDiffer(unsigned long a, unsigned long b) { return orvane::testing::channelsDiffer(a, b, beyondShadow); }

// The output's pixels below weston's panel that clearly differ between two readings: their box,
// and how many they are.
using Change = orvane::testing::PixelChange;
Change changeBetween(const NestedCompositor::Output& before, const NestedCompositor::Output& now, int below) {
    return orvane::testing::pixelChange(before, now, beyondShadow, below);
}

// What the output shows once weston has ended fading what came or went; `pause` lets time pass.
NestedCompositor::Output stillOutput(const NestedCompositor& compositor, const std::function<void()>& pause) {
    auto before = compositor.output();
    for (bool still = false; !still;) {
        pause();
        auto now = compositor.output();
        still = now.pixels == before.pixels;
        before = std::move(now);
    }
    return before;
}

} // namespace

// weston frames every X11 window and raises it when clicked: no forest window goes up there, and
// without a portal to take a backdrop there is no forest at all. Quick Focus shows on weston's
// screen each time it is asked for, at one and at twice the pixels: in the middle of the screen,
// whole within it, and with the keyboard.
TEST_F(OnCompositor, OnWestonNoForestWindowCoversTheUsersWindowsAndQuickFocusShowsCentred) {
    open(NestedCompositor::Kind::weston);
    EXPECT_FALSE(host->takesDesktopWindows());

    StoredSession session(loop);
    WallpaperWindowController::Options options;
    options.currentDesktop = "";
    options.waylandSession = true;
    WallpaperWindowController wallpaper(*session.controller, *host, loop, options);
    wallpaper.apply(session.controller->wallpaperSettings().get());
    spin([&] { return false; }, 1);
    EXPECT_TRUE(wallpaper.renderWindows().empty());
    for (const auto& window : host->windows()) EXPECT_NE(window->kind(), platform::display::WindowKind::desktop);

    for (int scale : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << scale << "x");
        ScopedEnvironment environment;
        environment.set("GDK_SCALE", std::to_string(scale));
        auto scaled = platform::display::X11Host::open(loop, compositor->xwaylandDisplay());
        ASSERT_TRUE(scaled);
        auto screen = scaled->primaryScreen();
        ASSERT_TRUE(screen);
        QuickFocusWindowController quickFocus(*session.controller, *scaled, loop);
        for (int show = 1; show <= 3; ++show) {
            SCOPED_TRACE(::testing::Message() << "show " << show);
            auto before = stillOutput(*compositor, [&] { spin([] { return false; }, 0.3); });
            ASSERT_GT(before.width, 0);
            quickFocus.show();
            auto* panel = quickFocus.panel();
            ASSERT_TRUE(panel);
            const auto frame = panel->frame();
            EXPECT_EQ(frame.intersection(screen->visibleFrame), frame) << "Quick Focus reaches out of the screen";
            const double panelPixels = frame.width * scale * frame.height * scale;
            Change shown;
            ASSERT_TRUE(spin([&] {
                shown = changeBetween(before, compositor->output(), belowWestonsPanel(1));
                return shown.count > panelPixels * 0.6;
            }, 30)) << "Quick Focus never showed";
            // The output shows the X screen at its own pixels.
            EXPECT_NEAR(shown.midX(), screen->visibleFrame.midX() * scale, 4) << shown.left << ".." << shown.right;
            EXPECT_NEAR(shown.midY(), screen->visibleFrame.midY() * scale, 4) << shown.top << ".." << shown.bottom;
            EXPECT_TRUE(spin([&] { return panel->isKey(); }, 10)) << "Quick Focus has the keyboard";
            auto withPanel = compositor->output();
            quickFocus.hide();
            EXPECT_TRUE(spin([&] { return changeBetween(withPanel, compositor->output(), belowWestonsPanel(1)).count > panelPixels * 0.6; }, 30))
                << "Quick Focus left the screen";
        }
    }
}

namespace {

// A connection to the compositor's X server, closed at the end of its scope.
struct XPeer {
    Display* x;
    explicit XPeer(const std::string& name) : x(XOpenDisplay(name.c_str())) {}
    ~XPeer() {
        if (x) XCloseDisplay(x);
    }
    XPeer(const XPeer&) = delete;
    XPeer& operator=(const XPeer&) = delete;
};

// Whether `ancestor` holds `window` (a frame its manager put it in), or is it.
bool isAncestorOf(Display* x, ::Window ancestor, ::Window window) {
    for (::Window at = window; at != None;) {
        if (at == ancestor) return true;
        ::Window r = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x, at, &r, &parent, &children, &count)) return false;
        if (children) XFree(children);
        at = parent == r ? None : parent;
    }
    return false;
}

// The program's viewable windows with their titles, each at its place on the root.
std::vector<std::pair<std::string, XWindowAttributes>> shownWindows(Display* x, pid_t program) {
    std::vector<std::pair<std::string, XWindowAttributes>> windows;
    for (::Window w : programWindows(x, program)) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(x, w, &a) || a.map_state != IsViewable) continue;
        ::Window child;
        XTranslateCoordinates(x, w, a.root, 0, 0, &a.x, &a.y, &child);
        char* name = nullptr;
        std::string title = XFetchName(x, w, &name) && name ? name : "";
        if (name) XFree(name);
        windows.emplace_back(title, a);
    }
    return windows;
}

// The views a window shows, brought up to date.
platform::ui::ViewGraph& viewsOf(platform::display::Window& window) {
    auto& content = dynamic_cast<platform::ui::ViewContent&>(*window.content());
    content.graph().update();
    return content.graph();
}

// Presses the control labelled `label` among `graph`'s views as a screen reader does; false when
// there is none.
bool pressLabelled(platform::ui::ViewGraph& graph, const std::string& label) {
    auto all = platform::ui::Inspected(graph.root()).findAll([&](const platform::ui::Node& n) { return n.accessibility.label == label; });
    return !all.empty() && platform::ui::accessibilityActivate(graph, &all.back().node());
}

} // namespace

// weston: the question Quick Focus asks of a running focus opens over Quick Focus with no maximise
// button, and answered (by Escape, or Return on "Keep Focusing") it leaves Quick Focus open with the keyboard while the
// focus runs on.
TEST_F(OnCompositor, OnWestonQuickFocusStaysOpenOnceItsQuestionIsAnswered) {
    open(NestedCompositor::Kind::weston);
    if (IsSkipped()) return;
    StoredSession session(loop);
    QuickFocusWindowController quickFocus(*session.controller, *host, loop);
    session.controller->startFocus();
    ASSERT_FALSE(session.controller->isIdle());
    auto pause = [&] { spin([] { return false; }, 0.3); };
    auto bare = stillOutput(*compositor, pause);
    quickFocus.show();
    auto* panel = quickFocus.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(spin([&] { return panel->isKey() && !panel->needsDisplay(); })) << "Quick Focus never had the keyboard";
    // Where the output shows Quick Focus, read from the screen as a person sees it.
    Change shownPanel;
    const double panelPixels = panel->frame().width * panel->frame().height;
    ASSERT_TRUE(spin([&] {
        shownPanel = changeBetween(bare, compositor->output(), belowWestonsPanel(1));
        return shownPanel.count > panelPixels * 0.6;
    })) << "Quick Focus never showed";
    auto withPanel = stillOutput(*compositor, pause);

    XPeer peer(compositor->xwaylandDisplay());
    Display* x = peer.x;
    ASSERT_TRUE(x);
    // Asked through the control's accessible action, as a screen reader asks it.
    std::shared_ptr<platform::display::Window> question;
    auto ask = [&] {
        question.reset();
        if (!pressLabelled(viewsOf(*panel), "Cancel Session")) return false;
        return spin([&] {
            question = panel->modalDialog();
            return question && question->isKey() && !question->needsDisplay();
        }, 60);
    };
    auto answeredAndStillOpen = [&](const char* how) {
        ASSERT_TRUE(spin([&] { return !panel->modalDialog() && panel->isKey(); }, 60))
            << how << ": the question " << (panel->modalDialog() ? "open" : "closed") << ", Quick Focus "
            << (panel->isVisible() ? "shown" : "hidden") << (panel->isKey() ? " with" : " without") << " the keyboard";
        EXPECT_TRUE(panel->isVisible()) << how;
        EXPECT_FALSE(session.controller->isIdle()) << how;
    };

    ASSERT_TRUE(ask()) << "the question " << (question ? "never took the keyboard" : "was never asked");
    auto q = static_cast<::Window>(question->nativeID());
    // It shows over Quick Focus (with the title bar weston adds above it), every time it is asked.
    // Its dark body over Quick Focus's differs little: a quarter of its pixels, its light title
    // bar and its buttons, tell it is there.
    auto showsOverThePanel = [&](const char* when) {
        const double questionPixels = question->frame().width * question->frame().height;
        Change shown;
        bool drawn = spin([&] {
            shown = changeBetween(withPanel, compositor->output(), belowWestonsPanel(1));
            return shown.count > questionPixels * 0.25;
        });
        ASSERT_TRUE(drawn) << when << ": the question never showed";
        // (What changes on Quick Focus itself as it lends the keyboard lies within it too.)
        EXPECT_TRUE(shown.left >= shownPanel.left - 8 && shown.right <= shownPanel.right + 8 && shown.top >= shownPanel.top - 40 &&
                    shown.bottom <= shownPanel.bottom + 8)
            << when << ": the question in " << shown.left << ".." << shown.right << " x " << shown.top << ".." << shown.bottom
            << ", Quick Focus in " << shownPanel.left << ".." << shownPanel.right << " x " << shownPanel.top << ".." << shownPanel.bottom;
    };
    showsOverThePanel("asked first");
    // Its buttons: weston draws a maximise button unless the decorations leave it out.
    {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Atom motif = XInternAtom(x, "_MOTIF_WM_HINTS", False);
        ASSERT_EQ(XGetWindowProperty(x, q, motif, 0, 5, False, motif, &type, &format, &count, &after, &data), Success);
        ASSERT_TRUE(data && count >= 3);
        auto* hints = reinterpret_cast<long*>(data);
        EXPECT_TRUE((hints[0] & 2) && (hints[2] & 64) == 0) << "flags " << hints[0] << ", decorations " << hints[2];
        XFree(data);
    }

    // A click on Quick Focus beside the question, which weston answers by raising Quick Focus: the
    // question comes back over it with the keyboard, and Escape answers it.
    {
        auto rootRect = [&](::Window w) {
            XWindowAttributes a{};
            XGetWindowAttributes(x, w, &a);
            ::Window child;
            XTranslateCoordinates(x, w, a.root, 0, 0, &a.x, &a.y, &child);
            return platform::display::Rect{double(a.x), double(a.y), double(a.width), double(a.height)};
        };
        auto p = rootRect(static_cast<::Window>(panel->nativeID())), d = rootRect(q);
        std::optional<platform::display::Point> beside;
        // Well inside its rounded corners, on nothing that acts: its bottom left, else its top left.
        for (platform::display::Point inside : {platform::display::Point{p.x + 40, p.maxY() - 40}, {p.x + 40, p.y + 40}})
            if (!beside && !d.insetBy(-8, -40).contains(inside)) beside = inside;
        ASSERT_TRUE(beside) << "the question covers Quick Focus";
        // Which of the two weston stacks above the other, by their frames on the root.
        auto questionOnTop = [&] {
            ::Window r = None, parent = None, *children = nullptr;
            unsigned count = 0;
            XQueryTree(x, DefaultRootWindow(x), &r, &parent, &children, &count);
            int at = -1, panelAt = -1;
            for (unsigned i = 0; i < count; ++i) {
                if (isAncestorOf(x, children[i], q)) at = int(i);
                if (isAncestorOf(x, children[i], static_cast<::Window>(panel->nativeID()))) panelAt = int(i);
            }
            if (children) XFree(children);
            return at > panelAt;
        };
        ASSERT_TRUE(questionOnTop());
        // The click took once weston raised Quick Focus, or the question went off screen to come back.
        XSelectInput(x, q, StructureNotifyMask);
        bool questionWent = false;
        // Clicked once weston has sent the pointer there into the X server.
        compositor->movePointer(int(beside->x), int(beside->y));
        ASSERT_TRUE(spin([&] {
            ::Window r, child;
            int rx = -1, ry = -1, wx, wy;
            unsigned mask;
            XQueryPointer(x, DefaultRootWindow(x), &r, &child, &rx, &ry, &wx, &wy, &mask);
            return rx == int(beside->x) && ry == int(beside->y);
        }, 60)) << "weston never sent the pointer over Quick Focus";
        compositor->click(int(beside->x), int(beside->y));
        ASSERT_TRUE(spin([&] {
            XEvent e;
            while (XCheckTypedWindowEvent(x, q, UnmapNotify, &e)) questionWent = true;
            return questionWent || !questionOnTop();
        }, 60)) << "the click never reached Quick Focus";
        EXPECT_TRUE(spin([&] { return questionOnTop() && question->isKey(); }, 60)) << "the question stays behind Quick Focus";
        showsOverThePanel("after a click on Quick Focus");
    }
    compositor->type({}, XK_Escape);
    answeredAndStillOpen("Escape");

    // Return on "Keep Focusing", which holds the keyboard focus as the question opens.
    ASSERT_TRUE(ask());
    showsOverThePanel("asked again");
    compositor->type({}, XK_Return);
    answeredAndStillOpen("Return on Keep Focusing");
}

// weston offers the program neither a tray nor a hot key: there a person asks for Quick Focus with
// `orvane --quick-focus` (from a terminal, or a launcher on weston's panel), which hands the
// request to the running copy. At weston's one and twice scale alike, each request shows Quick
// Focus drawn in the middle of the screen and whole, and the next one hides it. How long the
// pixels take to come after the command starts is said, not asserted: a loaded machine says
// little of it.
TEST_F(OnCompositor, OnWestonEachQuickFocusCommandShowsItWholeInTheMiddleOfTheScreen) {
    ASSERT_TRUE(fs::exists(programPath())) << programPath();
    for (int scale : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << "weston at " << scale << "x");
        host.reset();
        compositor.reset();
        open(NestedCompositor::Kind::weston, {}, {}, scale);
        if (IsSkipped()) return;
        PrivateBus bus;
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon is needed";
        ProgramHome home;
        home.completeFirstRun();
        auto environment = programEnvironment(*compositor, home, bus.address());
        pid_t program = spawnWith({programPath().string()}, environment, home.log);
        StopWhenDone stop{program};
        ASSERT_TRUE(listens(home)) << contentsOf(home.log);

        XPeer peer(compositor->xwaylandDisplay());
        Display* x = peer.x;
        ASSERT_TRUE(x);
        auto quickFocusWindow = [&]() -> std::optional<XWindowAttributes> {
            for (const auto& [title, a] : shownWindows(x, program))
                if (title == "Quick Focus") return a;
            return std::nullopt;
        };
        auto ask = [&] {
            pid_t command = spawnWith({programPath().string(), "--quick-focus"}, environment, home.log);
            int status = 0;
            if (!within(60, [&] { return ::waitpid(command, &status, WNOHANG) == command; })) {
                stopProcess(command, SIGKILL);
                ADD_FAILURE() << "the command never ended";
                return;
            }
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << contentsOf(home.log);
        };
        for (int show = 1; show <= 3; ++show) {
            SCOPED_TRACE(::testing::Message() << "show " << show);
            auto before = stillOutput(*compositor, [] { within(0.3, [] { return false; }); });
            ASSERT_GT(before.width, 0);
            auto asked = std::chrono::steady_clock::now();
            std::thread command(ask);
            Change shown;
            std::optional<XWindowAttributes> window;
            bool drawn = within(60, [&] {
                window = quickFocusWindow();
                if (!window) return false;
                shown = changeBetween(before, compositor->output(), belowWestonsPanel(scale));
                return shown.count > window->width * scale * window->height * scale * 0.6;
            });
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
            command.join();
            ASSERT_TRUE(drawn) << "Quick Focus never showed: " << (window ? "mapped, " : "not mapped, ") << shown.count << " pixels changed in "
                               << shown.left << "," << shown.top << ".." << shown.right << "," << shown.bottom << "\n" << contentsOf(home.log);
            RecordProperty("quickFocusDrawnAfterSeconds" + std::to_string(scale) + "x" + std::to_string(show), std::to_string(seconds));
            std::printf("weston at %dx, request %d: Quick Focus drawn %.3f s after the command started\n", scale, show, seconds);
            // Where it stands is read once weston has finished drawing: on a busy machine the
            // frame that first shows most of the panel can still hold other areas half repainted.
            auto after = stillOutput(*compositor, [] { within(0.3, [] { return false; }); });
            shown = changeBetween(before, after, belowWestonsPanel(scale));
            if (auto now = quickFocusWindow()) window = now;
            // XWayland shows the X screen at the output's scale: the middles are compared in the X
            // screen's pixels.
            const int width = DisplayWidth(x, DefaultScreen(x)), height = DisplayHeight(x, DefaultScreen(x));
            EXPECT_TRUE(window->x >= 0 && window->y >= 0 && window->x + window->width <= width && window->y + window->height <= height)
                << window->width << "x" << window->height << " at " << window->x << "," << window->y << " on " << width << "x" << height;
            EXPECT_NEAR(window->x + window->width / 2.0, width / 2.0, 4) << window->width << " wide at " << window->x;
            EXPECT_NEAR(window->y + window->height / 2.0, height / 2.0, 4) << window->height << " high at " << window->y;
            // The screen shows the panel where the window stands, whole.
            long inside = 0, outside = 0;
            for (int py = belowWestonsPanel(scale); py < after.height; ++py)
                for (int px = 0; px < after.width; ++px) {
                    if (!clearlyDiffer(after.at(px, py), before.at(px, py))) continue;
                    bool there = px >= window->x * scale && px < (window->x + window->width) * scale && py >= window->y * scale &&
                                 py < (window->y + window->height) * scale;
                    ++(there ? inside : outside);
                }
            EXPECT_GE(inside, long(0.9 * window->width * scale * window->height * scale))
                << "Quick Focus is not shown whole where its window stands: pixels changed in " << shown.left << ".." << shown.right
                << " x " << shown.top << ".." << shown.bottom << "; the window " << window->width << "x" << window->height << " at "
                << window->x << "," << window->y;
            // Beyond weston's shadow round the window: weston under a heavy load has been seen to
            // leave a stale image of the panel beside where it now stands. Said, not asserted.
            if (outside > long(0.1 * window->width * scale * window->height * scale))
                std::printf("weston at %dx, request %d: %ld pixels changed beside the panel, in %d..%d x %d..%d\n", scale, show, outside,
                            shown.left, shown.right, shown.top, shown.bottom);

            auto withPanel = compositor->output();
            ask();
            EXPECT_TRUE(within(60, [&] {
                return !quickFocusWindow() &&
                       changeBetween(withPanel, compositor->output(), belowWestonsPanel(scale)).count > window->width * scale * window->height * scale * 0.6;
            })) << "the next request did not hide Quick Focus";
        }
    }
}

// `orvane --quick-focus` on weston with no copy running starts one that shows Quick Focus. The
// pointer rests on weston's own background, where XWayland does not follow it: the X server still
// has it where it last left an X window, which Quick Focus now covers. No tooltip comes from that.
TEST_F(OnCompositor, OnWestonQuickFocusStartedColdShowsNoTooltip) {
    ASSERT_TRUE(fs::exists(programPath())) << programPath();
    for (int scale : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << "weston at " << scale << "x");
        host.reset();
        compositor.reset();
        open(NestedCompositor::Kind::weston, {}, {}, scale);
        if (IsSkipped()) return;
        PrivateBus bus;
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon is needed";
        ProgramHome home;
        home.completeFirstRun();
        // Below Quick Focus and left of it at either scale, on weston's background.
        auto before = compositor->output();
        compositor->movePointer(40, before.height - 30);

        pid_t program = spawnWith({programPath().string(), "--quick-focus"}, programEnvironment(*compositor, home, bus.address()), home.log);
        StopWhenDone stop{program};
        XPeer peer(compositor->xwaylandDisplay());
        Display* x = peer.x;
        ASSERT_TRUE(x);
        const int width = DisplayWidth(x, DefaultScreen(x)), height = DisplayHeight(x, DefaultScreen(x));
        // The program's windows on the screen, by title.
        auto shown = [&] {
            auto windows = shownWindows(x, program);
            std::erase_if(windows, [&](const auto& w) {
                const XWindowAttributes& a = w.second;
                return a.x + a.width <= 0 || a.y + a.height <= 0 || a.x >= width || a.y >= height;
            });
            return windows;
        };
        std::optional<XWindowAttributes> quickFocus;
        ASSERT_TRUE(within(90, [&] {
            for (const auto& [title, a] : shown())
                if (title == "Quick Focus") quickFocus = a;
            return quickFocus.has_value();
        })) << contentsOf(home.log);
        // Longer than a control's help waits for the pointer to rest.
        std::string others;
        within(3, [&] {
            for (const auto& [title, a] : shown())
                if (title != "Quick Focus")
                    others += "\"" + title + "\" " + std::to_string(a.width) + "x" + std::to_string(a.height) + " at " + std::to_string(a.x) + "," +
                              std::to_string(a.y) + "; ";
            return !others.empty();
        });
        EXPECT_TRUE(others.empty()) << "beside Quick Focus (" << quickFocus->width << "x" << quickFocus->height << " at " << quickFocus->x << ","
                                    << quickFocus->y << ") the screen shows " << others;
    }
}

// Quick Focus shown again on weston, with the pointer resting where its "Work" row comes: the X
// server first has the pointer where it last left Quick Focus, then where weston puts it as it
// sends it into the window. No tooltip comes from either until the pointer moves; once it moves
// over the row and rests, the row's help shows.
TEST_F(OnCompositor, OnWestonQuickFocusShownAgainUnderARestingPointerShowsNoTooltipUntilItMoves) {
    platform::RunLoop::setMain(&loop);  // where the views' help waits
    struct Unset {
        ~Unset() { platform::RunLoop::setMain(nullptr); }
    } unset;
    open(NestedCompositor::Kind::weston);
    if (IsSkipped()) return;
    StoredSession session(loop);
    QuickFocusWindowController quickFocus(*session.controller, *host, loop);
    quickFocus.show();
    auto* panel = quickFocus.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(spin([&] { return panel->isKey() && !panel->needsDisplay(); })) << "Quick Focus never had the keyboard";
    // The row once Quick Focus has laid it out where it stays (its rows come in moving).
    std::optional<platform::display::Rect> row, before;
    ASSERT_TRUE(spin([&] {
        before = std::exchange(row, std::nullopt);
        for (auto& n : platform::ui::Inspected(viewsOf(*panel).root()).findAll([](const platform::ui::Node& n) { return n.help == "Work"; }))
            if (!row || n.frame().width > row->width) row = n.frame();
        auto size = panel->frame().size();
        return row && row == before && row->x >= 0 && row->y >= 0 && row->maxX() <= size.width && row->maxY() <= size.height;
    })) << "Quick Focus shows no \"Work\" row";
    XPeer peer(compositor->xwaylandDisplay());
    ASSERT_TRUE(peer.x);
    // Where the X server has the pointer, in its root's pixels (weston's output at one scale).
    auto xPointer = [&] {
        ::Window root, child;
        int x = 0, y = 0, wx, wy;
        unsigned mask;
        XQueryPointer(peer.x, DefaultRootWindow(peer.x), &root, &child, &x, &y, &wx, &wy, &mask);
        return std::pair{x, y};
    };
    auto onRoot = [&](platform::display::Point inPanel) {
        auto frame = panel->frame();
        double top = host->primaryScreen()->frame.maxY() - frame.maxY();
        return std::pair{int(frame.x + inPanel.x), int(top + inPanel.y)};
    };
    auto tooltips = [&] {
        auto all = host->windows();
        return std::count_if(all.begin(), all.end(), [](const auto& w) { return w->kind() == platform::display::WindowKind::popup && w->isVisible(); });
    };
    // The pointer goes over Quick Focus away from the row, where weston hands it to the X server
    // (it may still be bringing the window in: the pointer moves on until it does).
    auto away = onRoot({row->midX(), row->minY() - 60});
    bool handed = false;
    for (int attempt = 0; attempt < 20 && !handed; ++attempt) {
        compositor->movePointer(away.first + attempt % 2, away.second);
        handed = spin([&] { return xPointer() == std::pair{away.first + attempt % 2, away.second}; }, 1) && attempt % 2 == 0;
    }
    // Some builds of the nested compositor's host server never pass the faked motion on to
    // XWayland: there is no resting pointer to test with then, which says nothing of the program.
    if (!handed)
        GTEST_SKIP() << "weston never sent the pointer into Quick Focus: the X server has it at " << xPointer().first << ","
                     << xPointer().second << ", not " << away.first << "," << away.second;
    auto atRow = onRoot({row->midX(), row->midY()});
    quickFocus.hide();
    ASSERT_TRUE(spin([&] { return !panel->isVisible() && tooltips() == 0; }));
    compositor->movePointer(atRow.first, atRow.second);

    // weston does not always send the resting pointer into a window it maps: Quick Focus is shown
    // again until it does.
    bool sent = false;
    for (int attempt = 0; attempt < 8 && !sent; ++attempt) {
        if (attempt > 0) {
            quickFocus.hide();
            ASSERT_TRUE(spin([&] { return !panel->isVisible(); }));
        }
        quickFocus.show();
        sent = spin([&] { return xPointer() == atRow; }, 5);
    }
    ASSERT_TRUE(sent) << "weston never sent the pointer into Quick Focus shown again";
    // Longer than a control's help waits for the pointer to rest.
    EXPECT_FALSE(within(3, [&] {
        spin([] { return false; }, 0.1);
        return tooltips() > 0;
    })) << "a tooltip showed though the pointer never moved";
    compositor->movePointer(atRow.first + 4, atRow.second);
    EXPECT_TRUE(spin([&] { return tooltips() > 0; })) << "no tooltip once the pointer moved over the row";
}

// KWin with Plasma's shell and portal, all of them coming after the program (as at a login with
// the program in autostart): once the portal is on the bus, every press of Alt+Super+F opens Quick
// Focus while a Wayland-native terminal has the keyboard, and the terminal receives no key of it;
// so it stays when the shell restarts, when the portal itself restarts (its session with it), and
// when the portal exits and only the bus can start it again, on demand, as a session's bus does.
TEST_F(OnCompositor, OnKWinThePortalDeliversAltSuperFWhileATerminalHasTheKeyboard) {
    const fs::path frontend = "/usr/libexec/xdg-desktop-portal";
    const fs::path kde = "/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde";
    const fs::path shell = "/usr/bin/plasmashell";
    const fs::path activities = "/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd";
    if (::access(frontend.c_str(), X_OK) != 0 || ::access(kde.c_str(), X_OK) != 0)
        GTEST_SKIP() << "xdg-desktop-portal or xdg-desktop-portal-kde is not installed (scripts/setup installs them)";
    if (::access(shell.c_str(), X_OK) != 0 || ::access(activities.c_str(), X_OK) != 0)
        GTEST_SKIP() << "Plasma's shell is not installed (scripts/setup installs plasma-workspace)";
    TempDirectory services;
    PrivateBus bus({}, {services.path()});
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon is needed";
    open(NestedCompositor::Kind::kwin, bus.address(), {{"XDG_CURRENT_DESKTOP", "KDE"}});
    if (IsSkipped()) return;

    TempDirectory folder;
    fs::path received = folder / "received";
    ASSERT_TRUE(compositor->startTerminal(received)) << "the terminal did not get the keyboard";

    int runs = 0;
    GlobalHotKeyMonitor::Options options;
    options.waylandSession = true;
    options.desktop.sessionBusAddress = bus.address();
    options.desktop.currentDesktop = "KDE";
    options.desktop.name = "ORVANE Quick Focus";
    options.desktop.shortcutID = "quick-focus";
    options.desktop.memoryFile = folder / "HotKey.json";
    options.desktop.loop = &loop;
    GlobalHotKeyMonitor monitor(*host, [&] { ++runs; }, options);
    int settled = 0;
    monitor.onSettled = [&] { ++settled; };
    monitor.registerHotKey();
    ASSERT_TRUE(spin([&] { return settled > 0; }, 60));
    ASSERT_EQ(monitor.desktopWay(), std::nullopt) << "no portal yet";

    auto environment = compositor->sessionEnvironment(bus.address());
    environment["XDG_CURRENT_DESKTOP"] = "KDE";
    pid_t activityManager = spawnWith({activities.string()}, environment, newLogFile("kactivitymanagerd"));
    StopWhenDone stopActivities{activityManager};
    auto shellEnvironment = environment;
    shellEnvironment["QT_QPA_PLATFORM"] = "wayland";
    pid_t plasma = -1, backend = -1, portal = -1;
    StopWhenDone stopShell{plasma}, stopBackend{backend}, stopPortal{portal};
    auto startShell = [&] { plasma = spawnWith({shell.string(), "--no-respawn"}, shellEnvironment, newLogFile("plasmashell")); };
    auto environmentOfPortal = environment;
    environmentOfPortal["QT_QPA_PLATFORM"] = "xcb";
    auto startPortal = [&] {
        backend = spawnWith({kde.string()}, environmentOfPortal, newLogFile("xdg-desktop-portal-kde"));
        portal = spawnWith({frontend.string(), "--replace"}, environmentOfPortal, newLogFile("xdg-desktop-portal"));
    };
    startShell();
    startPortal();
    ASSERT_TRUE(spin([&] { return monitor.desktopWay() == platform::system::DesktopHotKey::Way::portal; }, 90))
        << "the portal that came was never asked again";

    // Each press lands before the next is typed; a press the terminal got instead is seen there.
    auto presses = [&](const char* when) {
        for (int i = 0; i < 10; ++i) {
            int before = runs;
            compositor->type({XK_Alt_L, XK_Super_L}, XK_f);
            ASSERT_TRUE(spin([&] { return runs == before + 1 || contentsOf(received).find('f') != std::string::npos; }))
                << "press " << i + 1 << " " << when << " reached nobody";
            ASSERT_EQ(contentsOf(received).find('f'), std::string::npos) << "press " << i + 1 << " " << when << " went to the terminal";
        }
        std::size_t seen = contentsOf(received).size();
        compositor->type({}, XK_y);
        ASSERT_TRUE(within(20, [&] { return contentsOf(received).find('y', seen) != std::string::npos; }));
        EXPECT_EQ(contentsOf(received).find('f'), std::string::npos) << "the terminal received the hot key " << when;
    };
    presses("after the portal came");
    EXPECT_EQ(runs, 10);

    stopProcess(plasma);
    startShell();
    presses("after the shell restarted");
    EXPECT_EQ(runs, 20);

    int settledBefore = settled;
    stopProcess(portal);
    stopProcess(backend);
    startPortal();
    ASSERT_TRUE(spin([&] { return settled > settledBefore && monitor.desktopWay() == platform::system::DesktopHotKey::Way::portal; }, 90))
        << "the portal that restarted was never asked again";
    presses("after the portal restarted");
    EXPECT_EQ(runs, 30);

    // From now on the bus can start the portal on demand, in the session's environment, and
    // nothing else starts it.
    {
        std::string command = "/usr/bin/env";
        for (const auto& [name, value] : environmentOfPortal) command += " " + name + "=" + value;
        std::ofstream(services / "org.freedesktop.portal.Desktop.service")
            << "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=" << command << " " << frontend.string() << "\n";
    }
    settledBefore = settled;
    stopProcess(portal);
    ASSERT_TRUE(spin([&] { return settled > settledBefore && monitor.desktopWay() == platform::system::DesktopHotKey::Way::portal; }, 90))
        << "the portal that exited was never asked again";
    presses("after the portal exited and was started on demand");
    EXPECT_EQ(runs, 40);
    monitor.unregister();
}

// GNOME Shell with its settings daemon's keybindings (GNOME's settings in a key file, as
// GSETTINGS_BACKEND=keyfile keeps them): the binding the program lends runs the built program with
// "--quick-focus", which hands the request to the copy that holds the lock, once per press, while
// the terminal receives no key of it; given back, it leaves the user's own binding as it was.
TEST_F(OnCompositor, OnGnomeShellTheLentKeybindingHandsQuickFocusToTheRunningCopy) {
    const fs::path mediaKeys = "/usr/libexec/gsd-media-keys";
    if (::access(mediaKeys.c_str(), X_OK) != 0)
        GTEST_SKIP() << "gnome-settings-daemon is not installed (scripts/setup installs it)";
    PrivateBus bus;
    PrivateBus systemBus;
    ASSERT_FALSE(bus.address().empty() || systemBus.address().empty()) << "dbus-daemon is needed";
    open(NestedCompositor::Kind::gnomeShell, bus.address(),
         {{"DBUS_SYSTEM_BUS_ADDRESS", systemBus.address()}, {"GSETTINGS_BACKEND", "keyfile"}, {"XDG_CURRENT_DESKTOP", "GNOME"},
          {"NO_AT_BRIDGE", "1"}});
    if (IsSkipped()) return;

    // A binding of the user's, on other keys.
    const std::string media = "org.gnome.settings-daemon.plugins.media-keys";
    const std::string custom = media + ".custom-keybinding";
    const std::string usersPath = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";
    platform::dbus::GSettingsAccess::Options gsettings{{}, compositor->runtimeFolder() / "config" / "glib-2.0" / "settings" / "keyfile"};
    fs::create_directories(gsettings.keyfile.parent_path());
    {
        platform::dbus::GSettingsAccess access(gsettings);
        if (!access.has(custom, "binding", "s", usersPath)) GTEST_SKIP() << "GNOME's keybinding schemas are not installed";
        access.write(custom, "binding", platform::dbus::SettingValue::string("<Super>e"), usersPath);
        access.write(custom, "command", platform::dbus::SettingValue::string("true"), usersPath);
        access.write(media, "custom-keybindings", platform::dbus::SettingValue::strings({usersPath}));
    }
    auto customPaths = [&] {
        auto list = platform::dbus::GSettingsAccess(gsettings).value(media, "custom-keybindings");
        return list ? list->asStrings().value_or(std::vector<std::string>{}) : std::vector<std::string>{};
    };
    compositor->startProgram({mediaKeys.string()}, bus.address(), "gsd-media-keys");

    TempDirectory folder;
    fs::path received = folder / "received";
    ASSERT_TRUE(compositor->startTerminal(received)) << "the terminal did not get the keyboard";

    // The copy that runs: the lock beside the store in the session's data folder, where a later
    // start looks first.
    const fs::path instance = compositor->runtimeFolder() / "data" / "Kestrune" / "Instance";
    fs::create_directories(instance.parent_path());
    auto lock = platform::system::SingleInstanceLock::acquire("Kestrune.lock", instance);
    ASSERT_TRUE(lock.lock) << lock.error;
    int requests = 0;
    ASSERT_TRUE(lock.lock->listen(loop, [&](const std::string& request) {
        if (request == "quick-focus") ++requests;
    }));

    GlobalHotKeyMonitor::Options options;
    options.waylandSession = true;
    options.desktop.sessionBusAddress = bus.address();
    options.desktop.currentDesktop = "GNOME";
    options.desktop.gsettings = gsettings;
    options.desktop.name = "ORVANE Quick Focus";
    options.desktop.shortcutID = "quick-focus";
    options.desktop.command = {programPath().string(), "--quick-focus"};
    options.desktop.memoryFile = folder / "HotKey.json";
    options.desktop.loop = &loop;
    GlobalHotKeyMonitor monitor(*host, [] {}, options);
    bool settled = false;
    monitor.onSettled = [&] { settled = true; };
    monitor.registerHotKey();
    ASSERT_TRUE(spin([&] { return settled; }, 60));
    ASSERT_EQ(monitor.desktopWay(), platform::system::DesktopHotKey::Way::gnomeKeybinding);

    // The settings daemon takes the new binding in its own time: until then a press is the
    // terminal's (as ESC f). Each press lands in one place, and the next waits until it has: a
    // start of the program that is slow on a busy machine is not taken for a press gone astray.
    auto terminalPresses = [&] { return std::ranges::count(contentsOf(received), 'f'); };
    for (int attempt = 0; attempt < 40 && requests == 0; ++attempt) {
        auto before = terminalPresses();
        compositor->type({XK_Alt_L, XK_Super_L}, XK_f);
        spin([&] { return requests > 0 || terminalPresses() > before; }, 60);
        if (requests == 0) spin([] { return false; }, 1.5);
    }
    ASSERT_EQ(requests, 1) << "the keybinding never reached the program";
    std::size_t seen = contentsOf(received).size();
    compositor->type({XK_Alt_L, XK_Super_L}, XK_f);
    ASSERT_TRUE(spin([&] { return requests == 2; }));
    compositor->type({}, XK_y);
    ASSERT_TRUE(within(20, [&] { return contentsOf(received).find('y', seen) != std::string::npos; }));
    EXPECT_EQ(contentsOf(received).find('f', seen), std::string::npos) << "the terminal received the hot key";
    // A second start for one press would come about as late as the first did.
    spin([] { return false; }, 1);
    EXPECT_EQ(requests, 2);

    monitor.unregister();
    EXPECT_EQ(customPaths(), std::vector<std::string>{usersPath});
    EXPECT_EQ(platform::dbus::GSettingsAccess(gsettings).value(custom, "binding", usersPath), platform::dbus::SettingValue::string("<Super>e"));
}

// GNOME Shell with a Wayland-native terminal holding the keyboard: `orvane --quick-focus`, as
// GNOME's custom shortcut runs it, hands Quick Focus to the running copy, whose activation mutter
// weighs against the person's latest input. Each time, after keys typed into the terminal and,
// from the second time on, into Quick Focus, Quick Focus is the active window and holds the X
// focus. Put away in each of the ways a person puts it away (Escape, starting a focus from it, the
// command again, a click on the terminal), it leaves the keyboard with the terminal: the next key
// typed lands there.
TEST_F(OnCompositor, OnGnomeShellEachQuickFocusCommandTakesTheKeyboardAndEachHideGivesItBack) {
    ASSERT_TRUE(fs::exists(programPath())) << programPath();
    PrivateBus bus;
    PrivateBus systemBus;
    ASSERT_FALSE(bus.address().empty() || systemBus.address().empty()) << "dbus-daemon is needed";
    open(NestedCompositor::Kind::gnomeShell, bus.address(),
         {{"DBUS_SYSTEM_BUS_ADDRESS", systemBus.address()}, {"GSETTINGS_BACKEND", "keyfile"}, {"XDG_CURRENT_DESKTOP", "GNOME"},
          {"NO_AT_BRIDGE", "1"}});
    if (IsSkipped()) return;
    TempDirectory folder;
    fs::path received = folder / "received";
    ASSERT_TRUE(compositor->startTerminal(received)) << "the terminal did not get the keyboard";

    ProgramHome home;
    home.completeFirstRun();
    auto environment = programEnvironment(*compositor, home, bus.address());
    pid_t program = spawnWith({programPath().string()}, environment, home.log);
    StopWhenDone stop{program};
    ASSERT_TRUE(listens(home)) << contentsOf(home.log);

    XPeer peer(compositor->xwaylandDisplay());
    Display* x = peer.x;
    ASSERT_TRUE(x);
    auto quickFocus = [&]() -> ::Window {
        auto shown = programWindows(x, program, [&](::Window w) {
            XWindowAttributes a{};
            return XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable && windowTitle(x, w) == "Quick Focus";
        });
        return shown.empty() ? 0 : shown.front();
    };
    auto active = [&]() -> ::Window {
        return static_cast<::Window>(firstValue(x, DefaultRootWindow(x), XInternAtom(x, "_NET_ACTIVE_WINDOW", False), XA_WINDOW).value_or(0));
    };
    auto focus = [&] {
        ::Window w = 0;
        int revert = 0;
        XGetInputFocus(x, &w, &revert);
        return w;
    };
    auto runCommand = [&] {
        pid_t command = spawnWith({programPath().string(), "--quick-focus"}, environment, home.log);
        int status = 0;
        if (!within(60, [&] { return ::waitpid(command, &status, WNOHANG) == command; })) stopProcess(command, SIGKILL);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    enum class Way { escape, start, command, click };
    // From the fifth on, Quick Focus shows the focus that runs.
    const std::pair<Way, const char*> rounds[] = {
        {Way::escape, "Escape"},
        {Way::command, "the command again"},
        {Way::click, "a click on the terminal"},
        {Way::start, "Ctrl+Return, which starts a focus"},
        {Way::escape, "Escape"},
        {Way::command, "the command again"},
        {Way::click, "a click on the terminal"},
        {Way::escape, "Escape"},
        {Way::command, "the command again"},
        {Way::click, "a click on the terminal"},
    };
    int round = 0, gaveBack = 0;
    for (const auto& [way, how] : rounds) {
        SCOPED_TRACE(::testing::Message() << "round " << ++round << ", put away by " << how);
        auto output = compositor->output();
        compositor->click(output.width / 2, output.height / 2);
        ASSERT_TRUE(typedIntoTerminal(received, XK_t, 't')) << "a key typed before the command did not reach the terminal; the active window is "
                                                   << active() << ", the X focus " << focus();
        ASSERT_TRUE(runCommand()) << contentsOf(home.log);
        ASSERT_TRUE(within(60, [&] { return quickFocus() != 0; })) << "no Quick Focus\n" << contentsOf(home.log);
        ::Window panel = quickFocus();
        ASSERT_TRUE(within(30, [&] { return active() == panel && focus() == panel; }))
            << "the active window is " << active() << ", the X focus " << focus() << ", Quick Focus " << panel;

        std::size_t seen = contentsOf(received).size();
        if (way == Way::escape || way == Way::start) {
            // The compositor hands the keys over to XWayland a moment after mutter names the window
            // active: the keys are typed until they land.
            auto keys = [&] { way == Way::escape ? compositor->type({}, XK_Escape) : compositor->type({XK_Control_L}, XK_Return); };
            keys();
            for (int tries = 1; tries < 10 && !within(2, [&] { return quickFocus() == 0; }); ++tries) keys();
        } else if (way == Way::command) {
            ASSERT_TRUE(runCommand()) << contentsOf(home.log);
        } else {
            // Beside Quick Focus, which stands in the middle of the terminal.
            XWindowAttributes a{};
            ::Window child;
            XGetWindowAttributes(x, panel, &a);
            XTranslateCoordinates(x, panel, a.root, 0, 0, &a.x, &a.y, &child);
            compositor->click(a.x - 60, a.y + a.height / 2);
        }
        // Mutter hands the keyboard on as it unmanages the window, some time after the X server
        // unmapped it; a key typed in between still goes to XWayland, where no window takes it
        // (as on any desktop, whoever is to have the keyboard next): the key below waits for it.
        ASSERT_TRUE(within(30, [&] { return quickFocus() == 0; }))
            << "Quick Focus stayed; the terminal received " << contentsOf(received).size() - seen << " bytes";
        bool back = typedIntoTerminal(received, XK_t, 't');
        EXPECT_TRUE(back) << "the keyboard was with no window after Quick Focus went (active " << active() << ", X focus " << focus() << ")";
        gaveBack += back;
    }
    RecordProperty("keyboardBackInTheTerminalAfterQuickFocusWent", std::to_string(gaveBack) + " of " + std::to_string(round));
}

// The tray's popover through XWayland while a Wayland-native terminal has the keyboard, on KWin and
// on GNOME Shell: no X grab reaches the terminal, so the popover takes the keyboard as the focused
// window. Keys typed after it opened are its own, Escape closes it, and it closes as soon as a
// Wayland program takes the keyboard from it: a click on the terminal, a program that opens.
struct PopoverOnCompositor : OnCompositor, ::testing::WithParamInterface<NestedCompositor::Kind> {
    PrivateBus bus;
    PrivateBus systemBus;
    TempDirectory folder;
    fs::path received = folder / "received";

    // The compositor of the parameter on its own buses, with a Wayland-native terminal that has the
    // keyboard.
    void openWithTerminal() {
        ASSERT_FALSE(bus.address().empty() || systemBus.address().empty()) << "dbus-daemon is needed";
        std::map<std::string, std::string> environment;
        if (GetParam() == NestedCompositor::Kind::gnomeShell)
            environment = {{"DBUS_SYSTEM_BUS_ADDRESS", systemBus.address()}, {"GSETTINGS_BACKEND", "keyfile"},
                           {"XDG_CURRENT_DESKTOP", "GNOME"}, {"NO_AT_BRIDGE", "1"}};
        open(GetParam(), bus.address(), environment);
        if (IsSkipped()) return;
        ASSERT_TRUE(compositor->startTerminal(received)) << "the terminal did not get the keyboard";
    }
    bool terminalHasTheKeyboard() { return typedIntoTerminal(received, XK_z, 'z'); }
};

TEST_P(PopoverOnCompositor, ThePopoverTakesTheKeyboardFromAWaylandProgramAndClosesWhenItGoesBack) {
    openWithTerminal();
    if (IsSkipped() || HasFatalFailure()) return;

    auto screen = host->primaryScreen();
    ASSERT_TRUE(screen);
    platform::display::Rect corner{screen->visibleFrame.maxX() - 40, screen->visibleFrame.maxY(), 24, 0};
    auto popover = host->createWindow(platform::display::WindowOptions::popup({corner, platform::display::PopupEdge::below, 4}, {320, 240}));
    std::string typed;
    auto content = std::make_shared<platform::display::DrawingContent>(nullptr);
    content->onKey = [&](const platform::display::KeyEvent& k) {
        if (k.kind == platform::display::KeyEvent::Kind::press) typed += k.text;
        return k.keysym != XK_Escape;
    };
    popover->setContent(content);
    std::vector<platform::display::DismissReason> reasons;
    auto sub = popover->dismissed.connect([&](platform::display::DismissReason r) { reasons.push_back(r); });

    popover->showAndActivate();
    ASSERT_TRUE(spin([&] { return popover->isKey(); })) << "the popover never had the keyboard";
    // On a machine kept busy the compositor can still be handing the keyboard over to XWayland
    // when the window manager has named the popover active: a key is typed until the popover has
    // one, and from then on every key is its own.
    {
        auto reached = [&] { return typed.find('x') != std::string::npos; };
        auto again = loop.repeating(1, [&] {
            if (!reached()) compositor->type({}, XK_x);
        });
        compositor->type({}, XK_x);
        ASSERT_TRUE(spin(reached, 60)) << "the popover never received a key";
    }
    std::size_t seen = contentsOf(received).size();
    typed.clear();
    compositor->type({}, XK_a);
    compositor->type({}, XK_b);
    ASSERT_TRUE(spin([&] { return typed.find("ab") != std::string::npos; })) << "the popover received \"" << typed << "\"";
    compositor->type({}, XK_Escape);
    ASSERT_TRUE(spin([&] { return reasons.size() == 1; })) << "Escape left the popover open";
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(contentsOf(received).find_first_of("ab", seen), std::string::npos) << "the terminal received keys typed into the popover";
    // Its focus goes with it a moment later: opened again before that, it would seem to have the
    // keyboard before the window manager has given it back, and the click below would come first.
    ASSERT_TRUE(spin([&] { return !popover->isKey(); })) << "the closed popover kept the keyboard";
    EXPECT_TRUE(terminalHasTheKeyboard()) << "Escape left the keyboard with no window";

    // Opened again, a click on the terminal closes it, and the terminal has the keyboard again.
    popover->showAndActivate();
    ASSERT_TRUE(spin([&] { return popover->isKey(); }));
    auto output = compositor->output();
    compositor->click(output.width / 2, output.height / 2);
    ASSERT_TRUE(spin([&] { return reasons.size() == 2; }, 60)) << "a click on the terminal left the popover open";
    EXPECT_FALSE(popover->isVisible());
    EXPECT_TRUE(terminalHasTheKeyboard());
    ASSERT_TRUE(spin([&] { return !popover->isKey(); }));

    // And so does another program that opens and takes the keyboard. Mutter opens it without the
    // keyboard while the popover has it, which then stays open.
    if (GetParam() == NestedCompositor::Kind::gnomeShell) return;
    popover->showAndActivate();
    ASSERT_TRUE(spin([&] { return popover->isKey(); }));
    compositor->startProgram({"weston-terminal"}, {}, "second-terminal");
    ASSERT_TRUE(spin([&] { return reasons.size() == 3; }, 60)) << "the popover stayed open after the focus left it";
    EXPECT_FALSE(popover->isVisible());
}

namespace {

// A popover whose face is one button, the default one, that asks "End this focus early?", as the
// tray's popover asks it of a running focus: Return asks it.
struct AskingPopover {
    std::shared_ptr<std::vector<std::string>> answers;
    platform::ui::View body(platform::ui::Context& c) const {
        auto asking = c.state<bool>(false);
        auto a = answers;
        return platform::ui::Button("End Session…", [asking] { asking.set(true); })
            .keyboardShortcut(platform::ui::KeyboardShortcut::defaultAction())
            .frame({.maxWidth = platform::ui::infinity, .maxHeight = platform::ui::infinity})
            .alert("End this focus early?", asking.binding(),
                   {platform::ui::AlertButton::destructive("End Focus", [a] { a->push_back("End Focus"); }),
                    platform::ui::AlertButton::cancel("Keep Focusing", [a] { a->push_back("Keep Focusing"); })});
    }
};

} // namespace

// The question the popover asks while a Wayland-native terminal had the keyboard takes the keyboard
// as the focused window, as the popover did: Escape answers it, and so do Tab and Return (the other
// button), after which the popover has the keyboard again; the terminal receives none of it.
TEST_P(PopoverOnCompositor, AQuestionThePopoverAsksAnswersTheKeyboard) {
    openWithTerminal();
    if (IsSkipped() || HasFatalFailure()) return;
    std::size_t seen = contentsOf(received).size();

    auto screen = host->primaryScreen();
    ASSERT_TRUE(screen);
    platform::display::Rect corner{screen->visibleFrame.maxX() - 40, screen->visibleFrame.maxY(), 24, 0};
    auto popover = host->createWindow(platform::display::WindowOptions::popup({corner, platform::display::PopupEdge::below, 4}, {320, 200}));
    auto answers = std::make_shared<std::vector<std::string>>();
    auto content = std::make_shared<platform::ui::ViewContent>(platform::ui::View(AskingPopover{answers}));
    popover->setContent(content);
    content->presentInWindows(*host, *popover);
    std::vector<platform::display::DismissReason> reasons;
    auto sub = popover->dismissed.connect([&](platform::display::DismissReason r) { reasons.push_back(r); });
    popover->showAndActivate();
    ASSERT_TRUE(spin([&] { return popover->isKey(); })) << "the popover never had the keyboard";

    XPeer peer(compositor->xwaylandDisplay());
    Display* x = peer.x;
    ASSERT_TRUE(x);
    // The window the window manager names active: the compositor hands it the keys.
    auto active = [&]() -> ::Window {
        return static_cast<::Window>(firstValue(x, DefaultRootWindow(x), XInternAtom(x, "_NET_ACTIVE_WINDOW", False), XA_WINDOW).value_or(0));
    };
    auto holds = [&](platform::display::Window& w) { return w.isKey() && active() == static_cast<::Window>(w.nativeID()); };

    // Return asks; on a busy machine the compositor may still be handing the keyboard over to the
    // popover: Return is typed until the question comes.
    std::shared_ptr<platform::display::Window> question;
    auto ask = [&] {
        question.reset();
        compositor->type({}, XK_Return);
        auto again = loop.repeating(1, [&] {
            if (!popover->modalDialog()) compositor->type({}, XK_Return);
        });
        return spin([&] {
            question = popover->modalDialog();
            return question && holds(*question) && !question->needsDisplay();
        }, 60);
    };
    auto answered = [&](std::size_t count) {
        return spin([&] { return answers->size() == count && !popover->modalDialog() && holds(*popover); }, 60);
    };

    ASSERT_TRUE(ask()) << "the question never took the keyboard";
    compositor->type({}, XK_Escape);
    ASSERT_TRUE(answered(1)) << answers->size() << " answers; the question " << (popover->modalDialog() ? "open" : "closed")
                             << "; the popover " << (popover->isKey() ? "with" : "without") << " the keyboard";
    EXPECT_EQ(answers->back(), "Keep Focusing");
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(reasons.empty());

    ASSERT_TRUE(ask());
    compositor->type({}, XK_Tab);
    compositor->type({}, XK_Return);
    ASSERT_TRUE(answered(2)) << answers->size() << " answers; the question " << (popover->modalDialog() ? "open" : "closed");
    EXPECT_EQ(answers->back(), "End Focus");
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(reasons.empty());

    // The popover still answers the keyboard itself: Escape closes it.
    compositor->type({}, XK_Escape);
    ASSERT_TRUE(spin([&] { return reasons.size() == 1; })) << "Escape left the popover open";
    EXPECT_EQ(contentsOf(received).size(), seen) << "the terminal received keys typed into the popover and its question";
    ASSERT_TRUE(spin([&] { return !popover->isKey(); })) << "the closed popover kept the keyboard";
    EXPECT_TRUE(terminalHasTheKeyboard()) << "Escape left the keyboard with no window";
}

INSTANTIATE_TEST_SUITE_P(OnCompositor, PopoverOnCompositor, ::testing::Values(NestedCompositor::Kind::kwin, NestedCompositor::Kind::gnomeShell),
                         [](const auto& info) { return info.param == NestedCompositor::Kind::kwin ? std::string("KWin") : std::string("GnomeShell"); });

namespace {

// XWayland on a compositor that manages none of its X windows (weston's headless output, without
// its window manager): the test plays the X window manager.
struct BareXWayland {
    TempDirectory runtime;
    pid_t weston = -1;
    pid_t xwayland = -1;
    // Empty when it did not start.
    std::string name;

    BareXWayland() {
        ::chmod(runtime.path().c_str(), 0700);
        const std::string socket = "wayland-bare";
        weston = spawnWith({"weston", "--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0"},
                           {{"XDG_RUNTIME_DIR", runtime.path().string()}}, newLogFile("weston-headless"));
        if (!within(30, [&] { return fs::exists(runtime / socket); })) return;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        xwayland = spawnProcess({"Xwayland", "-rootless", "-displayfd", "3", "-nolisten", "tcp"},
                                environmentWith({{"XDG_RUNTIME_DIR", runtime.path().string()}, {"WAYLAND_DISPLAY", socket}}),
                                {.output = newLogFile("xwayland"), .errors = {}, .passedAsThree = fds[1]});
        ::close(fds[1]);
        std::string number = readAnnouncement(fds[0]);
        ::close(fds[0]);
        if (isDisplayNumber(number)) name = ":" + number;
    }
    ~BareXWayland() {
        stopProcess(xwayland);
        stopProcess(weston);
    }
};

} // namespace

// Through XWayland the popover holds the keyboard by its focus. A question it asks is named active
// by the window manager as it maps it, a moment before the server's focus moves there (KWin): the
// program has not lost the keyboard meanwhile, and neither the popover nor its question goes.
TEST(BareXWaylandTest, AQuestionNamedActiveBeforeTheFocusMovesKeepsThePopoverOpen) {
    if (!privateDisplaysProblem().empty()) GTEST_SKIP() << privateDisplaysProblem();
    BareXWayland server;
    if (server.name.empty()) GTEST_SKIP() << "weston's headless output with Xwayland did not start";
    // As KWin does through XWayland, it names a window active as it maps it, and moves the
    // server's focus there only when the test says.
    orvane::testing::TestWindowManager manager(server.name);
    ASSERT_TRUE(manager.x);
    platform::MainRunLoop loop;
    auto host = platform::display::X11Host::open(loop, server.name);
    ASSERT_TRUE(host);
    // Each side hears what the other did, a few times over.
    auto exchange = [&](bool focus) {
        for (int round = 0; round < 4; ++round) {
            host->sync();
            manager.act(focus);
        }
        host->sync();
    };

    auto popover = host->createWindow(platform::display::WindowOptions::popup({{900, 0, 24, 20}, platform::display::PopupEdge::below, 4}, {320, 200}));
    popover->setContent(std::make_shared<platform::display::DrawingContent>(nullptr));
    std::vector<platform::display::DismissReason> reasons;
    auto sub = popover->dismissed.connect([&](platform::display::DismissReason r) { reasons.push_back(r); });
    popover->showAndActivate();
    exchange(true);
    ASSERT_TRUE(popover->isKey());
    ASSERT_TRUE(host->isActive());

    auto question = host->createWindow(platform::display::WindowOptions::dialog("End this focus early?", {300, 120}, popover->nativeID()));
    question->setContent(std::make_shared<platform::display::DrawingContent>(nullptr));
    popover->beginModal(question);
    question->showAndActivate();
    exchange(false);
    EXPECT_EQ(manager.named, static_cast<::Window>(question->nativeID()));
    EXPECT_TRUE(reasons.empty()) << "the popover closed as its question was named active";
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(question->isVisible());
    EXPECT_TRUE(host->isActive());

    exchange(true);
    EXPECT_TRUE(question->isKey());
    EXPECT_TRUE(popover->isVisible());
    question->close();
    popover->close();
    host->sync();
}

namespace {

// The wallpaper of Plasma's desktop on the first screen, as its shell's scripts read it: the
// plugin and the picture the image plugin keeps. Empty while the shell has no desktop there.
struct PlasmaWallpaper {
    std::string plugin;
    std::string image;
    bool operator==(const PlasmaWallpaper&) const = default;
};

PlasmaWallpaper plasmaWallpaper(GDBusConnection* bus) {
    auto printed = platform::system::detail::evaluatePlasmaScript(bus, R"(var all = desktops();
for (var i = 0; i < all.length; ++i) {
    if (all[i].screen != 0) continue;
    all[i].currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];
    print(JSON.stringify({plugin: all[i].wallpaperPlugin, image: String(all[i].readConfig("Image"))}));
})");
    if (!printed || printed->empty()) return {};
    try {
        Json shown = platform::json::parse(*printed);
        return {shown.at("plugin").get<std::string>(), shown.at("image").get<std::string>()};
    } catch (const std::exception&) {
        return {};
    }
}

fs::path fileOf(const std::string& uri) {
    gchar* file = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    fs::path out = file ? file : "";
    g_free(file);
    return out;
}

// Plasma's shell on the nested KWin, with the activity manager it loads no desktop without (a
// private bus starts nothing on demand); both end with this.
struct PlasmaShell {
    static constexpr const char* program = "/usr/bin/plasmashell";
    static constexpr const char* activities = "/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd";
    // Empty where everything is installed.
    static std::string whyNot() {
        if (::access(program, X_OK) != 0 || ::access(activities, X_OK) != 0 || !fs::exists("/usr/share/plasma/shells/org.kde.plasma.desktop") ||
            !fs::exists("/usr/lib/x86_64-linux-gnu/qt5/plugins/platforms/libqwayland-generic.so"))
            return "Plasma's shell, its desktop layout or Qt's Wayland plugin is not installed (scripts/setup installs "
                   "plasma-workspace, plasma-desktop-data and qtwayland5)";
        return {};
    }
    PlasmaShell(const NestedCompositor& compositor, const std::string& bus)
        : connection(platform::dbus::connectBus(bus, platform::dbus::BusType::session)), environment(compositor.sessionEnvironment(bus)) {
        environment["QT_QPA_PLATFORM"] = "wayland";
        activityManager = spawnWith({activities}, environment, newLogFile("kactivitymanagerd"));
    }
    ~PlasmaShell() {
        stop();
        stopProcess(activityManager);
        if (connection) g_object_unref(connection);
    }
    // Starts the shell; true once it shows a desktop.
    bool start() {
        shell = spawnWith({program, "--no-respawn"}, environment, newLogFile("plasmashell"));
        return within(90, [&] { return !plasmaWallpaper(connection).plugin.empty(); });
    }
    void stop() { stopProcess(shell); }

    GDBusConnection* connection;
    std::map<std::string, std::string> environment;
    pid_t activityManager = -1;
    pid_t shell = -1;
};


} // namespace

// Plasma on Wayland, its shell a Wayland program out of the X server's sight. The program started
// before the shell (at login, or while the shell restarts) shows the forest in a window of its
// own; once the shell is on the bus, the forest is the shell's wallpaper, set through its scripts,
// and no window of ours stays under it. After a kill, the next run gives the person's wallpaper
// back at quit, not taking the forest for theirs.
TEST_F(OnCompositor, OnPlasmaTheForestBecomesTheShellsWallpaperAndThePersonsComesBack) {
    if (auto why = PlasmaShell::whyNot(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(fs::exists(programPath())) << programPath();
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon is needed";
    open(NestedCompositor::Kind::kwin, bus.address(), {{"XDG_CURRENT_DESKTOP", "KDE"}});
    if (IsSkipped()) return;
    PlasmaShell plasma(*compositor, bus.address());
    GDBusConnection* connection = plasma.connection;
    ASSERT_TRUE(connection);

    auto startShell = [&] { return plasma.start(); };
    if (!startShell()) GTEST_SKIP() << "plasmashell did not show a desktop on the nested KWin (its log is in the run's log folder)";

    // The person's own wallpaper: a plain colour, with a picture kept for the image plugin. The
    // shell keeps it in its configuration file, where it finds it again when it restarts.
    const PlasmaWallpaper persons{"org.kde.color", "file:///home/someone/Pictures/lake.png"};
    ASSERT_TRUE(platform::system::detail::evaluatePlasmaScript(connection, R"(var d = desktops().filter(function (d) { return d.screen == 0; })[0];
d.wallpaperPlugin = "org.kde.color";
d.currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];
d.writeConfig("Image", ")" + persons.image + R"(");)")
                    .has_value());
    ASSERT_EQ(plasmaWallpaper(connection), persons);
    const fs::path appletsrc = compositor->runtimeFolder() / "config" / "plasma-org.kde.plasma.desktop-appletsrc";
    ASSERT_TRUE(within(30, [&] { return contentsOf(appletsrc).find("wallpaperplugin=org.kde.color") != std::string::npos; }));
    plasma.stop();

    ProgramHome home;
    home.showForestOnAllDisplays();
    auto environment = programEnvironment(*compositor, home, bus.address());
    const fs::path ours = home.cache / "Kestrune" / "Backdrop";
    pid_t program = -1;
    StopWhenDone stop{program, SIGKILL};
    auto run = [&] { program = spawnWith({programPath().string()}, environment, home.log); };
    auto end = [&](int signal) {
        ::kill(program, signal);
        int status = 0;
        bool ended = within(30, [&] { return ::waitpid(program, &status, WNOHANG) == program; });
        if (ended) program = -1;
        return ended;
    };
    auto forest = [&] {
        auto shown = plasmaWallpaper(connection);
        return shown.plugin == "org.kde.image" && fileOf(shown.image).parent_path() == ours ? shown.image : std::string();
    };
    auto forestWindows = [&] {
        int found = 0;
        for (const auto& window : host->otherDesktopWindows()) found += window.className == "ORVANE";
        return found;
    };

    run();
    ASSERT_TRUE(spin([&] { return forestWindows() > 0; }, 90)) << contentsOf(home.log);
    ASSERT_TRUE(startShell());
    ASSERT_TRUE(within(60, [&] { return !forest().empty(); })) << contentsOf(home.log);
    EXPECT_TRUE(spin([&] { return forestWindows() == 0; }, 30));

    const std::string killed = forest();
    ASSERT_TRUE(end(SIGKILL));
    EXPECT_EQ(forest(), killed);
    run();
    ASSERT_TRUE(within(90, [&] { return !forest().empty() && forest() != killed; })) << contentsOf(home.log);
    ASSERT_TRUE(end(SIGTERM)) << "not ended 30 s after SIGTERM\n" << contentsOf(home.log);
    EXPECT_EQ(plasmaWallpaper(connection), persons) << contentsOf(home.log);
}

// Plasma at 2x: the shell shows a wallpaper at its output's own pixels, while XWayland shows the
// program the output at 1x in logical pixels. The forest handed to the shell is drawn at the
// output's pixels: 2048x1400 for an output of 1024x700 logical pixels.
TEST_F(OnCompositor, OnPlasmaAtTwiceTheForestIsDrawnAtTheOutputsOwnPixels) {
    if (auto why = PlasmaShell::whyNot(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(fs::exists(programPath())) << programPath();
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon is needed";
    open(NestedCompositor::Kind::kwin, bus.address(), {{"XDG_CURRENT_DESKTOP", "KDE"}}, 2);
    if (IsSkipped()) return;
    auto screen = host->primaryScreen();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->frame.width, 1024) << "XWayland shows the output in logical pixels";
    PlasmaShell plasma(*compositor, bus.address());
    GDBusConnection* connection = plasma.connection;
    ASSERT_TRUE(connection);
    if (!plasma.start())
        GTEST_SKIP() << "plasmashell did not show a desktop on the nested KWin (its log is in the run's log folder)";

    ProgramHome home;
    home.showForestOnAllDisplays();
    auto environment = programEnvironment(*compositor, home, bus.address());
    const fs::path ours = home.cache / "Kestrune" / "Backdrop";
    pid_t program = spawnWith({programPath().string()}, environment, home.log);
    StopWhenDone stop{program};
    // The picture the shell shows, and its size in pixels as its PNG header gives it.
    auto shownSize = [&]() -> std::pair<int, int> {
        auto shown = plasmaWallpaper(connection);
        fs::path file = fileOf(shown.image);
        if (shown.plugin != "org.kde.image" || file.parent_path() != ours) return {0, 0};
        std::string png = contentsOf(file);
        if (png.size() < 24) return {0, 0};
        auto number = [&](std::size_t at) {
            return int((unsigned char)png[at]) << 24 | int((unsigned char)png[at + 1]) << 16 | int((unsigned char)png[at + 2]) << 8 |
                   int((unsigned char)png[at + 3]);
        };
        return {number(16), number(20)};
    };
    // The first picture may come before KWin has told the scale; the next one is drawn at it.
    EXPECT_TRUE(within(120, [&] { return shownSize() == std::pair{2048, 1400}; }))
        << "the shell shows a picture of " << shownSize().first << "x" << shownSize().second << "\n" << contentsOf(home.log);
}

} // namespace wayland_session_test
