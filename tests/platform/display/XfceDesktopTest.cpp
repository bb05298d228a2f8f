// The X11 host on a desktop whose settings daemon is Xfce's own xfsettingsd, which publishes the
// XSETTINGS from its store (xfconfd, started on demand on a private bus in a home of the test's
// own). The test changes the settings as Xfce's Settings pages do, through xfconf, on an X server
// of its own, and reads what the windows show back from that server. The tray icon is looked at in
// the desktops' own panels under the same daemon: Xfce's (the icon as a StatusNotifierItem) and
// MATE's (the XEmbed icon).

#include "support/OwnXServer.h"
#include "X11Fixture.h"

#include "platform/display/DrawingContent.h"
#include "platform/display/TrayStatusItem.h"
#include "platform/ui/Context.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewContent.h"
#include "support/BusMonitor.h"
#include "support/BusyMachine.h"
#include "support/ChildProcess.h"
#include "support/PrivateBus.h"
#include "support/ProgramHome.h"
#include "support/ProgramTrayIcons.h"
#include "support/ProgramWindows.h"
#include "support/TempDirectory.h"
#include "support/TestPaths.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>

namespace xfce_desktop_test {

using namespace orvane::platform;
using namespace orvane::platform::display;
using namespace orvane::testing;
namespace fs = std::filesystem;

namespace {

bool onPath(const std::string& program) {
    if (const char* path = std::getenv("PATH")) {
        std::string all = path;
        for (std::size_t start = 0; start <= all.size();) {
            std::size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            if (access((all.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
            start = end + 1;
        }
    }
    return false;
}

// xfsettingsd with xfconfd behind it, as an Xfce session runs them.
struct XfceSettingsDaemon {
    TempDirectory home;
    std::unique_ptr<PrivateBus> bus;
    GDBusConnection* connection = nullptr;
    pid_t pid = -1;

    static bool available() {
        return onPath("xfsettingsd") && fs::exists("/usr/share/dbus-1/services/org.xfce.Xfconf.service");
    }
    explicit XfceSettingsDaemon(const std::string& display) {
        auto services = home / "services";
        fs::create_directories(services);
        fs::copy_file("/usr/share/dbus-1/services/org.xfce.Xfconf.service", services / "org.xfce.Xfconf.service");
        // MATE's panel starts its applets (the notification area among them) through the bus.
        for (const char* applet : {"NotificationAreaAppletFactory", "ClockAppletFactory", "WnckletFactory"}) {
            fs::path file = fs::path("/usr/share/dbus-1/services") / (std::string("org.mate.panel.applet.") + applet + ".service");
            std::error_code missing;
            fs::copy_file(file, services / file.filename(), missing);
        }
        std::map<std::string, std::string> environment{{"HOME", home.path()},
                                                        {"XDG_CONFIG_HOME", home / "config"},
                                                        {"XDG_DATA_HOME", home / "data"},
                                                        {"XDG_CACHE_HOME", home / "cache"},
                                                        {"DISPLAY", display}};
        bus = std::make_unique<PrivateBus>(environment, std::vector<fs::path>{services});
        if (bus->address().empty()) return;
        connection = g_dbus_connection_new_for_address_sync(
            bus->address().c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus->address();
        pid = spawnWith({"xfsettingsd", "--no-daemon", "--disable-wm-check"}, environment, home / "xfsettingsd.log");
    }
    ~XfceSettingsDaemon() {
        stopProcess(pid);
        if (connection) g_object_unref(connection);
    }
    // Sets a property of the "xsettings" channel as Xfce's Settings pages do.
    bool set(const std::string& property, GVariant* value) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(connection, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf",
                                                      "SetProperty", g_variant_new("(ssv)", "xsettings", property.c_str(), value),
                                                      nullptr, G_DBUS_CALL_FLAGS_NONE, 20000, nullptr, &error);
        if (error) {
            ADD_FAILURE() << "xfconf " << property << ": " << error->message;
            g_error_free(error);
        }
        if (reply) g_variant_unref(reply);
        return reply != nullptr;
    }
};

class XfceDesktop : public X11Fixture {
protected:
    std::string serverName() const override { return server.name; }
    void SetUp() override {
        if (!XfceSettingsDaemon::available()) GTEST_SKIP() << "xfsettingsd (xfce4-settings) is not installed";
        if (server.name.empty()) GTEST_SKIP() << "Xvfb did not start";
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        daemon = std::make_unique<XfceSettingsDaemon>(server.name);
        if (!daemon->connection || daemon->pid <= 0) GTEST_SKIP() << "no private bus for xfconfd";
        // The daemon publishes its settings once it has read its store, which the bus starts for
        // it (xfconfd): two programs to start, on a machine that may be busy with others.
        // The wait ends on the daemon's settings, or on its end: a daemon that died is said at once.
        bool ended = false;
        ASSERT_TRUE(spin([&] {
            int status = 0;
            if (!ended && ::waitpid(daemon->pid, &status, WNOHANG) == daemon->pid) {
                ended = true;
                daemon->pid = -1;  // collected: nothing left to stop
            }
            return ended || host->desktopSettings().themeName.has_value();
        }, 60) && !ended) << (ended ? "xfsettingsd ended as it started\n" : "") << contentsOf(daemon->home / "xfsettingsd.log");
    }
    void TearDown() override {
        X11Fixture::TearDown();
        daemon.reset();
    }
    // What the server shows of a window, read back.
    cairo_surface_t* shown(::Window w) {
        auto a = attributes(w);
        XImage* image = XGetImage(peer, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image) return nullptr;
        auto* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
        cairo_surface_flush(copy);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(copy) + y * cairo_image_surface_get_stride(copy))[x] =
                    static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xffffff);
        cairo_surface_mark_dirty(copy);
        XDestroyImage(image);
        return copy;
    }

    OwnXServer server;
    std::unique_ptr<XfceSettingsDaemon> daemon;
};

// The mean difference per channel between the 1× picture and the 2× one shrunk to its size
// (0 … 255).
double differenceAtHalfSize(cairo_surface_t* one, cairo_surface_t* two) {
    int w = cairo_image_surface_get_width(one), h = cairo_image_surface_get_height(one);
    auto pixel = [](cairo_surface_t* s, int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
    };
    double total = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int shift : {0, 8, 16}) {
                double sum = 0;
                for (int dy : {0, 1})
                    for (int dx : {0, 1}) sum += (pixel(two, 2 * x + dx, 2 * y + dy) >> shift) & 0xff;
                total += std::abs(sum / 4 - double((pixel(one, x, y) >> shift) & 0xff));
            }
    return total / (double(w) * h * 3);
}

// The contrast of two colours (0xRRGGBB) as WCAG measures it: 1 (the same) … 21.
double contrast(unsigned long a, unsigned long b) {
    auto luminance = [](unsigned long rgb) {
        auto channel = [](unsigned long c) {
            double v = double(c & 0xff) / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
    };
    double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// A tray icon as the screen shows it in its panel: the panel's colour beside it, the colour of
// the box the icon sits in (its corner) and the glyph's contrast with the panel (its pixel that
// stands out most from the panel).
struct IconOnPanel {
    unsigned long panel = 0, box = 0, glyph = 0;
    double glyphContrast = 1;
    // Legible: the glyph stands out from the panel, and the icon brings no box of another colour.
    bool legible() const { return glyphContrast >= 4.5 && contrast(box, panel) < 1.1; }
};

std::ostream& operator<<(std::ostream& out, const IconOnPanel& i) {
    return out << std::hex << "glyph " << i.glyph << " in a box of " << i.box << " on the panel's " << i.panel << std::dec
               << ", contrast " << i.glyphContrast;
}

IconOnPanel iconOnPanel(Display* d, const XRectangle& icon, unsigned long panel) {
    IconOnPanel seen;
    seen.panel = panel;
    XImage* image = XGetImage(d, DefaultRootWindow(d), icon.x, icon.y, icon.width, icon.height, AllPlanes, ZPixmap);
    if (!image) return seen;
    seen.box = XGetPixel(image, 0, 0) & 0xffffff;
    seen.glyph = seen.box;
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            unsigned long p = XGetPixel(image, x, y) & 0xffffff;
            if (contrast(p, panel) > seen.glyphContrast) {
                seen.glyphContrast = contrast(p, panel);
                seen.glyph = p;
            }
        }
    XDestroyImage(image);
    return seen;
}

// One desktop program started for a test, with the daemon's home and bus, ended with it.
struct PanelProgram {
    pid_t pid = -1;
    fs::path log;
    PanelProgram(std::vector<std::string> argv, const XfceSettingsDaemon& daemon, const std::string& display,
                 std::map<std::string, std::string> extra = {}) {
        log = daemon.home / (argv[0] + ".log");
        std::map<std::string, std::string> environment{{"HOME", daemon.home.path()},
                                                       {"XDG_CONFIG_HOME", daemon.home / "config"},
                                                       {"XDG_DATA_HOME", daemon.home / "data"},
                                                       {"XDG_CACHE_HOME", daemon.home / "cache"},
                                                       {"DISPLAY", display},
                                                       {"DBUS_SESSION_BUS_ADDRESS", daemon.bus->address()},
                                                       {"NO_AT_BRIDGE", "1"}};
        for (auto& [k, v] : extra) environment[k] = v;
        pid = spawnWith(std::move(argv), environment, log);
    }
    ~PanelProgram() { stopProcess(pid); }
};

} // namespace

TEST_F(XfceDesktop, TheThemeTheScaleAndTheFontResolutionReachTheProgramLive) {
    int settingsChanges = 0, screenChanges = 0;
    auto s1 = host->desktopSettingsChanged.connect([&] { ++settingsChanges; });
    auto s2 = host->screensChanged.connect([&] { ++screenChanges; });

    ASSERT_TRUE(daemon->set("/Net/ThemeName", g_variant_new_string("Greybird-dark")));
    ASSERT_TRUE(spin([&] { return host->desktopSettings().themeName == "Greybird-dark"; }));
    EXPECT_GE(settingsChanges, 1);
    EXPECT_TRUE(isDarkThemeName(*host->desktopSettings().themeName));
    EXPECT_EQ(host->screens().at(0).backingScale, 1);

    auto window = host->createWindow(WindowOptions::normal("Scaled", {200, 100}));
    window->setFrame({100, 100, 200, 100});
    window->show();
    auto xid = static_cast<::Window>(window->nativeID());
    ASSERT_TRUE(spin([&] { return attributes(xid).map_state == IsViewable; }));
    EXPECT_EQ(attributes(xid).width, 200);

    // A 2× screen: every window takes twice the pixels and keeps its size in points; the screens
    // are reported at scale 2 with frames in points.
    ASSERT_TRUE(daemon->set("/Gdk/WindowScalingFactor", g_variant_new_int32(2)));
    ASSERT_TRUE(spin([&] { return host->screens().at(0).backingScale == 2; }));
    EXPECT_GE(screenChanges, 1);
    EXPECT_EQ(host->screens().at(0).frame, (Rect{0, 0, 512, 384}));
    EXPECT_EQ(window->frame(), (Rect{100, 100, 200, 100}));
    EXPECT_EQ(window->backingScale(), 2);
    ASSERT_TRUE(spin([&] { return attributes(xid).width == 400; }));
    EXPECT_EQ(attributes(xid).height, 200);

    // The font resolution with the scale in it: text at the standard size, then larger.
    ASSERT_TRUE(daemon->set("/Xft/DPI", g_variant_new_int32(120)));
    ASSERT_TRUE(spin([&] { return host->desktopSettings().fontDPI.has_value(); }));
    EXPECT_EQ(textScale(host->desktopSettings(), 2), std::optional<double>(1.25));

    ASSERT_TRUE(daemon->set("/Gdk/WindowScalingFactor", g_variant_new_int32(1)));
    ASSERT_TRUE(spin([&] { return host->screens().at(0).backingScale == 1; }));
    ASSERT_TRUE(spin([&] { return attributes(xid).width == 200; }));
    EXPECT_EQ(window->frame(), (Rect{100, 100, 200, 100}));
}

TEST_F(XfceDesktop, AWindowOnA2xScreenDrawsTwiceThePixelsOfTheSamePicture) {
    auto seenScale = std::make_shared<double>(0);
    struct Sample {
        std::shared_ptr<double> seen;
        ui::View body(ui::Context& context) const {
            *seen = context.environment().get<ui::DisplayScaleKey>();
            return ui::ZStack({ui::Rectangle().fill(ui::Color::hex("#F4EEDD")),
                               ui::VStack(8, {ui::Circle().fill(ui::Color::hex("#5E8C4A")).frame(60, 60),
                                              ui::Text("Focus complete").font(ui::Font::system(18, ui::FontWeight::semibold))
                                                  .foreground(ui::Color::hex("#2F3A2A"))})});
        }
    };
    auto options = WindowOptions::normal("Picture", {240, 140});
    options.frame = Rect{40, 40, 240, 140};
    auto window = host->createWindow(options);
    window->setContent(std::make_shared<ui::ViewContent>(ui::View(Sample{seenScale})));
    window->show();
    auto xid = static_cast<::Window>(window->nativeID());
    auto drawn = [&](int width) {
        return attributes(xid).map_state == IsViewable && attributes(xid).width == width && !window->needsDisplay();
    };
    ASSERT_TRUE(spin([&] { return drawn(240); }));
    host->sync();
    cairo_surface_t* one = shown(xid);
    EXPECT_EQ(*seenScale, 1);

    ASSERT_TRUE(daemon->set("/Gdk/WindowScalingFactor", g_variant_new_int32(2)));
    ASSERT_TRUE(spin([&] { return drawn(480); }));
    host->sync();
    cairo_surface_t* two = shown(xid);
    EXPECT_EQ(*seenScale, 2);  // views that pick their images' resolution read the window's scale
    ASSERT_TRUE(one && two);
    auto folder = orvane::test::pictureFolder("display-screenshots");
    cairo_surface_write_to_png(one, (folder / "scale-1x.png").c_str());
    cairo_surface_write_to_png(two, (folder / "scale-2x.png").c_str());
    EXPECT_EQ(cairo_image_surface_get_width(two), 480);
    EXPECT_EQ(cairo_image_surface_get_height(two), 280);
    // The same picture, drawn at twice the pixels rather than enlarged from the 1× one: shrunk
    // back it matches the 1× picture but for the edges.
    EXPECT_LT(differenceAtHalfSize(one, two), 3.0);
    cairo_surface_destroy(one);
    cairo_surface_destroy(two);
}

TEST_F(XfceDesktop, AnXEmbedTrayIconTakesTheTraysColoursElseItsThemesAndOpensOnAMiddleClick) {
    PrivateBus noPanel;  // no panel shows status items: the XEmbed tray does
    host->setSessionBusAddress(noPanel.address());
    auto item = host->createStatusItem();
    item->setPainter([](cairo_t* cr, Size size, Color fg) {
        cairo_set_source_rgba(cr, fg.red, fg.green, fg.blue, fg.alpha);
        cairo_arc(cr, size.width / 2, size.height / 2, size.width * 0.4, 0, 2 * M_PI);
        cairo_fill(cr);
    });
    ASSERT_TRUE(daemon->set("/Net/ThemeName", g_variant_new_string("Adwaita")));
    ASSERT_TRUE(spin([&] { return host->desktopSettings().themeName == "Adwaita"; }));
    ::Window tray = openTray();
    ASSERT_TRUE(spin([&] { return trayIcon != 0; }));
    layOutTrayIcon(0, 2);
    ASSERT_TRUE(spin([&] { return item->isDocked(); }));
    auto glyph = [&] {
        settle();
        return pixelAt(trayIcon, 12, 12);
    };
    // A tray that names no colours sits in a panel of the desktop's theme: dark on a light theme,
    // light on a dark one.
    EXPECT_TRUE(near(glyph(), 0x2e2e2e)) << std::hex << glyph();
    ASSERT_TRUE(daemon->set("/Net/ThemeName", g_variant_new_string("Greybird-dark")));
    ASSERT_TRUE(spin([&] { return near(glyph(), 0xededed); })) << std::hex << glyph();
    // A tray that names its colours is followed.
    long colours[12] = {0x3333, 0x6666, 0x9999, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    XChangeProperty(peer, tray, atom("_NET_SYSTEM_TRAY_COLORS"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(colours), 12);
    ASSERT_TRUE(spin([&] { return near(glyph(), 0x336699); })) << std::hex << glyph();
    screenshot(trayIcon, "tray-icon-coloured");

    std::vector<StatusClick> clicks;
    auto sub = item->clicked.connect([&](const StatusClick& c) { clicks.push_back(c); });
    click(1012, 14, 2);
    ASSERT_TRUE(spin([&] { return !clicks.empty(); }));
    EXPECT_EQ(clicks[0].button, PointerButton::middle);
    XDestroyWindow(peer, tray);
    ASSERT_TRUE(spin([&] { return !item->isDocked(); }));
}

// The tray icon in the desktops' own panels, through live switches between a light theme and a
// dark one each way: the glyph stays legible against the panel (4.5:1 at least), read from the
// screen. How long each switch took to reach that is printed.
class TrayInPanels : public XfceDesktop {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/share/themes/Greybird-dark"))
            GTEST_SKIP() << "the Greybird themes are not installed (scripts/setup installs greybird-gtk-theme)";
        XfceDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(setTheme("Adwaita"));
    }
    bool setTheme(const std::string& name) {
        return daemon->set("/Net/ThemeName", g_variant_new_string(name.c_str())) &&
               spin([&] { return host->desktopSettings().themeName == name; });
    }
    std::unique_ptr<StatusItem> trayIcon(const std::string& bus) {
        host->setSessionBusAddress(bus);
        auto item = host->createStatusItem();
        // A tree-like glyph in the colour the tray asks for.
        item->setPainter([](cairo_t* cr, Size size, Color fg) {
            cairo_set_source_rgba(cr, fg.red, fg.green, fg.blue, fg.alpha);
            cairo_arc(cr, size.width / 2, size.height * 0.4, size.width * 0.3, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_rectangle(cr, size.width * 0.45, size.height * 0.6, size.width * 0.1, size.height * 0.3);
            cairo_fill(cr);
        });
        auto icons = orvane::test::resourceDirectory() / "icons";
        if (fs::exists(icons / "hicolor/scalable/status/orvane-tray-symbolic.svg"))
            item->setIconName("orvane-tray-symbolic", icons.string());
        item->setAccessibilityLabel("ORVANE");
        return item;
    }
    // Switches the theme each way and waits for the icon to be legible after each switch.
    void switchThemes(const std::function<IconOnPanel()>& look) {
        // The panels repaint without a word to the program: the screen is looked at now and then.
        auto stir = loop.repeating(0.05, [] {});
        for (const char* theme : {"Greybird-dark", "Adwaita", "Greybird-dark"}) {
            unsigned long before = look().panel;
            ASSERT_TRUE(setTheme(theme));
            auto began = std::chrono::steady_clock::now();
            IconOnPanel seen;
            // Once the panel shows the new theme.
            bool legible = spin([&] {
                seen = look();
                return seen.panel != before && seen.legible();
            });
            double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            EXPECT_TRUE(legible) << theme << ": " << seen;
            std::cout << "[ tray    ] " << theme << ": " << seen << " after " << took << " s\n";
            screenshot(DefaultRootWindow(peer), std::string("tray-") + theme);
        }
    }
    // Xfce's panel along the top of the screen, 28 pixels high, with its status tray alone.
    std::unique_ptr<PanelProgram> startXfcesPanel() {
        auto channels = daemon->home / "config/xfce4/xfconf/xfce-perchannel-xml";
        fs::create_directories(channels);
        std::ofstream(channels / "xfce4-panel.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty"><property name="plugin-1" type="string" value="systray"/></property>
</channel>)";
        return std::make_unique<PanelProgram>(std::vector<std::string>{"xfce4-panel", "--disable-wm-check"}, *daemon, server.name);
    }
    bool mateInstalled() {
        return onPath("mate-panel") && fs::exists(daemon->home / "services/org.mate.panel.applet.NotificationAreaAppletFactory.service");
    }
    // The program's icon as a StatusNotifierItem docked in mate-panel's notification area, which is
    // the panel's tray once it watches for items on the bus.
    void dockInMatesArea(const PanelProgram& panel, std::unique_ptr<StatusItem>& item) {
        ASSERT_TRUE(spin([&] { return watcherRuns(); }, 60)) << contentsOf(panel.log);
        item = trayIcon(daemon->bus->address());
        auto* tray = dynamic_cast<TrayStatusItem*>(item.get());
        ASSERT_TRUE(tray);
        ASSERT_TRUE(spin([&] { return tray->notifierItem().isDocked(); }, 60)) << contentsOf(panel.log);
    }
    // A StatusNotifierWatcher (a panel's tray) runs on the desktop's bus.
    bool watcherRuns() {
        GVariant* reply = g_dbus_connection_call_sync(daemon->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
                                                      G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        gboolean owned = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        return owned == TRUE;
    }
    // The colour that most of the screen's row `y` from `x0` to `x1` shows.
    unsigned long commonColour(int x0, int x1, int y) {
        std::map<unsigned long, int> counts;
        for (int x = x0; x < x1; ++x) ++counts[pixelAt(DefaultRootWindow(peer), x, y)];
        return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    }
};

// Xfce's panel with its status tray alone: it shows the icon as a StatusNotifierItem.
TEST_F(TrayInPanels, XfcesPanelShowsTheIconLegiblyThroughThemeSwitches) {
    if (!onPath("xfce4-panel")) GTEST_SKIP() << "xfce4-panel is not installed (scripts/setup installs it)";
    auto panel = startXfcesPanel();
    auto item = trayIcon(daemon->bus->address());
    auto* tray = dynamic_cast<TrayStatusItem*>(item.get());
    ASSERT_TRUE(tray);
    ASSERT_TRUE(spin([&] { return tray->notifierItem().isDocked(); })) << contentsOf(panel->log);
    // The panel runs along the top, 28 pixels high, with nothing on it but the icon.
    auto look = [&] {
        unsigned long colour = commonColour(0, 1024, 14);
        IconOnPanel seen = iconOnPanel(peer, {0, 2, 1024, 24}, colour);
        seen.box = colour;  // the panel draws the icon itself
        return seen;
    };
    auto stir = loop.repeating(0.05, [] {});
    ASSERT_TRUE(spin([&] { return look().glyphContrast > 1.5; })) << "the icon is on the panel";
    EXPECT_TRUE(look().legible()) << look();
    switchThemes(look);
}

// MATE's panel with its notification area, which takes the icon through XEmbed where no
// StatusNotifierItem watcher is on the program's bus.
TEST_F(TrayInPanels, MatesNotificationAreaShowsTheXEmbedIconLegiblyThroughThemeSwitches) {
    if (!mateInstalled()) GTEST_SKIP() << "mate-panel is not installed (scripts/setup installs it)";
    PanelProgram panel({"mate-panel"}, *daemon, server.name, {{"GSETTINGS_BACKEND", "memory"}});
    PrivateBus noWatcher;
    auto item = trayIcon(noWatcher.address());
    ASSERT_TRUE(spin([&] {
        auto* tray = dynamic_cast<TrayStatusItem*>(item.get());
        return tray->fallback() && item->isDocked();
    })) << contentsOf(panel.log);
    auto look = [&] {
        auto frame = item->frame().value_or(Rect{});
        XRectangle icon{static_cast<short>(frame.x), static_cast<short>(768 - frame.maxY()),
                        static_cast<unsigned short>(frame.width), static_cast<unsigned short>(frame.height)};
        // The panel beside the icon, on the side where no other applet sits.
        unsigned long panelColour = commonColour(icon.x + icon.width + 1, icon.x + icon.width + 4, icon.y + icon.height / 2);
        return iconOnPanel(peer, icon, panelColour);
    };
    auto stir = loop.repeating(0.05, [] {});
    // A busy machine's mate-panel lays out and paints its new applet slowly.
    EXPECT_TRUE(spin([&] { return look().legible(); }, 20)) << look();
    switchThemes(look);
}

// As an Xfce or a MATE session starts its programs on a busy machine: the program before the
// panel, whose tray is both a StatusNotifierItem watcher and an XEmbed tray, then once more with
// the panel there. One icon each time, once the program has taken in the watcher's answer to its
// registration.
TEST_F(TrayInPanels, OneIconInXfcesAndMatesPanelsWhenStartedBeforeThePanelOnABusyMachineAndAgain) {
    struct Desktop {
        const char* name;
        bool installed;
        std::function<std::unique_ptr<PanelProgram>()> startPanel;
    };
    const Desktop desktops[] = {
        {"XFCE", onPath("xfce4-panel"), [&] { return startXfcesPanel(); }},
        {"MATE", mateInstalled(),
         [&] { return std::make_unique<PanelProgram>(std::vector<std::string>{"mate-panel"}, *daemon, server.name,
                                                     std::map<std::string, std::string>{{"GSETTINGS_BACKEND", "memory"}}); }},
    };
    BusyMachine busy;
    for (const auto& desktop : desktops) {
        SCOPED_TRACE(desktop.name);
        if (!desktop.installed) {
            std::printf("[ icons   ] %s: not installed\n", desktop.name);
            continue;
        }
        ProgramHome home;
        home.completeFirstRun();
        ProgramTrayIcons program(home, server.name, daemon->bus->address(), {{"XDG_CURRENT_DESKTOP", desktop.name}});
        ASSERT_TRUE(program.ready());
        program.start();
        auto panel = desktop.startPanel();
        for (int run = 0; run < 2; ++run) {
            std::string when = run == 0 ? "started before the panel" : "started again";
            SCOPED_TRACE(when);
            auto icons = program.onceSettled(60);
            std::printf("[ icons   ] %s, %s: %d item(s), %d XEmbed icon(s)\n", desktop.name, when.c_str(), icons.items, icons.xembed);
            EXPECT_EQ(icons.total(), 1) << icons.items << " item(s), " << icons.xembed << " XEmbed icon(s) " << program.why() << "\n"
                                        << program.said() << contentsOf(panel->log);
            if (HasFailure() || run == 1) break;
            program.stop();
            program.start();
        }
        program.stop();
        panel.reset();
        if (HasFailure()) break;
    }
}

namespace {

// Where a program's windows lie on the screen: every viewable window whose class names it, as the
// union of their frames (a panel applet is a window of its own inside the panel).
std::optional<XRectangle> windowsOfClass(Display* d, ::Window w, const std::string& name) {
    std::optional<XRectangle> found;
    auto add = [&](const XRectangle& r) {
        if (!found) {
            found = r;
            return;
        }
        int x0 = std::min(found->x, r.x), y0 = std::min(found->y, r.y);
        int x1 = std::max(found->x + found->width, r.x + r.width), y1 = std::max(found->y + found->height, r.y + r.height);
        found = XRectangle{short(x0), short(y0), (unsigned short)(x1 - x0), (unsigned short)(y1 - y0)};
    };
    XClassHint hint{};
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && XGetClassHint(d, w, &hint)) {
        bool named = (hint.res_name && name == hint.res_name) || (hint.res_class && name == hint.res_class);
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        if (named && a.width > 1 && a.height > 1) {
            int x = 0, y = 0;
            ::Window child;
            XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
            add({short(x), short(y), (unsigned short)a.width, (unsigned short)a.height});
            return found;
        }
    }
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            if (auto inner = windowsOfClass(d, children[i], name)) add(*inner);
        if (children) XFree(children);
    }
    return found;
}

} // namespace

// MATE's panel takes the icon as a StatusNotifierItem where its notification area watches on the
// program's bus, and draws an icon it finds by name exactly as the file has it. On a fresh start
// under a dark theme and through live switches over every theme of mate-themes, Greybird and
// Adwaita, light and dark, the glyph stands out from the panel (4.5:1 at least), read from the
// screen inside the notification area, where nothing else is drawn.
TEST_F(TrayInPanels, MatesPanelShowsTheStatusNotifierIconLegiblyOnEveryTheme) {
    if (!mateInstalled()) GTEST_SKIP() << "mate-panel is not installed (scripts/setup installs it)";
    if (!fs::exists("/usr/share/themes/BlackMATE")) GTEST_SKIP() << "mate-themes is not installed (scripts/setup installs it)";
    std::vector<std::string> themes;
    for (const auto& entry : fs::directory_iterator("/usr/share/themes"))
        if (fs::exists(entry.path() / "gtk-3.0") && entry.path().filename() != "Default" && entry.path().filename() != "Emacs")
            themes.push_back(entry.path().filename());
    themes.push_back("Adwaita");
    themes.push_back("Adwaita-dark");
    std::sort(themes.begin(), themes.end());

    ASSERT_TRUE(setTheme("BlackMATE"));
    PanelProgram panel({"mate-panel"}, *daemon, server.name, {{"GSETTINGS_BACKEND", "memory"}});
    std::unique_ptr<StatusItem> item;
    dockInMatesArea(panel, item);
    if (HasFatalFailure()) return;
    auto look = [&] {
        IconOnPanel seen;
        auto area = windowsOfClass(peer, DefaultRootWindow(peer), "notification-area-applet");
        if (!area) return seen;
        std::map<unsigned long, int> counts;
        XImage* image = XGetImage(peer, DefaultRootWindow(peer), area->x, area->y, area->width, area->height, AllPlanes, ZPixmap);
        if (!image) return seen;
        for (int y = 0; y < area->height; ++y)
            for (int x = 0; x < area->width; ++x) ++counts[XGetPixel(image, x, y) & 0xffffff];
        XDestroyImage(image);
        unsigned long panelColour =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        seen = iconOnPanel(peer, *area, panelColour);
        seen.box = panelColour;  // the panel draws the icon itself
        return seen;
    };
    auto stir = loop.repeating(0.05, [] {});
    // A busy machine's mate-panel lays out and paints its new icon slowly.
    EXPECT_TRUE(spin([&] { return look().legible(); }, 30)) << "fresh start under BlackMATE: " << look() << "\n"
                                                           << contentsOf(panel.log);
    screenshot(DefaultRootWindow(peer), "mate-sni-BlackMATE-fresh");
    std::string before = "BlackMATE";
    for (const auto& theme : themes) {
        if (theme == before) continue;
        unsigned long panelBefore = look().panel;
        ASSERT_TRUE(setTheme(theme));
        // The panel repaints in its own time (some themes share its colour), the icon after it.
        spin([&] { return look().panel != panelBefore; }, 5);
        IconOnPanel seen;
        bool legible = spin([&] {
            seen = look();
            return seen.legible();
        }, 30);
        spin([] { return false; }, 0.5);
        seen = look();
        legible = legible && seen.legible();
        EXPECT_TRUE(legible) << before << " to " << theme << ": " << seen;
        std::cout << "[ tray    ] " << theme << ": " << seen << "\n";
        if (!legible) screenshot(DefaultRootWindow(peer), "mate-sni-" + theme);
        before = theme;
    }
}

// mate-panel reports a click on the icon with a point by the screen's top left corner, wherever
// the icon is: the click is reported where the pointer clicked, on the icon, for the popover to
// open beside it.
TEST_F(TrayInPanels, AClickOnTheIconInMatesPanelIsReportedWhereTheIconIs) {
    if (!mateInstalled()) GTEST_SKIP() << "mate-panel is not installed (scripts/setup installs it)";
    PanelProgram panel({"mate-panel"}, *daemon, server.name, {{"GSETTINGS_BACKEND", "memory"}});
    std::unique_ptr<StatusItem> item;
    dockInMatesArea(panel, item);
    if (HasFatalFailure()) return;
    std::vector<StatusClick> clicks;
    auto sub = item->clicked.connect([&](const StatusClick& c) { clicks.push_back(c); });
    std::optional<XRectangle> area;
    auto stir = loop.repeating(0.05, [] {});
    // The icon is laid out once the notification area has room for it.
    ASSERT_TRUE(spin([&] {
        area = windowsOfClass(peer, DefaultRootWindow(peer), "notification-area-applet");
        return area && area->width >= 16 && area->height >= 16;
    }, 30)) << contentsOf(panel.log);
    // A busy machine's panel maps its icon a while after it laid out the area, and moves the area
    // along the panel as its other applets come: the icon is looked for again before each click,
    // and clicked again until the panel reports one.
    int x = 0, y = 0;
    for (int attempt = 0; attempt < 10 && clicks.empty(); ++attempt) {
        if (auto now = windowsOfClass(peer, DefaultRootWindow(peer), "notification-area-applet")) area = now;
        x = area->x + area->width / 2;
        y = area->y + area->height / 2;
        click(x, y);
        spin([&] { return !clicks.empty(); }, 3);
    }
    ASSERT_FALSE(clicks.empty()) << "no click reported at " << x << ", " << y << "\n" << contentsOf(panel.log);
    // Screen space runs up from the bottom of the screen.
    Point clicked{double(x), double(DisplayHeight(peer, DefaultScreen(peer)) - y)};
    Rect at = clicks.front().iconFrame;
    EXPECT_LT(std::hypot(at.x - clicked.x, at.y - clicked.y), 48) << "reported at " << at.x << ", " << at.y << ", clicked at " << clicked.x
                                                                 << ", " << clicked.y;
}

namespace {

// The calls a panel makes on a tray item, counted as the bus passes them on, by a connection that
// watches the desktop's bus (panels expect no answer to a click).
class ItemCallsOnTheBus {
public:
    explicit ItemCallsOnTheBus(const std::string& address)
        : monitor_(address, {"type='method_call',interface='org.kde.StatusNotifierItem'"}, [this](GDBusMessage* message) {
              std::lock_guard lock(mutex_);
              ++made_[g_dbus_message_get_member(message) ? g_dbus_message_get_member(message) : ""];
          }) {}
    bool watching() const { return monitor_.watching(); }
    // How many calls of `method` the bus has passed on.
    int made(const std::string& method) {
        std::lock_guard lock(mutex_);
        return made_[method];
    }

private:
    std::mutex mutex_;
    std::map<std::string, int> made_;
    BusMonitor monitor_;  // last: it stops watching before the counts go
};

} // namespace

// The program of this build as a person has it on Xfce: its icon in Xfce's panel, under Xfce's
// window manager, clicked with the pointer.
class ProgramInXfcesPanel : public TrayInPanels {
protected:
    void SetUp() override {
        TrayInPanels::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!onPath("xfce4-panel") || !onPath("xfwm4")) GTEST_SKIP() << "xfce4-panel and xfwm4 are not installed (scripts/setup installs them)";
        ASSERT_TRUE(fs::exists(programPath())) << programPath();
        ::Window root = DefaultRootWindow(peer);
        // The answers to pings come by the root window.
        XSelectInput(peer, root, attributes(root).your_event_mask | SubstructureNotifyMask);
        // The server's time comes with a property change on a window of the test's own, which no
        // program of the desktop hears of.
        clock = XCreateWindow(peer, root, 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
        XSelectInput(peer, clock, PropertyChangeMask);
        onPeerEvent = [this](XEvent& e) {
            if (e.type == PropertyNotify && e.xproperty.window == clock) clockRead = e.xproperty.time;
            if ((e.type == EnterNotify || e.type == LeaveNotify) && e.xcrossing.window == panelFrame)
                pointerHeld = e.type == LeaveNotify && e.xcrossing.mode == NotifyGrab;
            if (e.type == ClientMessage && e.xclient.message_type == atom("WM_PROTOCOLS") &&
                static_cast<Atom>(e.xclient.data.l[0]) == atom("_NET_WM_PING"))
                pongs.push_back(e.xclient.data.l[1]);
        };
        calls = std::make_unique<ItemCallsOnTheBus>(daemon->bus->address());
        ASSERT_TRUE(calls->watching()) << "the bus lets nobody watch its calls";
        windowManager = std::make_unique<PanelProgram>(std::vector<std::string>{"xfwm4", "--compositor=off", "--sm-client-disable"}, *daemon,
                                                       server.name);
        ASSERT_TRUE(spin([&] { return !longsOf(root, "_NET_SUPPORTING_WM_CHECK").empty(); }, 60)) << contentsOf(windowManager->log);
        panel = startXfcesPanel();
        ASSERT_TRUE(spin([&] { return watcherRuns(); }, 60)) << contentsOf(panel->log);
        home.completeFirstRun();
        auto environment = home.environment(server.name, daemon->bus->address());
        environment["XDG_CURRENT_DESKTOP"] = "XFCE";
        program = spawnWith({programPath().string()}, environment, home.log);
        ASSERT_GT(program, 0);
        // The panel repaints without a word to the test: the screen is looked at now and then.
        stir = loop.repeating(0.05, [] {});
        // The icon is on the panel once the panel has read it and drawn it.
        ASSERT_TRUE(spin([&] { return (icon = iconOnThePanel()).has_value(); }, 60)) << said();
        ASSERT_TRUE(spin([&] { return (pinged = aWindowOfTheProgram()) != None; }, 60)) << said();
        // The panel's window under the pointer on the icon hears when a popup takes the pointer
        // from it, and when it gives it back.
        XTestFakeMotionEvent(peer, -1, icon->x + icon->width / 2, icon->y + icon->height / 2, CurrentTime);
        ::Window rootAgain = None, child = None;
        int x, y, wx, wy;
        unsigned mask;
        XQueryPointer(peer, root, &rootAgain, &child, &x, &y, &wx, &wy, &mask);
        ASSERT_NE(child, None);
        panelFrame = child;
        XSelectInput(peer, panelFrame, EnterWindowMask | LeaveWindowMask);
    }
    void TearDown() override {
        // A test that ended while it held the program stopped lets it go on to its end.
        if (program > 0) ::kill(program, SIGCONT);
        stopProcess(program);
        panel.reset();
        windowManager.reset();
        calls.reset();
        TrayInPanels::TearDown();
    }
    std::string said() { return "the program said:\n" + contentsOf(home.log) + "\nthe panel said:\n" + (panel ? contentsOf(panel->log) : ""); }

    // Where the panel draws the icon: what stands out from the panel along its 28 pixels.
    std::optional<XRectangle> iconOnThePanel() {
        unsigned long colour = commonColour(0, 1024, 14);
        XImage* image = XGetImage(peer, DefaultRootWindow(peer), 0, 0, 1024, 28, AllPlanes, ZPixmap);
        if (!image) return std::nullopt;
        int x0 = 1024, y0 = 28, x1 = -1, y1 = -1;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 1024; ++x)
                if (contrast(XGetPixel(image, x, y) & 0xffffff, colour) > 2) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        XDestroyImage(image);
        if (x1 - x0 < 6 || y1 - y0 < 6 || x1 - x0 > 40) return std::nullopt;
        return XRectangle{short(x0), short(y0), (unsigned short)(x1 - x0 + 1), (unsigned short)(y1 - y0 + 1)};
    }
    // A window of the program's that answers pings the whole test long.
    ::Window aWindowOfTheProgram() {
        auto windows = programWindows(peer, program, [&](::Window w) { return !attributes(w).override_redirect; });
        return windows.empty() ? None : windows.front();
    }
    // The popover: the program's popup titled as the program, shown.
    std::optional<XRectangle> popoverShown() {
        for (::Window w : programWindows(peer, program))
            if (stringOf(w, "_NET_WM_NAME") == "ORVANE" && attributes(w).override_redirect && attributes(w).map_state == IsViewable)
                return rootGeometry(w);
        return std::nullopt;
    }
    // Whether the program has done all it was asked before now, on the bus and on the screen. The
    // bus passes the program its calls in order, and its item answers them in order: once it has
    // answered a question about its item, it has taken the panel's calls before it and handed
    // them to its main loop. Then it answers a ping, and another, sent once the first was
    // answered: the turn of its loop that answered the first, and what that turn ran after the
    // answer, are behind it.
    bool programCaughtUp() {
        GVariant* id = g_dbus_connection_call_sync(daemon->connection, ("org.kde.StatusNotifierItem-" + std::to_string(program) + "-1").c_str(),
                                                   "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                                                   g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Id"), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                   20000, nullptr, nullptr);
        if (!id) return false;
        g_variant_unref(id);
        for (int round = 0; round < 2; ++round) {
            long token = ++pingsSent;
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = pinged;
            e.xclient.message_type = atom("WM_PROTOCOLS");
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(atom("_NET_WM_PING"));
            e.xclient.data.l[1] = token;
            e.xclient.data.l[2] = static_cast<long>(pinged);
            XSendEvent(peer, pinged, False, NoEventMask, &e);
            if (!spin([&] { return std::find(pongs.begin(), pongs.end(), token) != pongs.end(); })) return false;
        }
        return true;
    }
    void press(int x, int y, unsigned button = 1) {
        XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(peer, button, True, CurrentTime);
        XSync(peer, False);
    }
    void release(unsigned button = 1) {
        XTestFakeButtonEvent(peer, button, False, CurrentTime);
        XSync(peer, False);
    }
    // A click on the icon `dx`, `dy` off its middle, as a person makes it: the button goes up a
    // moment after it went down. While a popup of the program holds the pointer, the press goes to
    // the program, and the button goes up once the program has let go of the pointer.
    void clickTheIcon(int dx, int dy, unsigned button = 1) {
        bool held = pointerHeld;
        press(icon->x + icon->width / 2 + dx, icon->y + icon->height / 2 + dy, button);
        if (held) {
            EXPECT_TRUE(spin([&] { return !pointerHeld; })) << "the program kept the pointer after a press on the icon";
        }
        release(button);
    }
    // A menu of the panel's own: a popup of another program's.
    bool panelMenuShown() {
        ::Window root = DefaultRootWindow(peer), parent = None, *children = nullptr;
        unsigned count = 0;
        bool shown = false;
        if (XQueryTree(peer, root, &root, &parent, &children, &count))
            for (unsigned i = 0; i < count && !shown; ++i) {
                auto a = attributes(children[i]);
                shown = a.override_redirect && a.map_state == IsViewable && a.width > 40 && a.height > 40 &&
                        firstValue(peer, children[i], atom("_NET_WM_PID"), XA_CARDINAL) != program;
            }
        if (children) XFree(children);
        return shown;
    }
    // The popover open and holding the pointer, as it is by the time a person clicks again.
    bool popoverReady() { return spin([&] { return popoverShown() && pointerHeld; }); }
    // The server's time now (milliseconds), as a property change on the test's window is dated.
    Time serverTime() {
        clockRead = 0;
        XChangeProperty(peer, clock, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
        spin([&] { return clockRead != 0; });
        return clockRead;
    }

    ProgramHome home;
    pid_t program = -1;
    std::unique_ptr<ItemCallsOnTheBus> calls;
    std::unique_ptr<PanelProgram> windowManager, panel;
    Timer stir;
    std::optional<XRectangle> icon;
    ::Window pinged = None, panelFrame = None, clock = None;
    bool pointerHeld = false;
    Time clockRead = 0;
    long pingsSent = 0;
    std::vector<long> pongs;
};

// A click on the icon opens the popover under it and the next closes it for good, though the
// press closes it before the panel reports the click (on the button's release), and however late
// the program gets to that report; the one after opens it again. A click elsewhere closes it, and
// a click on the icon after opens it. A right click on the icon closes it too, for good, and the
// next opens the tray's menu.
TEST_F(ProgramInXfcesPanel, EachClickOnTheIconOpensOrClosesThePopoverForGood) {
    int iconX = icon->x + icon->width / 2;
    clickTheIcon(0, 0);
    ASSERT_TRUE(popoverReady()) << "the first click opened no popover\n" << said();
    auto popover = popoverShown();
    EXPECT_LE(popover->x, iconX + 8) << "the popover is not under the icon";
    EXPECT_GE(popover->x + popover->width, iconX - 8) << "the popover is not under the icon";
    EXPECT_GE(popover->y, 28);
    EXPECT_LE(popover->y, 28 + 16);
    ASSERT_TRUE(spin([&] { return calls->made("Activate") == 1; })) << said();

    // The second click, a few pixels off the first, as a hand clicks.
    clickTheIcon(3, 2);
    ASSERT_TRUE(spin([&] { return calls->made("Activate") == 2; })) << "the panel reported no second click\n" << said();
    ASSERT_TRUE(programCaughtUp()) << said();
    EXPECT_FALSE(popoverShown()) << "the second click on the icon opened the popover again";

    clickTheIcon(-2, -3);
    ASSERT_TRUE(popoverReady()) << "the third click opened no popover\n" << said();
    ASSERT_TRUE(spin([&] { return calls->made("Activate") == 3; })) << said();

    // The program busy from the moment its popover let go of the pointer until well after the
    // panel reported the click (stopped, with its bus thread, for a second of the server's clock):
    // the click closes the popover for good all the same, and the next opens it.
    press(icon->x + icon->width / 2, icon->y + icon->height / 2);
    ASSERT_TRUE(spin([&] { return !popoverShown() && !pointerHeld; })) << "the press on the icon left the popover open";
    ASSERT_EQ(::kill(program, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, WUNTRACED), program);
    Time stopped = serverTime();
    release();
    EXPECT_TRUE(spin([&] { return calls->made("Activate") == 4; })) << "the panel reported no click while the program was busy";
    EXPECT_TRUE(spin([&] { return serverTime() - stopped > 1000; }));
    ASSERT_EQ(::kill(program, SIGCONT), 0);
    ASSERT_TRUE(programCaughtUp()) << said();
    EXPECT_FALSE(popoverShown()) << "the click that closed the popover opened it again once the busy program got to it";
    clickTheIcon(0, 0);
    ASSERT_TRUE(popoverReady()) << "the click after opened no popover\n" << said();
    ASSERT_TRUE(spin([&] { return calls->made("Activate") == 5; })) << said();

    // A click on the forest, then on the icon: the panel drops a click that comes as the pointer
    // comes back from a press elsewhere, before a hand could have brought it there, and the icon
    // is clicked again until the panel reports one.
    press(600, 500);
    EXPECT_TRUE(spin([&] { return !popoverShown(); })) << "a click elsewhere left the popover open";
    release();
    // The popover took the pointer from the panel and gave it back over the forest.
    pointerHeld = false;
    for (int attempt = 0; attempt < 5 && calls->made("Activate") == 5; ++attempt) {
        clickTheIcon(1, 1);
        spin([&] { return calls->made("Activate") > 5; }, 2);
    }
    EXPECT_TRUE(popoverReady()) << "the click on the icon after a click elsewhere opened no popover\n" << said();

    // A right click closes the popover; the panel opens the tray's menu on the next one, as the
    // first went to the popover.
    clickTheIcon(0, 0, 3);
    EXPECT_TRUE(spin([&] { return !popoverShown(); })) << "a right click left the popover open";
    ASSERT_TRUE(programCaughtUp()) << said();
    EXPECT_FALSE(popoverShown()) << "a right click on the icon opened the popover again";
    clickTheIcon(0, 0, 3);
    EXPECT_TRUE(spin([&] { return panelMenuShown(); })) << "no menu\n" << said();
    EXPECT_FALSE(popoverShown());
    key(XK_Escape, true);
    key(XK_Escape, false);
    EXPECT_TRUE(spin([&] { return !panelMenuShown(); })) << "Escape left the menu open";
}

} // namespace xfce_desktop_test
