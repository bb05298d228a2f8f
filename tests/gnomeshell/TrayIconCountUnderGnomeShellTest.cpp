// How many icons the program shows in GNOME Shell's top bar, where the shell's AppIndicator
// extension is both a StatusNotifierItem watcher and an XEmbed tray: the program started with the
// shell, before the extension is up, on a machine kept busy, and started again five times. Each
// time the icons are counted once the program has taken the extension's answer to its last
// registration. (An answer that comes late in every order is the stand-in watcher's test, on the
// loop's own clock.)

#include "support/BusyMachine.h"
#include "support/ChildProcess.h"
#include "support/GnomeShellOnX11.h"
#include "support/OwnXServer.h"
#include "support/ProgramHome.h"

#include <gtest/gtest.h>

// After the rest: Xlib's macros (None, Bool) would break them.
#include "ShellWaits.h"
#include "support/ProgramTrayIcons.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace tray_icon_count_under_gnome_shell_test {

using namespace orvane::testing;
namespace fs = std::filesystem;

namespace {

constexpr double patience = shellPatience;

std::string whyNoShell() {
    if (::access("/usr/bin/gnome-shell", X_OK) != 0) return "GNOME Shell is not installed (scripts/setup installs gnome-shell)";
    if (!fs::exists("/usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com/metadata.json"))
        return "GNOME Shell's AppIndicator extension is not installed (scripts/setup installs gnome-shell-extension-appindicator)";
    return {};
}

struct TrayIconCountUnderGnomeShell : ::testing::Test {
    std::unique_ptr<OwnXServer> xvfb;
    GnomeShellOnX11 shell;
    ProgramHome home;
    XErrorHandler previousHandler = nullptr;

    void SetUp() override {
        if (auto why = whyNoShell(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(fs::exists(programPath())) << programPath();
        xvfb = std::make_unique<OwnXServer>();
        if (xvfb->name.empty()) GTEST_SKIP() << "Xvfb did not start";
        previousHandler = XSetErrorHandler(ignoreErrors);
        home.completeFirstRun();
    }
    void TearDown() override {
        shell.stop();
        if (previousHandler) XSetErrorHandler(previousHandler);
    }
};

} // namespace

TEST_F(TrayIconCountUnderGnomeShell, OneIconWhenStartedWithTheShellOnABusyMachineAndAfterEachRestart) {
    BusyMachine busy;
    ASSERT_EQ(shell.start(xvfb->name, "enabled-extensions=['ubuntu-appindicators@ubuntu.com']\n"), "");
    ProgramTrayIcons program(home, xvfb->name, shell.bus->address(), {{"XDG_CURRENT_DESKTOP", "GNOME"}});
    ASSERT_TRUE(program.ready()) << "the bus lets nobody watch its calls";
    // As a session starts its programs: the shell and the program together, the extension's
    // watcher and tray a while later.
    program.start();
    for (int start = 0; start < 6; ++start) {
        std::string when = start == 0 ? std::string("started with the shell") : "restart " + std::to_string(start);
        SCOPED_TRACE(when);
        auto icons = program.onceSettled(patience * 2);
        std::printf("[ icons   ] %s: %d item(s) in the top bar, %d XEmbed icon(s)\n", when.c_str(), icons.items, icons.xembed);
        EXPECT_EQ(icons.total(), 1) << icons.items << " item(s) shown, " << icons.xembed << " XEmbed icon(s) " << program.why() << "\n" << program.said() << shell.said();
        if (HasFailure() || start == 5) return;
        program.stop();
        program.start();
    }
}

} // namespace tray_icon_count_under_gnome_shell_test
