// The desktop's own backdrop, through each desktop's setting: xfdesktop's keys in a real xfconfd,
// MATE's and GNOME's real schemas in a key file, and stand-ins of Plasma's shell and of the portal.

#include "DesktopShellStandIns.h"

#include "platform/dbus/Bus.h"
#include "platform/dbus/GSettingsAccess.h"
#include "platform/dbus/SettingLoans.h"
#include "platform/dbus/XfconfClient.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/system/DesktopBackdrop.h"
#include "support/AwaitedAnswer.h"
#include "support/DesktopStores.h"
#include "support/PrivateBus.h"
#include "support/TempDirectory.h"

#include <cairo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace desktop_backdrop_test {

using namespace orvane;
using namespace orvane::platform;
using platform::dbus::SettingLoans;
using platform::dbus::SettingValue;
using platform::system::BackdropImage;
using platform::system::DesktopBackdrop;
using Kind = DesktopBackdrop::Kind;
using Outcome = DesktopBackdrop::Outcome;
namespace fs = std::filesystem;

namespace {

display::Screen monitor(std::uint32_t number, const std::string& name, display::Rect frame) {
    display::Screen s;
    s.displayNumber = number;
    s.name = name;
    s.frame = frame;
    s.visibleFrame = frame;
    return s;
}

// A picture of one colour (opaque, 0xRRGGBB).
BackdropImage picture(const display::Screen& screen, std::uint32_t colour) {
    BackdropImage image{screen, int(screen.frame.width), int(screen.frame.height), nullptr};
    image.pixels = std::make_shared<std::vector<std::uint32_t>>(std::size_t(image.pixelWidth) * image.pixelHeight, 0xff000000u | colour);
    return image;
}

fs::path fileOf(const std::string& uri) {
    gchar* file = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    fs::path out = file ? file : "";
    g_free(file);
    return out;
}

// The colour at (x, y) of a PNG, 0xRRGGBB.
std::uint32_t pixelOf(const fs::path& file, int x, int y, int* width = nullptr, int* height = nullptr) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return 0xdeadbeef;
    }
    if (width) *width = cairo_image_surface_get_width(s);
    if (height) *height = cairo_image_surface_get_height(s);
    auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
    std::uint32_t p = row[x] & 0xffffff;
    cairo_surface_destroy(s);
    return p;
}

struct BackdropFixture : ::testing::Test {
    MainRunLoop loop;
    orvane::testing::TempDirectory home;
    fs::path images = home / "cache" / "Backdrop";
    fs::path memory = home / "config" / "Backdrop.json";

    std::unique_ptr<DesktopBackdrop> backdrop(const std::string& bus, dbus::GSettingsAccess::Options gsettings = {}) {
        return std::make_unique<DesktopBackdrop>(DesktopBackdrop::Options{bus, images, memory, gsettings, &loop});
    }
    template <class T, class Ask> T await(Ask ask) {
        orvane::testing::AwaitedAnswer<T> answer;
        ask(answer.receiver());
        bool late = false;
        auto limit = loop.oneShot(30, [&] { late = true; });
        loop.runUntil([&] { return answer.has_value() || late; });
        EXPECT_TRUE(answer.has_value()) << "no answer";
        return answer.value_or(T{});
    }
    Outcome show(DesktopBackdrop& b, Kind kind, std::vector<BackdropImage> pictures, std::vector<display::Screen> screens) {
        return await<Outcome>([&](auto done) { b.show(kind, std::move(pictures), std::move(screens), done); });
    }
    bool usersChoice(DesktopBackdrop& b) { return await<bool>([&](auto done) { b.checkUsersChoice(done); }); }
    void putBack(DesktopBackdrop& b) {
        await<bool>([&](auto done) { b.putBack([done] { done(true); }); });
    }
    std::vector<fs::path> pictures() const {
        std::vector<fs::path> found;
        std::error_code error;
        for (fs::directory_iterator it(images, error), end; !error && it != end; it.increment(error)) found.push_back(it->path());
        std::sort(found.begin(), found.end());
        return found;
    }
};

} // namespace

