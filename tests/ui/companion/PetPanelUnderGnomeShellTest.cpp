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
    GDBusConnection* connection = nullptr;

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
        if (connection) g_object_unref(connection);
        shell.stop();
    }

    void startShell() {
        ASSERT_EQ(shell.start(server.name), "");
        connection = g_dbus_connection_new_for_address_sync(
            shell.bus->address().c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION), nullptr,
            nullptr, nullptr);
        ASSERT_TRUE(connection);
        // The shell draws with the CPU here, on a machine other builds keep busy: it may take a
        // minute to start. It opens its overview once it has; the pet is looked at on the desktop.
        auto stir = loop.repeating(0.1, [] {});
        ASSERT_TRUE(spin([&] { return overviewActive() == true; }, 120)) << "the shell did not start\n" << shell.said();
        ASSERT_TRUE(spin([&] { return setOverview(false) && overviewActive() == false; }, 60)) << "the overview stayed";
        ASSERT_FALSE(longsOf(DefaultRootWindow(peer), "_NET_SUPPORTING_WM_CHECK").empty());
    }
    GVariant* shellProperty(const char* method, GVariant* arguments) {
        return g_dbus_connection_call_sync(connection, "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", method,
                                           arguments, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 10000, nullptr, nullptr);
    }
    std::optional<bool> overviewActive() {
        GVariant* reply = shellProperty("Get", g_variant_new("(ss)", "org.gnome.Shell", "OverviewActive"));
        if (!reply) return std::nullopt;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        bool active = g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
        return active;
    }
    bool setOverview(bool active) {
        GVariant* reply =
            shellProperty("Set", g_variant_new("(ssv)", "org.gnome.Shell", "OverviewActive", g_variant_new_boolean(active)));
        if (reply) g_variant_unref(reply);
        return reply != nullptr;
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
