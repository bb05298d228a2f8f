// The forest as the desktop's own backdrop under the real desktop programs: Xfce's xfdesktop
// (with xfconfd) and MATE's caja, on a private X server with a window manager and a private bus.
// What the tests check they read from the server and the desktops' settings, as a person would
// see it: the picture on screen, the icons' window on top and answering clicks, and the person's
// own backdrop back afterwards, also after the program was killed.

#include "platform/display/X11Fixture.h"

#include "platform/dbus/Bus.h"
#include "platform/dbus/GSettingsAccess.h"
#include "platform/dbus/XfconfClient.h"
#include "support/ChildProcess.h"
#include "support/DesktopStores.h"
#include "support/ProgramHome.h"
#include "support/StoredSession.h"
#include "support/TempDirectory.h"
#include "wallpaper/WallpaperWindowController.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <memory>

namespace desktop_backdrop_on_x11_test {

using namespace orvane;
using namespace orvane::testing;
using platform::dbus::SettingValue;
namespace fs = std::filesystem;

namespace {

// A desktop program, started once for a suite of tests, with a home of its own.
struct DesktopProgram {
    TempDirectory home;
    pid_t pid = -1;
    fs::path log = newLogFile("desktop-program");

    std::map<std::string, std::string> environment(const std::string& bus) const {
        return {{"DISPLAY", Xvfb::displayName()},
                {"DBUS_SESSION_BUS_ADDRESS", bus},
                {"HOME", home.path().string()},
                {"XDG_CONFIG_HOME", (home / "config").string()},
                {"XDG_CACHE_HOME", (home / "cache").string()},
                {"XDG_DATA_HOME", (home / "data").string()},
                {"GSETTINGS_BACKEND", "keyfile"},
                {"NO_AT_BRIDGE", "1"}};
    }
    void start(std::vector<std::string> argv, const std::string& bus) { pid = spawnWith(std::move(argv), environment(bus), log); }
    ~DesktopProgram() { stopProcess(pid); }
};

// A string property of the root window (the desktops name the picture they show there).
std::string rootString(Display* d, const char* name) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success && data && format == 8)
        out.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    while (!out.empty() && out.back() == '\0') out.pop_back();
    return out;
}

// The colour of a PNG at (x, y), 0xRRGGBB.
unsigned long pictureAt(const fs::path& file, int x, int y) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    unsigned long p = 0xdeadbeef;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(s) && y < cairo_image_surface_get_height(s))
        p = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x] & 0xffffff;
    cairo_surface_destroy(s);
    return p;
}

struct DesktopFixture : X11Fixture {
    TempDirectory folders;
    fs::path images = folders / "Backdrop";
    std::unique_ptr<StoredSession> session;
    std::unique_ptr<WallpaperWindowController> wallpaper;