TEST(DesktopBackdropKind, FollowsWhatDrawsTheDesktop) {
    auto window = [](const char* className, bool alpha) { return display::DesktopWindow{className, "desktop", {0, 0, 800, 600}, alpha}; };
    struct Case {
        std::vector<display::DesktopWindow> others;
        const char* desktop;
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        {{}, "XFCE", std::nullopt},
        {{window("Xfdesktop", false)}, "XFCE", Kind::xfdesktop},
        {{window("Caja", false)}, "MATE", Kind::mate},
        {{window("plasmashell", true)}, "KDE", Kind::plasma},
        {{window("Nautilus", false)}, "ubuntu:GNOME", Kind::gnome},
        // GNOME's icons: a see-through window that the forest shows through.
        {{window("Gjs", true)}, "ubuntu:GNOME", std::nullopt},
        {{window("Pcmanfm", false)}, "LXDE", Kind::portal},
        {{window("Desktop", false)}, "gnome-flashback:GNOME", Kind::gnome},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopBackdrop::kindFor(c.others, c.desktop), c.kind) << c.desktop;
}

// On Wayland Plasma's shell has no X11 window: the session's name or its bus name tells. A window
// manager that would frame and raise a window of ours leaves the portal's backdrop.
TEST(DesktopBackdropKind, PlasmaFromTheSessionAndThePortalWhereDesktopWindowsAreNotKept) {
    using Surroundings = DesktopBackdrop::Surroundings;
    struct Case {
        Surroundings surroundings;
        std::optional<Kind> kind;
    };
    auto around = [](const char* desktop, bool plasmaOnBus, bool takes) {
        Surroundings s;
        s.currentDesktop = desktop;
        s.plasmaShellRuns = plasmaOnBus;
        s.takesDesktopWindows = takes;
        return s;
    };
    const Case cases[] = {
        {around("KDE", false, true), Kind::plasma},
        {around("", true, true), Kind::plasma},
        {around("ubuntu:GNOME", false, true), std::nullopt},
        {around("", false, false), Kind::portal},
        {around("KDE", false, false), Kind::plasma},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopBackdrop::kindFor(c.surroundings), c.kind)
            << c.surroundings.currentDesktop << " " << c.surroundings.plasmaShellRuns << c.surroundings.takesDesktopWindows;
    // Another program's desktop window still decides first.
    Surroundings xfce = around("XFCE", true, false);
    xfce.others = {display::DesktopWindow{"Xfdesktop", "desktop", {0, 0, 800, 600}, false}};
    EXPECT_EQ(DesktopBackdrop::kindFor(xfce), Kind::xfdesktop);
}

