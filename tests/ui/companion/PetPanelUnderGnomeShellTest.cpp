// The companion's panel under the real GNOME Shell as the X11 window manager and compositor, on a
// private X server with private buses and a home of its own: what the panel's size and place are
// after the music, read from the X server.

#include "PetPanelX11Fixture.h"

#include "audio/SessionAudioCoordinator.h"
#include "support/GnomeShellOnX11.h"
#include "support/OwnXServer.h"

#include <gio/gio.h>
#include <unistd.h>

#include <sstream>

using namespace orvane;
using namespace orvane::testing;

namespace {

std::string shown(const XRectangle& r) {
    std::ostringstream out;
    out << r.x << "," << r.y << " " << r.width << "x" << r.height;
    return out.str();
}

class PetPanelUnderGnomeShell : public PetPanelX11Fixture {
protected:
    OwnXServer server{1280, 800};
    GnomeShellOnX11 shell;

    std::string serverName() const override { return server.name; }

    void SetUp() override {
        if (::access("/usr/bin/gnome-shell", X_OK) != 0) GTEST_SKIP() << "GNOME Shell is not installed (scripts/setup installs gnome-shell)";
        if (server.name.empty()) GTEST_SKIP() << "Xvfb did not start";
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startShell();
        if (HasFatalFailure()) return;
        makePet();
    }
    void TearDown() override {
        PetPanelX11Fixture::TearDown();
        stopProcess(shell.pid);
        shell.stop();
    }

    void startShell() {
        ASSERT_EQ(shell.start(server.name), "");
        // The shell draws with the CPU here, on a machine other builds keep busy: it may take a
        // minute to start. It opens its overview once it has; the pet is looked at on the desktop.
        ASSERT_EQ(leaveTheOverview(shell.bus->address(), 120000), "") << shell.said();
        ASSERT_FALSE(longsOf(DefaultRootWindow(peer), "_NET_SUPPORTING_WM_CHECK").empty());
    }
    bool same(const XRectangle& a, const XRectangle& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    // The server shows the panel where the program means it, and goes on doing so for a moment
    // (the window manager has answered every request).
    bool settledAt(const XRectangle& expected) {
        return spin([&] { return viewable(*pet->panel()) && same(rootGeometry(panelID()), expected); }, 60) &&
               !spin([&] { return !same(rootGeometry(panelID()), expected); }, 1.5);
    }
    bool takesClickAt(int x, int y) { return takesPressAt(panelID(), x, y); }
};

} // namespace

// The music comes and goes while the pet is hidden (YouTube's companion, then Spotify's), and the
// pet shown again stands where it stood, at its own size.
TEST_F(PetPanelUnderGnomeShell, AHiddenPetShownAfterTheMusicStandsWhereItStoodAtItsOwnSize) {
    auto stir = loop.repeating(0.1, [] {});
    pet->show();
    ASSERT_TRUE(spin([&] { return viewable(*pet->panel()); }, 60));
    const Rect frame{500, 200, 220, 260};
    pet->panel()->setFrame(frame);
    XRectangle before{};
    ASSERT_TRUE(spin([&] { return (before = onServer()).width == 220 && before.x == 500; }, 60)) << "at " << shown(onServer());
    ASSERT_TRUE(settledAt(before)) << "at " << shown(onServer()) << " instead of " << shown(before);

    auto& audio = session->controller->sessionAudio();
    for (bool youtube : {true, false}) {
        SCOPED_TRACE(youtube ? "YouTube" : "Spotify");
        pet->hide();
        ASSERT_TRUE(spin([&] { return !viewable(*pet->panel()); }, 60));
        if (youtube) audio.youtube().isPresented.set(true);
        else audio.spotify().isOwned.set(true);
        ASSERT_TRUE(spin([&] { return pet->showsAudioControls() && viewable(*pet->panel()); }, 60));
        const unsigned short width = youtube ? 392 : 340, height = youtube ? 523 : 356;
        EXPECT_TRUE(spin([&] { return onServer().width == width && onServer().height == height; }, 60)) << "at " << shown(onServer());

        if (youtube) audio.youtube().isPresented.set(false);
        else audio.spotify().isOwned.set(false);
        ASSERT_TRUE(spin([&] { return !pet->showsAudioControls() && !pet->panel()->isVisible(); }, 60));
        ASSERT_TRUE(spin([&] { return !viewable(*pet->panel()); }, 60));
        // The manager has had its say on every request of the hidden panel.
        spin([] { return false; }, 1.5);

        pet->show();
        EXPECT_EQ(pet->panel()->frame(), frame);
        EXPECT_TRUE(settledAt(before)) << "at " << shown(onServer()) << " instead of " << shown(before);
    }
    // Blended by the shell's compositor, the panel at its own size takes hover and presses over its
    // whole rectangle, clear corners too.
    EXPECT_TRUE(takesClickAt(4, 4));
    EXPECT_TRUE(takesClickAt(before.width - 4, 4));
    EXPECT_TRUE(takesClickAt(before.width / 2, before.height - 60));
}