    void TearDown() override {
        wallpaper.reset();
        session.reset();
        X11Fixture::TearDown();
    }
    // Runs the loop until `done` holds or `seconds` pass; whether `done` was seen to hold.
    template <class F> bool waitFor(F done, double seconds = 30) {
        XSync(peer, False);
        bool late = false, met = false;
        auto limit = loop.oneShot(seconds, [&] { late = true; });
        auto stir = loop.repeating(0.1, [] {});
        loop.runUntil([&] {
            drainPeer();
            return (met = done()) || late;
        });
        return met;
    }
    void showForest(WallpaperWindowController::Options options) {
        session = std::make_unique<StoredSession>(loop);
        wallpaper = std::make_unique<WallpaperWindowController>(*session->controller, *host, loop, std::move(options));
        WallpaperSettings settings = session->controller->wallpaperSettings().get();
        settings.displayMode = WallpaperDisplayMode::allScreens;
        session->controller->saveWallpaperSettings(settings);
    }
    std::string reportedDesktopWindows() {
        std::string out = "desktop windows reported:";
        for (const auto& w : host->otherDesktopWindows()) out += " " + w.className + "/" + w.instanceName;
        return out + "\n";
    }
    bool desktopWindowOf(const char* className) {
        for (const auto& w : host->otherDesktopWindows())
            if (w.className == className) return true;
        return false;
    }
    // The pixel at (x, y) of the screen as it shows now.
    unsigned long screenAt(int x, int y) { return pixelAt(DefaultRootWindow(peer), x, y); }
    // A right click on the desktop opens its menu: a new pop-up window of the desktop program.
    bool rightClickOpensAMenu(int x, int y) {
        auto mapped = [&] {
            int count = 0;
            ::Window root = DefaultRootWindow(peer), parent = 0, *children = nullptr;
            unsigned n = 0;
            if (XQueryTree(peer, root, &root, &parent, &children, &n) && children)
                for (unsigned i = 0; i < n; ++i) {
                    XWindowAttributes a{};
                    if (XGetWindowAttributes(peer, children[i], &a) && a.override_redirect && a.map_state == IsViewable &&
                        a.width > 40 && a.height > 40)
                        ++count;
                }
            if (children) XFree(children);
            return count;
        };
        int before = mapped();
        XTestFakeMotionEvent(peer, DefaultScreen(peer), x, y, CurrentTime);
        XTestFakeButtonEvent(peer, 3, True, CurrentTime);
        XTestFakeButtonEvent(peer, 3, False, CurrentTime);
        XSync(peer, False);
        bool opened = waitFor([&] { return mapped() > before; }, 15);
        XTestFakeKeyEvent(peer, XKeysymToKeycode(peer, XK_Escape), True, CurrentTime);
        XTestFakeKeyEvent(peer, XKeysymToKeycode(peer, XK_Escape), False, CurrentTime);
        XSync(peer, False);
        waitFor([&] { return mapped() == before; }, 5);
        return opened;
    }
    // Our windows are not in the window manager's stack at all: the desktop's window is the bottom.
    bool noWindowOfOursIsStacked() {
        for (long w : longsOf(DefaultRootWindow(peer), "_NET_CLIENT_LIST_STACKING"))
            for (const auto& ours : host->windows())
                if (static_cast<::Window>(w) == ours->nativeID()) return false;
        return host->windows().empty();
    }
};

// ---- Xfce: xfdesktop and xfconfd

struct XfceDesktop : DesktopFixture {
    struct Shared {
        XfconfService xfconf;
        DesktopProgram xfdesktop;
    };
    static inline std::unique_ptr<Shared> shared;
    static void SetUpTestSuite() {
        if (Xvfb::displayName().empty()) return;
        shared = std::make_unique<Shared>();
        if (shared->xfconf.address().empty()) return;
        shared->xfdesktop.start({"xfdesktop", "--sm-client-disable"}, shared->xfconf.address());
    }
    static void TearDownTestSuite() { shared.reset(); }

    GDBusConnection* bus = nullptr;
    std::unique_ptr<platform::dbus::XfconfClient> client;
    std::string property;
    std::string usersPicture;

    void SetUp() override {
        DesktopFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!shared || shared->xfconf.address().empty()) GTEST_SKIP() << (shared ? shared->xfconf.whyUnavailable() : "no X server");
        if (shared->xfdesktop.pid < 0) GTEST_SKIP() << "xfdesktop is not installed (scripts/setup installs xfdesktop4)";
        ASSERT_TRUE(waitFor([&] { return desktopWindowOf("Xfdesktop"); }, 60)) << reportedDesktopWindows() << contentsOf(shared->xfdesktop.log);
        bus = platform::dbus::connectBus(shared->xfconf.address(), platform::dbus::BusType::session);
        ASSERT_TRUE(bus);
        client = std::make_unique<platform::dbus::XfconfClient>(bus);
        property = "/backdrop/screen0/monitor" + host->screens().at(0).name + "/workspace0/last-image";
        // xfdesktop writes the backdrop it shows when it starts.
        ASSERT_TRUE(waitFor([&] { return shownPicture() != ""; }, 30)) << property;
        usersPicture = shownPicture();
    }
    void TearDown() override {
        DesktopFixture::TearDown();
        client.reset();
        if (bus) g_object_unref(bus);
    }
    std::string shownPicture() {
        return client->property("xfce4-desktop", property).value.value_or(*SettingValue::string("")).asString().value_or("");
    }
};

} // namespace