// On Wayland Plasma's shell is found by its name on the bus: told once when known, then as it
// comes and goes.
TEST_F(BackdropFixture, PlasmasShellIsFollowedOnTheBus) {
    orvane::testing::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon is needed";
    auto b = backdrop(bus.address());
    std::vector<bool> told;
    b->watchPlasmaShell([&](bool runs) { told.push_back(runs); });
    auto hears = [&](std::vector<bool> wanted) {
        bool late = false;
        auto limit = loop.oneShot(10, [&] { late = true; });
        auto stir = loop.repeating(0.02, [] {});
        loop.runUntil([&] { return told == wanted || late; });
        return told == wanted;
    };
    EXPECT_TRUE(hears({false}));

    GDBusConnection* shell = dbus::connectBus(bus.address(), dbus::BusType::session);
    ASSERT_TRUE(shell);
    GVariant* reply = g_dbus_connection_call_sync(shell, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                  "RequestName", g_variant_new("(su)", "org.kde.plasmashell", 0u), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    ASSERT_TRUE(reply);
    g_variant_unref(reply);
    EXPECT_TRUE(hears({false, true}));
    g_dbus_connection_close_sync(shell, nullptr, nullptr);
    g_object_unref(shell);
    EXPECT_TRUE(hears({false, true, false}));
}

// Xfce: every workspace of each monitor shows that monitor's forest; what the user had comes back
// exactly; a picture the user picks meanwhile stays theirs; a run that ended without putting back
// is put right by the next one.
TEST_F(BackdropFixture, XfdesktopsKeysPerMonitorAndWorkspace) {
    orvane::testing::XfconfService xfconf;
    if (xfconf.address().empty()) GTEST_SKIP() << xfconf.whyUnavailable();
    GDBusConnection* bus = dbus::connectBus(xfconf.address(), dbus::BusType::session);
    ASSERT_TRUE(bus);
    dbus::XfconfClient client(bus);
    const std::string left = "/backdrop/screen0/monitorDP-1", right = "/backdrop/screen0/monitorHDMI-1";
    // As xfdesktop leaves them: two workspaces on the left monitor, one on the right.
    for (const char* ws : {"/workspace0", "/workspace1"}) {
        ASSERT_TRUE(client.setProperty("xfce4-desktop", left + ws + "/last-image", *SettingValue::string("/usr/share/backgrounds/mine.png")));
        ASSERT_TRUE(client.setProperty("xfce4-desktop", left + ws + "/image-style", SettingValue::int32(1)));
        ASSERT_TRUE(client.setProperty("xfce4-desktop", left + ws + "/color-style", SettingValue::int32(0)));
    }
    ASSERT_TRUE(client.setProperty("xfce4-desktop", right + "/workspace0/last-image", *SettingValue::string("/home/me/right.png")));
    auto value = [&](const std::string& p) { return client.property("xfce4-desktop", p).value; };
    auto path = [&](const std::string& p) { return fs::path(value(p).value_or(*SettingValue::string("")).asString().value_or("")); };

    auto screens = std::vector{monitor(11, "DP-1", {0, 0, 64, 40}), monitor(12, "HDMI-1", {64, 0, 32, 20})};
    {
        auto b = backdrop(xfconf.address());
        EXPECT_EQ(show(*b, Kind::xfdesktop, {picture(screens[0], 0x336633), picture(screens[1], 0x663333)}, screens), Outcome::shown);
        for (const char* ws : {"/workspace0", "/workspace1"}) {
            EXPECT_EQ(path(left + ws + "/last-image").parent_path(), images);
            EXPECT_EQ(value(left + ws + "/image-style"), SettingValue::int32(5));
            EXPECT_EQ(value(left + ws + "/color-style"), SettingValue::int32(0));
        }
        fs::path shownLeft = path(left + "/workspace0/last-image"), shownRight = path(right + "/workspace0/last-image");
        EXPECT_EQ(pixelOf(shownLeft, 10, 10), 0x336633u);
        EXPECT_EQ(pixelOf(shownRight, 10, 10), 0x663333u);
        EXPECT_TRUE(fs::exists(memory));

        // A new picture is a new file; the one before goes.
        EXPECT_EQ(show(*b, Kind::xfdesktop, {picture(screens[0], 0x224422), picture(screens[1], 0x442222)}, screens), Outcome::shown);
        EXPECT_NE(path(left + "/workspace0/last-image"), shownLeft);
        EXPECT_EQ(pictures().size(), 2u);
        EXPECT_FALSE(usersChoice(*b));
        // Gone without putting anything back, as a killed program would be.
    }
    {
        auto b = backdrop(xfconf.address());
        putBack(*b);
        for (const char* ws : {"/workspace0", "/workspace1"}) {
            EXPECT_EQ(value(left + ws + "/last-image"), SettingValue::string("/usr/share/backgrounds/mine.png"));
            EXPECT_EQ(value(left + ws + "/image-style"), SettingValue::int32(1));
        }
        EXPECT_EQ(value(right + "/workspace0/last-image"), SettingValue::string("/home/me/right.png"));
        EXPECT_FALSE(client.property("xfce4-desktop", right + "/workspace0/image-style").value);
        EXPECT_TRUE(pictures().empty());
        EXPECT_FALSE(fs::exists(memory));

        // The user picks a picture while the forest shows: it stays, and the rest comes back.
        EXPECT_EQ(show(*b, Kind::xfdesktop, {picture(screens[0], 0x336633)}, {screens[0]}), Outcome::shown);
        ASSERT_TRUE(client.setProperty("xfce4-desktop", left + "/workspace1/last-image", *SettingValue::string("/home/me/picked.png")));
        EXPECT_TRUE(usersChoice(*b));
        EXPECT_EQ(value(left + "/workspace1/last-image"), SettingValue::string("/home/me/picked.png"));
        EXPECT_EQ(value(left + "/workspace0/last-image"), SettingValue::string("/usr/share/backgrounds/mine.png"));
        EXPECT_EQ(value(left + "/workspace0/image-style"), SettingValue::int32(1));
        EXPECT_FALSE(fs::exists(memory));
        EXPECT_TRUE(pictures().empty());

        // Found at the next showing too.
        EXPECT_EQ(show(*b, Kind::xfdesktop, {picture(screens[0], 0x336633)}, {screens[0]}), Outcome::shown);
        ASSERT_TRUE(client.setProperty("xfce4-desktop", left + "/workspace0/last-image", *SettingValue::string("/home/me/other.png")));
        EXPECT_EQ(show(*b, Kind::xfdesktop, {picture(screens[0], 0x336633)}, {screens[0]}), Outcome::usersOwnChoice);
        EXPECT_EQ(value(left + "/workspace0/last-image"), SettingValue::string("/home/me/other.png"));
        EXPECT_EQ(value(left + "/workspace1/last-image"), SettingValue::string("/home/me/picked.png"));
    }
    {
        // A run that ended between keeping what a setting held and changing it leaves no choice of
        // the user's behind: the setting still holds what was kept.
        home.write("config/Backdrop.json", "{\"" + SettingLoans::xfconfKey("xfce4-desktop", left + "/workspace0/last-image") +
                                               "\": {\"value\": \"'/home/me/other.png'\"}}");
        auto b = backdrop(xfconf.address());
        EXPECT_FALSE(usersChoice(*b));
        EXPECT_EQ(show(*b, Kind::xfdesktop, {picture(screens[0], 0x336633)}, {screens[0]}), Outcome::shown);
        putBack(*b);
        EXPECT_EQ(value(left + "/workspace0/last-image"), SettingValue::string("/home/me/other.png"));
    }
    g_object_unref(bus);
    // Without xfconfd.
    auto none = backdrop("unix:path=/nonexistent");
    EXPECT_EQ(show(*none, Kind::xfdesktop, {picture(screens[0], 0x336633)}, {screens[0]}), Outcome::unavailable);
}

// A file of what the user had that is there but cannot be used: xfdesktop's keys keep the
// forest shown last (never a new loan that would keep it as the user's), its picture stays on
// disk, nothing is shown anew, the file is kept aside and the log names it; each case within a
// time limit, and nothing waits on a pipe or reads a device without end.
TEST_F(BackdropFixture, ADamagedMemoryLeavesXfdesktopsKeysAndPicturesAsTheyAre) {
    orvane::testing::XfconfService xfconf;
    if (xfconf.address().empty()) GTEST_SKIP() << xfconf.whyUnavailable();
    GDBusConnection* bus = dbus::connectBus(xfconf.address(), dbus::BusType::session);
    ASSERT_TRUE(bus);
    dbus::XfconfClient client(bus);
    const std::string base = "/backdrop/screen0/monitorDP-1/workspace0";
    auto value = [&](const std::string& p) { return client.property("xfce4-desktop", base + p).value; };
    auto screens = std::vector{monitor(1, "DP-1", {0, 0, 64, 40})};
    const fs::path aside = memory.string() + ".damaged";
    platform::CapturingSystemLog log;
    struct Restore {
        platform::SystemLog* replaced;
        ~Restore() { platform::SystemLog::setSharedForTesting(replaced); }
    } restore{platform::SystemLog::setSharedForTesting(&log)};
    auto logged = [&] {
        std::string all;
        for (const auto& e : log.entries()) all += e.message + "\n";
        return all;
    };
    auto write = [&](const std::string& text) { home.write("config/Backdrop.json", text); };
    struct Case {
        const char* kind;
        std::function<void()> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"invalid JSON", [&] { write("{\"xfconf:"); }, "is not valid JSON"},
        {"empty", [&] { write(""); }, "is empty"},
        {"an array", [&] { write("[]"); }, "holds an array, not saved settings"},
        {"a named pipe", [&] { fs::remove(memory); ASSERT_EQ(::mkfifo(memory.c_str(), 0600), 0); }, "is a named pipe, not a file"},
        {"/dev/zero", [&] { fs::remove(memory); fs::create_symlink("/dev/zero", memory); }, "is a device, not a file"},
        {"a link to nothing", [&] { fs::remove(memory); fs::create_symlink(home / "gone", memory); }, "is a link to nothing"},
        {"a folder", [&] { fs::remove(memory); fs::create_directory(memory); }, "is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        log.clear();
        ASSERT_TRUE(client.setProperty("xfce4-desktop", base + "/last-image", *SettingValue::string("/home/me/mine.png")));
        ASSERT_TRUE(client.setProperty("xfce4-desktop", base + "/image-style", SettingValue::int32(1)));
        fs::path forest;
        {
            auto b = backdrop(xfconf.address());
            ASSERT_EQ(show(*b, Kind::xfdesktop, {picture(screens[0], 0x336633)}, screens), Outcome::shown);
            forest = value("/last-image")->asString().value_or("");
            c.damage();
            // Quitting puts nothing back, and the next run shows nothing new.
            putBack(*b);
        }
        auto b = backdrop(xfconf.address());
        EXPECT_EQ(show(*b, Kind::xfdesktop, {picture(screens[0], 0x224422)}, screens), Outcome::failed);
        EXPECT_FALSE(usersChoice(*b));
        putBack(*b);
        EXPECT_EQ(value("/last-image"), SettingValue::string(forest.string()));
        EXPECT_EQ(value("/image-style"), SettingValue::int32(5));
        EXPECT_EQ(pictures(), std::vector<fs::path>{forest});
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(memory)));
        EXPECT_NE(logged().find(memory.string() + " cannot be used: it " + c.reason + ". It is kept as " + aside.string()), std::string::npos)
            << logged();
        // The user puts their backdrop right and removes the file.
        fs::remove_all(aside);
        fs::remove(forest);
    }

    // Entry by entry: the other keys come back; the one whose value is not the user's keeps the
    // forest, and its picture stays.
    ASSERT_TRUE(client.setProperty("xfce4-desktop", base + "/last-image", *SettingValue::string("/home/me/mine.png")));
    ASSERT_TRUE(client.setProperty("xfce4-desktop", base + "/image-style", SettingValue::int32(1)));
    {
        auto b = backdrop(xfconf.address());
        ASSERT_EQ(show(*b, Kind::xfdesktop, {picture(screens[0], 0x336633)}, screens), Outcome::shown);
    }
    fs::path forest = value("/last-image")->asString().value_or("");
    auto saved = json::parse(platform::paths::readFile(memory).value_or("{}"));
    saved[SettingLoans::xfconfKey("xfce4-desktop", base + "/last-image")]["value"] = "uint32 7";
    write(json::dump(saved));
    {
        auto b = backdrop(xfconf.address());
        putBack(*b);
    }
    EXPECT_EQ(value("/image-style"), SettingValue::int32(1));
    EXPECT_EQ(value("/last-image"), SettingValue::string(forest.string()));
    EXPECT_EQ(pictures(), std::vector<fs::path>{forest});
    EXPECT_NE(logged().find("holds a whole number where the setting holds a text"), std::string::npos) << logged();
    g_object_unref(bus);
}

