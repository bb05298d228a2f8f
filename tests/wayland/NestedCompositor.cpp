#include "NestedCompositor.h"

#include "support/ChildProcess.h"

// Before Xlib, whose macros (None, Bool) would break it where the tests compile together.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

namespace orvane::testing {

namespace fs = std::filesystem;

namespace {

// The compositor's output is the largest window shown on its server.
::Window outputWindow(Display* hostDisplay) {
    ::Window root = DefaultRootWindow(hostDisplay), parent = 0, *children = nullptr, largest = 0;
    unsigned count = 0;
    long largestArea = 0;
    if (XQueryTree(hostDisplay, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(hostDisplay, children[i], &a) && a.map_state == IsViewable && long(a.width) * a.height > largestArea) {
                largestArea = long(a.width) * a.height;
                largest = children[i];
            }
        }
    }
    if (children) XFree(children);
    return largest;
}

std::string& namespaceProblem() {
    static std::string problem;
    return problem;
}

bool writeFile(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// Before main and before any thread: a private mount and network namespace (a user namespace
// too where the tests do not run as root), with a folder of X sockets of its own.
[[gnu::constructor]] void enterPrivateDisplays() {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    int flags = CLONE_NEWNS | CLONE_NEWNET | (uid == 0 ? 0 : CLONE_NEWUSER);
    if (::unshare(flags) != 0) {
        namespaceProblem() = std::string("no private mount and network namespace: ") + std::strerror(errno);
        return;
    }
    if (uid != 0) {
        writeFile("/proc/self/setgroups", "deny");
        writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
        writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    }
    ::mkdir("/tmp/.X11-unix", 01777);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/tmp/.X11-unix", "tmpfs", 0, "mode=1777") != 0)
        namespaceProblem() = std::string("no private folder of X sockets: ") + std::strerror(errno);
}

// The X servers' sockets by name, each with its inode: a server killed before (a compositor of an
// earlier test) can leave its socket behind, and a new server that takes its display number makes
// a new socket under the same name.
std::set<std::pair<std::string, ino_t>> xSockets() {
    std::set<std::pair<std::string, ino_t>> sockets;
    std::error_code error;
    for (fs::directory_iterator it("/tmp/.X11-unix", error), end; !error && it != end; it.increment(error)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0) sockets.insert({it->path().filename().string(), st.st_ino});
    }
    return sockets;
}

bool installed(const fs::path& program) { return ::access(program.c_str(), X_OK) == 0; }

} // namespace

const std::string& privateDisplaysProblem() { return namespaceProblem(); }