TEST_F(XfceDesktop, TheForestIsXfdesktopsBackdropWithItsIconsOnTop) {
    WallpaperWindowController::Options options;
    options.backdrop = {shared->xfconf.address(), images, folders / "Backdrop.json", {}, nullptr};
    options.currentDesktop = "XFCE";
    showForest(std::move(options));
    EXPECT_TRUE(wallpaper->renderWindows().empty());

    ASSERT_TRUE(waitFor([&] { return fs::path(shownPicture()).parent_path() == images; })) << shownPicture();
    fs::path forest = shownPicture();
    // xfdesktop names the picture it draws on the root window once it has loaded it.
    ASSERT_TRUE(waitFor([&] { return rootString(peer, "XFDESKTOP_IMAGE_FILE_0") == forest.string(); }));
    int x = 700, y = 420;  // clear of the icons at the top left
    EXPECT_TRUE(waitFor([&] { return near(screenAt(x, y), pictureAt(forest, x, y)); }))
        << std::hex << screenAt(x, y) << " on screen, " << pictureAt(forest, x, y) << " in the picture";
    screenshot(DefaultRootWindow(peer), "xfdesktop-forest");
    EXPECT_TRUE(noWindowOfOursIsStacked());
    EXPECT_TRUE(rightClickOpensAMenu(x, y)) << "xfdesktop did not answer a click on the desktop";

    // The forest changes (a session starts): the desktop shows the new picture within seconds.
    session->controller->startFocus();
    EXPECT_TRUE(waitFor([&] { return rootString(peer, "XFDESKTOP_IMAGE_FILE_0") != forest.string(); }, 20));
    screenshot(DefaultRootWindow(peer), "xfdesktop-forest-in-session");

    // Quitting puts the person's own backdrop back.
    wallpaper->closeAllWindows();
    EXPECT_EQ(shownPicture(), usersPicture);
    EXPECT_TRUE(waitFor([&] { return rootString(peer, "XFDESKTOP_IMAGE_FILE_0") == usersPicture; }));
    screenshot(DefaultRootWindow(peer), "xfdesktop-after-quit");
}

// The program itself: its backdrop goes away when it quits, and when it was killed, the next
// start with the forest wallpaper off puts the person's backdrop back.
TEST_F(XfceDesktop, TheProgramGivesTheBackdropBackAfterAQuitAndAfterAKill) {
    ASSERT_TRUE(fs::exists(programPath())) << programPath();
    ProgramHome home;
    home.showForestOnAllDisplays();
    auto environment = home.environment(Xvfb::displayName(), shared->xfconf.address());
    environment["XDG_CURRENT_DESKTOP"] = "XFCE";
    fs::path ours = home.cache / "Kestrune" / "Backdrop";
    pid_t program = -1;
    auto run = [&] {
        program = spawnWith({programPath().string()}, environment, home.log);
        ASSERT_GT(program, 0);
    };
    auto ended = [&](int signal) {
        ::kill(program, signal);
        int status = 0;
        for (int i = 0; i < 600 && ::waitpid(program, &status, WNOHANG) == 0; ++i) ::poll(nullptr, 0, 50);
        program = -1;
    };
    auto showsOurs = [&] { return fs::path(shownPicture()).parent_path() == ours; };

    run();
    ASSERT_TRUE(waitFor(showsOurs, 90)) << contentsOf(home.log);
    ended(SIGTERM);
    EXPECT_EQ(shownPicture(), usersPicture) << contentsOf(home.log);

    run();
    ASSERT_TRUE(waitFor(showsOurs, 90)) << contentsOf(home.log);
    ended(SIGKILL);
    EXPECT_TRUE(showsOurs());
    EXPECT_TRUE(fs::exists(home.config / "Kestrune" / "SavedDesktopSettings" / "Backdrop.json"));

    home.changeWallpaperSettings([](WallpaperSettings& s) { s.isWallpaperHidden = true; });
    run();
    EXPECT_TRUE(waitFor([&] { return shownPicture() == usersPicture; }, 90)) << contentsOf(home.log);
    ended(SIGTERM);
    EXPECT_EQ(shownPicture(), usersPicture);
}