// MATE and GNOME take one picture over every monitor, spanned; their own schemas, in a key file.
TEST_F(BackdropFixture, MateAndGnomeTakeOnePictureOverAllMonitors) {
    orvane::testing::CompiledSchemas schemas({"org.mate.background", "org.gnome.desktop.background"});
    if (schemas.folder().empty()) GTEST_SKIP() << schemas.whyUnavailable();
    fs::path keyfile = home / "keyfile";
    dbus::GSettingsAccess::Options options{schemas.folder(), keyfile};
    // Read afresh each time: a key file store hears of another's writes only through a GLib loop.
    struct Reader {
        dbus::GSettingsAccess::Options options;
        std::optional<SettingValue> value(const std::string& schema, const std::string& key) const {
            return dbus::GSettingsAccess(options).value(schema, key);
        }
        dbus::DesktopSetting::Reading userValue(const std::string& schema, const std::string& key) const {
            return dbus::GSettingsAccess(options).userValue(schema, key);
        }
        bool write(const std::string& schema, const std::string& key, const std::optional<SettingValue>& value) const {
            return dbus::GSettingsAccess(options).write(schema, key, value);
        }
    } reader{options};
    // The left monitor is 64 × 40, the right one 32 × 20, their tops level.
    auto screens = std::vector{monitor(1, "DP-1", {0, 0, 64, 40}), monitor(2, "HDMI-1", {64, 20, 32, 20})};

    auto b = backdrop("unix:path=/nonexistent", options);
    ASSERT_TRUE(reader.write("org.gnome.desktop.background", "picture-uri", *SettingValue::string("file:///usr/share/mine.jpg")));
    EXPECT_EQ(show(*b, Kind::mate, {picture(screens[0], 0x336633)}, screens), Outcome::shown);
    auto file = fs::path(reader.value("org.mate.background", "picture-filename")->asString().value_or(""));
    EXPECT_EQ(file.parent_path(), images);
    EXPECT_EQ(reader.value("org.mate.background", "picture-options"), SettingValue::string("spanned"));
    int width = 0, height = 0;
    EXPECT_EQ(pixelOf(file, 10, 10, &width, &height), 0x336633u);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 40);
    EXPECT_EQ(pixelOf(file, 80, 5), 0x000000u);  // the right monitor: no forest asked for there

    EXPECT_EQ(show(*b, Kind::gnome, {picture(screens[0], 0x336633), picture(screens[1], 0x663333)}, screens), Outcome::shown);
    auto uri = reader.value("org.gnome.desktop.background", "picture-uri")->asString().value_or("");
    EXPECT_TRUE(uri.starts_with("file://" + images.string())) << uri;
    EXPECT_EQ(reader.value("org.gnome.desktop.background", "picture-uri-dark"), reader.value("org.gnome.desktop.background", "picture-uri"));
    EXPECT_EQ(pixelOf(fs::path(uri.substr(7)), 80, 5), 0x663333u);

    putBack(*b);
    EXPECT_FALSE(reader.userValue("org.mate.background", "picture-filename").value);
    EXPECT_FALSE(reader.userValue("org.mate.background", "picture-options").value);
    EXPECT_EQ(reader.value("org.gnome.desktop.background", "picture-uri"), SettingValue::string("file:///usr/share/mine.jpg"));
    EXPECT_FALSE(reader.userValue("org.gnome.desktop.background", "picture-uri-dark").value);
    EXPECT_TRUE(pictures().empty());
}

