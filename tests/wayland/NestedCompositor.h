#pragma once

// A Wayland compositor nested in a private X server of the test's (Xvfb), with XWayland for the
// program's X11 windows, and keys typed into it through XTest as a person types them. The test
// program runs in a mount and network namespace of its own (entered before main), where the X
// servers' sockets are its own: the compositors pick their XWayland display among numbers other
// tests use too.

#include "support/TempDirectory.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

typedef struct _XDisplay Display;

namespace orvane::testing {

// Why the namespace could not be entered; empty when it was.
const std::string& privateDisplaysProblem();

class NestedCompositor {
public:
    enum class Kind { weston, kwin, gnomeShell };
    // `busAddress`: the session bus the compositor joins (KWin serves its global shortcuts there).
    // `environment`: set for the compositor and every program of the session, on top of the rest
    // (GNOME Shell needs a system bus of its own).
    // `scale`: the scale KWin draws its output at (its logical size stays 1024x700), or weston (its
    // output stays 1024x700 pixels).
    explicit NestedCompositor(Kind kind, const std::string& busAddress = {}, std::map<std::string, std::string> environment = {},
                              int scale = 1);
    ~NestedCompositor();
    NestedCompositor(const NestedCompositor&) = delete;
    NestedCompositor& operator=(const NestedCompositor&) = delete;

    // Empty when it runs; else why not (the test then skips).
    const std::string& problem() const { return problem_; }
    // The XWayland display, the Wayland socket and the runtime folder its programs use.
    const std::string& xwaylandDisplay() const { return xwayland_; }
    const std::string& waylandDisplay() const { return wayland_; }
    const std::filesystem::path& runtimeFolder() const { return runtime_.path(); }
    // The environment of a program of the session, on top of ours.
    std::map<std::string, std::string> sessionEnvironment(const std::string& busAddress) const;

    // Starts a program of the session, ended with the compositor.
    void startProgram(const std::vector<std::string>& argv, const std::string& busAddress, const std::string& logName);
    // Starts a Wayland-native terminal that writes every byte it receives to `received`; true
    // once it has the keyboard (a probe key typed into it arrived).
    bool startTerminal(const std::filesystem::path& received);
    // Types a key with modifiers (X keysyms) into the compositor's window on the private X server.
    void type(const std::vector<unsigned long>& modifiers, unsigned long key);
    // True once the compositor's window manager has handled what the X server had sent it before
    // (a window unmapped, the focus that went with it): it has answered a request sent after.
    // Keys typed before then are routed by what it knew earlier. (Without a way to ask, as on KWin
    // and weston: at once.)
    bool windowManagerCaughtUp() const;
    // Clicks the first button at (x, y) of the compositor's output, in its pixels.
    void click(int x, int y);
    // Moves the pointer to `x`, `y` of the output.
    void movePointer(int x, int y);

    // What the compositor's output shows now: its window on the private X server, read back, 0xRRGGBB
    // per pixel, row by row. Empty when it shows no window there.
    struct Output {
        int width = 0, height = 0;
        std::vector<unsigned long> pixels;
        unsigned long at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    };
    Output output() const;

private:
    std::string problem_;
    TempDirectory runtime_;
    std::string host_;
    std::string xwayland_;
    std::string wayland_;
    std::map<std::string, std::string> environment_;
    Display* hostDisplay_ = nullptr;
    pid_t xvfb_ = -1;
    pid_t compositor_ = -1;
    pid_t terminal_ = -1;
    std::vector<pid_t> programs_;
};

// Runs `done` until it holds or `seconds` pass (checking every few milliseconds); its answer.
bool within(double seconds, const std::function<bool()>& done);

} // namespace orvane::testing
