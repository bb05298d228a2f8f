// GNOME's list of custom keybindings is the user's as much as ours: the program adds its own path
// to it and takes it away again while the user (their keyboard settings, a script) adds bindings of
// their own. Against a real dconf on a private bus, with the program's runs killed at random: no
// binding of the user's drops out of the list.

#include "platform/dbus/SettingValue.h"
#include "platform/runloop/FolderWatch.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/system/DesktopHotKey.h"
#include "support/ChildProcess.h"
#include "support/DesktopStores.h"
#include "support/PrivateBus.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>
#include <random>
#include <sys/inotify.h>

namespace keybinding_list_test {

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::testing;
using platform::system::DesktopHotKey;
namespace fs = std::filesystem;

namespace {

constexpr const char* lenderVariable = "ORVANE_KEYBINDING_LENDER";
constexpr const char* schemasVariable = "ORVANE_KEYBINDING_SCHEMAS";
constexpr const char* onceVariable = "ORVANE_KEYBINDING_LENDER_ONCE";
constexpr const char* mediaKeys = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char* listKey = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings";
constexpr const char* dconfService = "/usr/libexec/dconf-service";
constexpr const char* dconf = "/usr/bin/dconf";

// Runs a dconf command to its end; what it printed.
std::string runDconf(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                     const fs::path& folder) {
    fs::path output = folder / "dconf.out";
    fs::remove(output);
    std::vector<std::string> argv{dconf};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_t pid = spawnWith(argv, environment, output);
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(failed)";
    std::string text = contentsOf(output);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::vector<std::string> listed(const std::string& printed) {
    if (printed.empty()) return {};
    auto value = dbus::SettingValue::parse(printed);
    return value ? value->asStrings().value_or(std::vector<std::string>{}) : std::vector<std::string>{"(unreadable) " + printed};
}

std::string listText(const std::vector<std::string>& paths) {
    auto value = dbus::SettingValue::strings(paths);
    return value ? value->text() : std::string();
}

} // namespace

// The program's side, run in processes of their own that the test stops and kills: it takes the
// hot key through GNOME's keybinding and lets it go, over and over (once with the once variable).
TEST(KeybindingLender, Child) {
    const char* memory = std::getenv(lenderVariable);
    if (!memory) GTEST_SKIP() << "run by KeybindingList.TheUsersBindingsAddedWhileTheProgramLendsAndIsKilledAllStay";
    MainRunLoop loop;
    DesktopHotKey::Options options;
    options.sessionBusAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    options.gsettings.schemaFolder = std::getenv(schemasVariable);
    options.memoryFile = memory;
    options.currentDesktop = "GNOME";
    options.name = "ORVANE Quick Focus";
    options.shortcutID = "quick-focus";
    options.command = {"orvane", "--quick-focus"};
    options.loop = &loop;
    DesktopHotKey key(display::HotKeyCombo::quickFocus(), options, [] {});
    const bool once = std::getenv(onceVariable) != nullptr;
    do {
        std::optional<std::optional<DesktopHotKey::Way>> taken;
        key.registerHotKey([&](std::optional<DesktopHotKey::Way> way) { taken = way; });
        loop.runUntil([&] { return taken.has_value(); });
        ASSERT_EQ(*taken, DesktopHotKey::Way::gnomeKeybinding);
        bool let = false;
        key.unregister([&] { let = true; });
        loop.runUntil([&] { return let; });
    } while (!once);
}

// The user adds a binding each time the program keeps its loan on disk (the program stopped right
// there, as a slow disk holds it), and now and then the program is killed instead of going on.
// Every binding the user added is in the list at the end, in the order added, and the program's
// own is gone once a run ends cleanly.
TEST(KeybindingList, TheUsersBindingsAddedWhileTheProgramLendsAndIsKilledAllStay) {
    if (::access(dconfService, X_OK) != 0 || ::access(dconf, X_OK) != 0)
        GTEST_SKIP() << "dconf-service or dconf is not installed (scripts/setup installs dconf-service and dconf-cli)";
    CompiledSchemas schemas{{mediaKeys}};
    if (schemas.folder().empty()) GTEST_SKIP() << schemas.whyUnavailable();
    TempDirectory home;
    fs::create_directories(home / "services");
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    fs::create_directories(home / "memory");
    home.write("services/ca.desrt.dconf.service", std::string("[D-BUS Service]\nName=ca.desrt.dconf\nExec=") + dconfService + "\n");
    std::map<std::string, std::string> environment = {
        {"HOME", home.path().string()},
        {"XDG_CONFIG_HOME", (home / "config").string()},
        {"XDG_RUNTIME_DIR", (home / "runtime").string()},
    };
    PrivateBus bus(environment, {home / "services"});
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon is needed";
    environment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    environment["GSETTINGS_BACKEND"] = "dconf";
    environment[schemasVariable] = schemas.folder().string();
    const fs::path memory = home / "memory" / "HotKey.json";
    environment[lenderVariable] = memory.string();

    // A binding of the user's from before.
    ASSERT_EQ(runDconf({"write", listKey, "['/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/']"},
                       environment, home.path()),
              "");
    std::vector<std::string> expected = {"/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/"};

    std::vector<std::string> variables;
    for (auto& v : environmentWith(environment))
        if (!v.starts_with("GTEST_TOTAL_SHARDS=") && !v.starts_with("GTEST_SHARD_INDEX=")) variables.push_back(v);
    auto startLender = [&](std::vector<std::string> with = {}) {
        with.insert(with.begin(), variables.begin(), variables.end());
        return spawnWithExactly({paths::executablePath().string(), "--gtest_filter=KeybindingLender.Child"}, with,
                                newLogFile("keybinding-lender"));
    };

    // Each new file in the memory's folder is a loan being written to disk.
    // The moment a loan is on disk lasts too short for anything but a watch to catch: without
    // one, the test cannot stop the program there.
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) GTEST_SKIP() << "no watch on the loans: " << whyNoInotify(errno, false);
    if (::inotify_add_watch(watch, (home / "memory").c_str(), IN_CREATE) < 0) {
        int error = errno;
        ::close(watch);
        GTEST_SKIP() << "no watch on the loans: " << whyNoInotify(error, true, home / "memory");
    }
    std::mt19937 random(std::random_device{}());
    pid_t lender = startLender();
    ASSERT_GT(lender, 0);
    int kills = 0;
    for (int added = 1; added <= 40; ++added) {
        pollfd ready{watch, POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 120'000), 1) << "the program wrote no loan for two minutes";
        char events[4096];
        while (::read(watch, events, sizeof events) > 0) {}
        ::kill(lender, SIGSTOP);
        int status = 0;
        ASSERT_EQ(::waitpid(lender, &status, WUNTRACED), lender);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the program ended: " << status;

        std::string path = std::string(listKey) + "/added" + std::to_string(added) + "/";
        ASSERT_EQ(runDconf({"write", path + "name", "'added " + std::to_string(added) + "'"}, environment, home.path()), "");
        auto now = listed(runDconf({"read", listKey}, environment, home.path()));
        now.push_back(path);
        ASSERT_EQ(runDconf({"write", listKey, listText(now)}, environment, home.path()), "");
        expected.push_back(path);

        if (random() % 4 == 0) {
            ::kill(lender, SIGKILL);
            ::waitpid(lender, &status, 0);
            ++kills;
            lender = startLender();
            ASSERT_GT(lender, 0);
        } else {
            ::kill(lender, SIGCONT);
        }
    }
    ::kill(lender, SIGKILL);
    int status = 0;
    ::waitpid(lender, &status, 0);
    ::close(watch);

    // A clean run gives back what the killed one left lent.
    pid_t last = startLender({std::string(onceVariable) + "=1"});
    ASSERT_GT(last, 0);
    ASSERT_EQ(::waitpid(last, &status, 0), last);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the last run failed: its log is in the run's log folder";
    auto now = listed(runDconf({"read", listKey}, environment, home.path()));
    std::string dropped;
    for (const std::string& path : expected)
        if (std::find(now.begin(), now.end(), path) == now.end()) dropped += " " + path.substr(path.rfind('/', path.size() - 2) + 1);
    EXPECT_EQ(dropped, "") << "the user's bindings that dropped out of the list, with " << kills << " runs killed";
    if (dropped.empty()) {
        EXPECT_EQ(now, expected);
    }
    EXPECT_FALSE(fs::exists(memory));
}

} // namespace keybinding_list_test