// Plasma: each containment's wallpaper, matched to its monitor by geometry, through the shell's
// scripts; the user's own plugin and picture come back, whatever characters they hold.
TEST_F(BackdropFixture, PlasmasContainmentsThroughTheShellsScripts) {
    // Plasma's screens in its own coordinates (top left, y down): 64 × 40 and, right of it, 32 × 20.
    const std::string oddName = "/home/me/it's \"here\"\n\u2028.png";
    Json desktops = Json::array();
    desktops.push_back({{"id", 1}, {"screen", 0}, {"wallpaperPlugin", "org.kde.color"}, {"config", Json::object()}});
    desktops.push_back({{"id", 7}, {"screen", 1}, {"wallpaperPlugin", "org.kde.image"},
                        {"config", {{"Wallpaper/org.kde.image/General", {{"Image", oddName}}}}}});
    desktops.push_back({{"id", 9}, {"screen", -1}, {"wallpaperPlugin", "org.kde.image"}, {"config", Json::object()}});
    Json state = {{"screens", Json::array({{{"x", 0}, {"y", 0}, {"width", 64}, {"height", 40}},
                                            {{"x", 64}, {"y", 0}, {"width", 32}, {"height", 20}}})},
                  {"desktops", desktops}};
    orvane::testing::PlasmaShellStandIn shell(json::dump(state));
    if (!shell.whyUnavailable().empty()) GTEST_SKIP() << shell.whyUnavailable();
    ASSERT_FALSE(shell.address().empty());
    auto now = [&] { return json::parse(shell.state()).at("desktops"); };
    auto image = [&](const Json& d) { return d.at("config").value("Wallpaper/org.kde.image/General", Json::object()).value("Image", ""); };

    // Ours are y up from the left monitor's foot: the right one's top is level with the left one's.
    auto screens = std::vector{monitor(1, "DP-1", {0, 0, 64, 40}), monitor(2, "HDMI-1", {64, 20, 32, 20})};
    auto b = backdrop(shell.address());
    EXPECT_EQ(show(*b, Kind::plasma, {picture(screens[0], 0x336633), picture(screens[1], 0x663333)}, screens), Outcome::shown);
    Json d = now();
    EXPECT_EQ(d[0].at("wallpaperPlugin"), "org.kde.image");
    EXPECT_EQ(pixelOf(fileOf(image(d[0])), 5, 5), 0x336633u);
    EXPECT_EQ(pixelOf(fileOf(image(d[1])), 5, 5), 0x663333u);
    EXPECT_EQ(image(d[2]), "");

    putBack(*b);
    d = now();
    EXPECT_EQ(d[0].at("wallpaperPlugin"), "org.kde.color");
    EXPECT_EQ(d[1].at("wallpaperPlugin"), "org.kde.image");
    EXPECT_EQ(image(d[1]), oddName);
    EXPECT_TRUE(pictures().empty());

    // The user picks a picture on one monitor: it stays, the other monitor's is put back.
    EXPECT_EQ(show(*b, Kind::plasma, {picture(screens[0], 0x336633), picture(screens[1], 0x663333)}, screens), Outcome::shown);
    d = now();
    d[1]["config"]["Wallpaper/org.kde.image/General"]["Image"] = "file:///home/me/picked.png";
    state["desktops"] = d;
    shell.setState(json::dump(state));
    EXPECT_TRUE(usersChoice(*b));
    d = now();
    EXPECT_EQ(image(d[1]), "file:///home/me/picked.png");
    EXPECT_EQ(d[0].at("wallpaperPlugin"), "org.kde.color");
}