bool within(double seconds, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

NestedCompositor::NestedCompositor(Kind kind, const std::string& busAddress, std::map<std::string, std::string> extra, int scale)
    : environment_(std::move(extra)) {
    if (!privateDisplaysProblem().empty()) {
        problem_ = privateDisplaysProblem();
        return;
    }
    const fs::path program = kind == Kind::weston ? "/usr/bin/weston" : kind == Kind::kwin ? "/usr/bin/kwin_wayland" : "/usr/bin/gnome-shell";
    if (!installed(program) || !installed("/usr/bin/Xwayland"))
        problem_ = program.string() + " or Xwayland is not installed (scripts/setup installs them)";
    if (!problem_.empty()) return;
    ::chmod(runtime_.path().c_str(), 0700);

    // The private X server the compositor draws its output into.
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        problem_ = "no pipe";
        return;
    }
    xvfb_ = spawnProcess({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, environmentWith({}),
                         {.output = newLogFile("wayland-xvfb"), .errors = {}, .passedAsThree = pipe[1]});
    ::close(pipe[1]);
    std::string number;
    pollfd p{pipe[0], POLLIN, 0};
    char c;
    while (::poll(&p, 1, 30000) > 0 && ::read(pipe[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipe[0]);
    if (number.empty()) {
        problem_ = "Xvfb did not start";
        return;
    }
    host_ = ":" + number;
    hostDisplay_ = XOpenDisplay(host_.c_str());
    if (!hostDisplay_) {
        problem_ = "cannot open " + host_;
        return;
    }

    auto before = xSockets();
    wayland_ = "wayland-orvane";
    std::map<std::string, std::string> environment = environment_;
    environment.insert({{"DISPLAY", host_},
                                                      {"XDG_RUNTIME_DIR", runtime_.path().string()},
                                                      {"HOME", runtime_.path().string()},
                                                      {"XDG_CONFIG_HOME", (runtime_ / "config").string()},
                                                      {"XDG_DATA_HOME", (runtime_ / "data").string()},
                                                      {"XDG_CACHE_HOME", (runtime_ / "cache").string()}});
    if (!busAddress.empty()) environment["DBUS_SESSION_BUS_ADDRESS"] = busAddress;
    std::vector<std::string> argv;
    if (kind == Kind::gnomeShell) {
        argv = {program.string(), "--nested", "--wayland", "--wayland-display=" + wayland_};
    } else if (kind == Kind::weston) {
        // Its output 1024x700 pixels whatever the scale, which XWayland shows the programs at in
        // logical pixels (512x350 at twice).
        argv = {program.string(), "--backend=x11-backend.so", "--xwayland", "--socket=" + wayland_,
                "--width=" + std::to_string(1024 / scale), "--height=" + std::to_string(700 / scale), "--scale=" + std::to_string(scale),
                "--idle-time=0", "--use-pixman"};
    } else {
        // The installed binary carries a file capability that a namespace refuses; a plain copy runs.
        std::error_code error;
        fs::copy_file(program, runtime_ / "kwin_wayland", error);
        if (error) {
            problem_ = "cannot copy kwin_wayland: " + error.message();
            return;
        }
        ::chmod((runtime_ / "kwin_wayland").c_str(), 0755);
        environment["XDG_CURRENT_DESKTOP"] = "KDE";
        argv = {(runtime_ / "kwin_wayland").string(), "--x11-display", host_, "--xwayland", "--socket", wayland_,
                "--width", "1024", "--height", "700", "--scale", std::to_string(scale)};
    }
    const char* names[] = {"weston", "kwin", "gnome-shell"};
    compositor_ = spawnWith(argv, environment, newLogFile(names[int(kind)]));
    // Its Wayland socket, and the X socket of its XWayland server (mutter makes two, and starts
    // the server on the first connection to the one it serves).
    Display* probe = nullptr;
    within(90, [&] {
        if (!fs::exists(runtime_ / wayland_)) return false;
        // Mutter's XWayland asks for the cookie it writes into the runtime folder.
        if (kind == Kind::gnomeShell && !std::getenv("XAUTHORITY")) {
            std::error_code error;
            for (fs::directory_iterator it(runtime_.path(), error), end; !error && it != end; it.increment(error))
                if (it->path().filename().string().starts_with(".mutter-Xwaylandauth")) {
                    ::setenv("XAUTHORITY", it->path().c_str(), 1);
                    environment_["XAUTHORITY"] = it->path().string();
                }
            if (!std::getenv("XAUTHORITY")) return false;
        }
        for (const auto& socket : xSockets())
            if (const auto& name = socket.first; !before.contains(socket) && name != "X" + number && name.starts_with("X")) {
                xwayland_ = ":" + name.substr(1);
                if ((probe = XOpenDisplay(xwayland_.c_str()))) return true;
            }
        return false;
    });
    if (!probe) {
        problem_ = program.filename().string() + " did not start with XWayland (its log is in the run's log folder)";
        return;
    }
    XCloseDisplay(probe);
    // The pointer over the output: the keyboard of a server without a window manager follows it.
    // weston's window on the private server moves its pointer by the steps the server's pointer
    // takes, from where it last came in: a coming-in seen while weston was still setting its output
    // up leaves its pointer at the output's corner, off by as much for every move after. Brought in
    // from outside once weston runs, its pointer starts where the server's is.
    if (::Window output = outputWindow(hostDisplay_)) {
        XWindowAttributes a{};
        XGetWindowAttributes(hostDisplay_, output, &a);
        const int beyondX = a.x + a.width, beyondY = a.y + a.height;
        if (beyondX < DisplayWidth(hostDisplay_, DefaultScreen(hostDisplay_)) || beyondY < DisplayHeight(hostDisplay_, DefaultScreen(hostDisplay_)))
            XTestFakeMotionEvent(hostDisplay_, 0, beyondX, beyondY, CurrentTime);
    }
    XTestFakeMotionEvent(hostDisplay_, 0, 500, 350, CurrentTime);
    XSync(hostDisplay_, False);
}

NestedCompositor::~NestedCompositor() {
    stopProcess(terminal_);
    for (pid_t& program : programs_) stopProcess(program);
    stopProcess(compositor_);
    if (environment_.contains("XAUTHORITY")) ::unsetenv("XAUTHORITY");
    if (hostDisplay_) XCloseDisplay(hostDisplay_);
    stopProcess(xvfb_);
}

std::map<std::string, std::string> NestedCompositor::sessionEnvironment(const std::string& busAddress) const {
    std::map<std::string, std::string> environment = environment_;
    environment.insert({{"WAYLAND_DISPLAY", wayland_},
                                                      {"DISPLAY", xwayland_},
                                                      {"XDG_RUNTIME_DIR", runtime_.path().string()},
                                                      {"XDG_SESSION_TYPE", "wayland"},
                                                      {"HOME", runtime_.path().string()},
                                                      {"XDG_CONFIG_HOME", (runtime_ / "config").string()},
                                                      {"XDG_DATA_HOME", (runtime_ / "data").string()},
                                                      {"XDG_CACHE_HOME", (runtime_ / "cache").string()}});
    if (!busAddress.empty()) environment["DBUS_SESSION_BUS_ADDRESS"] = busAddress;
    return environment;
}

void NestedCompositor::startProgram(const std::vector<std::string>& argv, const std::string& busAddress, const std::string& logName) {
    programs_.push_back(spawnWith(argv, sessionEnvironment(busAddress), newLogFile(logName)));
}

bool NestedCompositor::startTerminal(const fs::path& received) {
    if (!installed("/usr/bin/weston-terminal")) return false;
    // Raw, so that every byte arrives at once, not at the end of a line.
    fs::path shell = runtime_ / "record.sh";
    std::ofstream(shell) << "#!/bin/sh\nstty raw -echo\nexec cat > '" << received.string() << "'\n";
    ::chmod(shell.c_str(), 0755);
    std::ofstream{received};
    terminal_ = spawnWith({"weston-terminal", "--shell=" + shell.string()}, sessionEnvironment({}), newLogFile("weston-terminal"));
    return within(60, [&] {
        // GNOME Shell starts on its overview, whose search would take the keys: Escape leaves it
        // (and reaches a terminal as a byte of no account).
        type({}, XK_Escape);
        type({}, XK_x);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return contentsOf(received).find('x') != std::string::npos;
    });
}

NestedCompositor::Output NestedCompositor::output() const {
    Output out;
    if (!hostDisplay_) return out;
    ::Window largest = outputWindow(hostDisplay_);
    if (!largest) return out;
    XWindowAttributes a{};
    XGetWindowAttributes(hostDisplay_, largest, &a);
    XImage* image = XGetImage(hostDisplay_, largest, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return out;
    out.width = a.width;
    out.height = a.height;
    out.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) out.pixels[static_cast<std::size_t>(y) * a.width + x] = XGetPixel(image, x, y) & 0xffffff;
    XDestroyImage(image);
    return out;
}

void NestedCompositor::type(const std::vector<unsigned long>& modifiers, unsigned long key) {
    auto press = [&](KeySym sym, bool down) { XTestFakeKeyEvent(hostDisplay_, XKeysymToKeycode(hostDisplay_, sym), down, CurrentTime); };
    for (KeySym m : modifiers) press(m, true);
    press(key, true);
    press(key, false);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) press(*m, false);
    XSync(hostDisplay_, False);
}

bool NestedCompositor::windowManagerCaughtUp() const {
    Display* x = XOpenDisplay(xwayland_.c_str());
    if (!x) return false;
    // The manager says how it would frame a window of ours not yet mapped, in the order of what
    // came before the request on its connection. One that does not offer it (KWin, weston) is not
    // waited for.
    const Atom request = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
    auto values = [&](::Window w, Atom property, unsigned long length) {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> read;
        if (XGetWindowProperty(x, w, property, 0, static_cast<long>(length), False, AnyPropertyType, &type, &format, &count, &after, &data) ==
                Success &&
            data && format == 32)
            read.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data) XFree(data);
        return read;
    };
    bool answered = std::ranges::count(values(DefaultRootWindow(x), XInternAtom(x, "_NET_SUPPORTED", False), 4096), long(request)) == 0;
    if (!answered) {
        ::Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = probe;
        e.xclient.message_type = request;
        e.xclient.format = 32;
        XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(x, False);
        answered = within(30, [&] { return !values(probe, extents, 4).empty(); });
    }
    XCloseDisplay(x);
    return answered;
}

void NestedCompositor::movePointer(int x, int y) {
    ::Window output = outputWindow(hostDisplay_), child = 0;
    int rootX = x, rootY = y;
    if (output) XTranslateCoordinates(hostDisplay_, output, DefaultRootWindow(hostDisplay_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(hostDisplay_, 0, rootX, rootY, CurrentTime);
    XSync(hostDisplay_, False);
}

void NestedCompositor::click(int x, int y) {
    movePointer(x, y);
    XTestFakeButtonEvent(hostDisplay_, 1, True, CurrentTime);
    XTestFakeButtonEvent(hostDisplay_, 1, False, CurrentTime);
    XSync(hostDisplay_, False);
}

} // namespace orvane::testing
