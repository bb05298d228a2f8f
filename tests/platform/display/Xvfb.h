#pragma once

#include <string>

namespace orvane::testing {

// A private X server for the tests of one executable, started on first use with Xvfb's
// -displayfd (it picks a free display and says which once it accepts connections), and ended
// when the process exits. Empty name when Xvfb cannot start.
//
// A real window manager (openbox) runs on it, as on the desktops the program meets, unless
// ORVANE_TEST_WINDOW_MANAGER names another (xfwm4, kwin_x11, gnome-shell: GNOME Shell's mutter,
// its overview left) or asks for none (a bare server).
class Xvfb {
public:
    static const std::string& displayName();
    static std::string whyUnavailable();
    // Whether a window manager was asked for, and why it is not running when it is not (empty
    // when it runs or none was asked for).
    static bool wantsWindowManager();
    static std::string windowManagerProblem();
};

// GNOME Shell opens on its overview, which holds the keyboard over every window: it is left as a
// person leaves it, once the shell on the bus at `busAddress` takes the request. Empty once left;
// else why not.
std::string leaveTheOverview(const std::string& busAddress, int timeoutMs);

} // namespace orvane::testing