// Elsewhere the portal takes the picture; it cannot tell what it replaced, so nothing is kept.
TEST_F(BackdropFixture, ThePortalTakesOnePictureAndKeepsNothing) {
    orvane::testing::WallpaperPortalStandIn portal;
    if (portal.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start a private bus";
    auto screens = std::vector{monitor(1, "DP-1", {0, 0, 64, 40})};
    auto b = backdrop(portal.address());
    EXPECT_EQ(show(*b, Kind::portal, {picture(screens[0], 0x336633)}, screens), Outcome::shown);
    auto calls = portal.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].showPreview);
    EXPECT_EQ(calls[0].setOn, "background");
    EXPECT_EQ(pixelOf(fileOf(calls[0].uri), 5, 5), 0x336633u);
    EXPECT_FALSE(fs::exists(memory));
    EXPECT_FALSE(usersChoice(*b));

    orvane::testing::WallpaperPortalStandIn refusing(1);
    auto r = backdrop(refusing.address());
    EXPECT_EQ(show(*r, Kind::portal, {picture(screens[0], 0x336633)}, screens), Outcome::failed);
    auto none = backdrop("unix:path=/nonexistent");
    EXPECT_EQ(show(*none, Kind::portal, {picture(screens[0], 0x336633)}, screens), Outcome::unavailable);
}

} // namespace desktop_backdrop_test