// A named pipe where the program keeps what the person's backdrop was: it neither waits on it
// nor takes it for "nothing borrowed". The person's backdrop stays, the pipe is kept aside, and
// a SIGTERM ends the program at once.
TEST_F(XfceDesktop, TheProgramNeitherWaitsOnNorReplacesAPipeWhereItsMemoryShouldBe) {
    ASSERT_TRUE(fs::exists(programPath())) << programPath();
    ProgramHome home;
    home.showForestOnAllDisplays();
    auto environment = home.environment(Xvfb::displayName(), shared->xfconf.address());
    environment["XDG_CURRENT_DESKTOP"] = "XFCE";
    fs::path memory = home.config / "Kestrune" / "SavedDesktopSettings" / "Backdrop.json";
    fs::create_directories(memory.parent_path());
    ASSERT_EQ(::mkfifo(memory.c_str(), 0600), 0);
    pid_t program = spawnWith({programPath().string()}, environment, home.log);
    ASSERT_GT(program, 0);
    fs::path aside = memory.string() + ".damaged";
    EXPECT_TRUE(waitFor([&] { return fs::exists(fs::symlink_status(aside)); }, 90)) << contentsOf(home.log);
    EXPECT_EQ(shownPicture(), usersPicture);
    ::kill(program, SIGTERM);
    int status = 0;
    bool ended = false;
    auto signalled = std::chrono::steady_clock::now();
    while (!(ended = ::waitpid(program, &status, WNOHANG) == program) && std::chrono::steady_clock::now() < signalled + std::chrono::seconds(30))
        ::poll(nullptr, 0, 20);
    EXPECT_TRUE(ended && WIFEXITED(status)) << "not ended 30 s after SIGTERM\n" << contentsOf(home.log);
    if (!ended) stopProcess(program, SIGKILL);
    EXPECT_EQ(shownPicture(), usersPicture);
    struct stat info {};
    EXPECT_TRUE(::lstat(aside.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
}

// What the program remembered of the person's backdrop is damaged while the forest shows: turning
// the forest off leaves its picture (what the person had is not known), and the program says why,
// naming the file kept aside, where its wallpaper settings show it.
TEST_F(XfceDesktop, ADamagedMemoryOfTheBackdropIsSaidToThePerson) {
    WallpaperWindowController::Options options;
    const fs::path memory = folders / "Backdrop.json";
    options.backdrop = {shared->xfconf.address(), images, memory, {}, nullptr};
    options.currentDesktop = "XFCE";
    showForest(std::move(options));
    ASSERT_TRUE(waitFor([&] { return fs::path(shownPicture()).parent_path() == images; })) << shownPicture();
    const auto& problems = session->controller->desktopBackdropProblems();
    EXPECT_TRUE(problems.get().empty());
    ASSERT_TRUE(fs::exists(memory));
    // No hand-over under way that would write the memory again over the damage.
    ASSERT_TRUE(wallpaper->backdrop().desktop().waitUntilDone(30));

    std::ofstream(memory, std::ios::trunc) << R"({"xfconf:xfce4-desktop:)";
    WallpaperSettings settings = session->controller->wallpaperSettings().get();
    settings.isWallpaperHidden = true;
    session->controller->saveWallpaperSettings(settings);
    ASSERT_TRUE(waitFor([&] { return !problems.get().empty(); }, 30));
    ASSERT_EQ(problems.get().size(), 1u);
    const std::string said = problems.get()[0];
    EXPECT_NE(said.find(memory.string() + " cannot be used: it is not valid JSON."), std::string::npos) << said;
    EXPECT_NE(said.find("kept as " + memory.string() + ".damaged"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(memory.string() + ".damaged"));
    EXPECT_EQ(fs::path(shownPicture()).parent_path(), images) << "the person's own is not known: the forest's picture stays";

    // The person picks their backdrop and removes the file: the next look finds nothing wrong.
    ASSERT_TRUE(client->setProperty("xfce4-desktop", property, *SettingValue::string(usersPicture)));
    fs::remove(memory.string() + ".damaged");
    settings.isWallpaperHidden = false;
    session->controller->saveWallpaperSettings(settings);
    EXPECT_TRUE(waitFor([&] { return problems.get().empty(); }, 30));
    wallpaper->closeAllWindows();
    EXPECT_EQ(shownPicture(), usersPicture);
}

// ---- MATE: caja's desktop, its settings in a key file

namespace {

struct MateDesktop : DesktopFixture {
    struct Shared {
        PrivateBus bus;
        DesktopProgram caja;
    };
    static inline std::unique_ptr<Shared> shared;
    static void SetUpTestSuite() {
        if (Xvfb::displayName().empty()) return;
        shared = std::make_unique<Shared>();
        if (shared->bus.address().empty()) return;
        shared->caja.start({"caja", "-n", "--force-desktop"}, shared->bus.address());
    }
    static void TearDownTestSuite() { shared.reset(); }

    std::unique_ptr<platform::dbus::GSettingsAccess> settings() const {
        return std::make_unique<platform::dbus::GSettingsAccess>(platform::dbus::GSettingsAccess::Options{{}, keyfile()});
    }
    static fs::path keyfile() { return shared->caja.home / "config" / "glib-2.0" / "settings" / "keyfile"; }
    std::string shownPicture() const {
        return settings()->value("org.mate.background", "picture-filename").value_or(*SettingValue::string("")).asString().value_or("");
    }

    void SetUp() override {
        DesktopFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!shared || shared->bus.address().empty()) GTEST_SKIP() << "no X server or bus";
        if (shared->caja.pid < 0) GTEST_SKIP() << "caja is not installed (scripts/setup installs it)";
        if (!settings()->has("org.mate.background", "picture-filename")) GTEST_SKIP() << "MATE's background schema is missing";
        ASSERT_TRUE(waitFor([&] { return desktopWindowOf("Caja"); }, 60)) << contentsOf(shared->caja.log);
    }
};

} // namespace

TEST_F(MateDesktop, TheForestIsCajasBackdropWithItsIconsOnTop) {
    const std::string usersPicture = shownPicture();
    WallpaperWindowController::Options options;
    options.backdrop = {shared->bus.address(), images, folders / "Backdrop.json", {{}, keyfile()}, nullptr};
    options.currentDesktop = "MATE";
    showForest(std::move(options));
    EXPECT_TRUE(wallpaper->renderWindows().empty());

    ASSERT_TRUE(waitFor([&] { return fs::path(shownPicture()).parent_path() == images; })) << shownPicture();
    fs::path forest = shownPicture();
    int x = 700, y = 420;
    EXPECT_TRUE(waitFor([&] { return near(screenAt(x, y), pictureAt(forest, x, y)); }))
        << std::hex << screenAt(x, y) << " on screen, " << pictureAt(forest, x, y) << " in the picture";
    screenshot(DefaultRootWindow(peer), "caja-forest");
    EXPECT_TRUE(noWindowOfOursIsStacked());
    EXPECT_TRUE(rightClickOpensAMenu(x, y)) << "caja did not answer a click on the desktop";

    wallpaper->closeAllWindows();
    EXPECT_EQ(shownPicture(), usersPicture);
    EXPECT_TRUE(waitFor([&] { return !near(screenAt(x, y), pictureAt(forest, x, y)); }));
    screenshot(DefaultRootWindow(peer), "caja-after-quit");
}

} // namespace desktop_backdrop_on_x11_test
