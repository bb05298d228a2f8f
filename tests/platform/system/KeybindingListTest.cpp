// GNOME's list of custom keybindings is the user's as much as ours: the program adds its own path
// to it and takes it away again while the user (their keyboard settings, a script) adds bindings of
// their own. Against a real dconf on a private bus, with the program's runs killed at random: no
// binding of the user's drops out of the list.

#include "platform/dbus/SettingValue.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/system/DesktopHotKey.h"
#include "support/ChildProcess.h"
#include "support/DesktopStores.h"
#include "support/PrivateBus.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>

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
// The folder of the two pipes by which a lender is held where it puts a file in place: it writes a
// byte to "held" and waits for one on "go".
constexpr const char* holdVariable = "ORVANE_KEYBINDING_LENDER_HOLD";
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

#if defined(__x86_64__)
constexpr std::uint32_t thisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t thisArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t thisArchitecture = 0;
#endif

// Why this process cannot hold its own calls for another thread to answer, or nothing when it can.
std::string whyNoHold() {
    if (thisArchitecture == 0) return "holding a call is set up for x86-64 and arm64 only";
    std::uint32_t action = SECCOMP_RET_USER_NOTIF;
    if (::syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &action) != 0)
        return std::string("the system cannot hand a call to another thread (seccomp: ") + std::strerror(errno) + ")";
    return {};
}

// From here on, every rename of this process's threads waits until it is answered on the returned
// descriptor (see answerHeldCalls): the moment a file is put in place, where a slow disk would keep
// the program. Installed before any other thread starts, so that all of them are held; -1 when the
// system refuses.
int holdRenames() {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, thisArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    std::vector<long> calls = {SYS_renameat, SYS_renameat2};
#ifdef SYS_rename
    calls.push_back(SYS_rename);
#endif
    for (long call : calls) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
}

// Answers the held calls on a thread of its own: each one is told on `held`, and goes on once a
// byte comes on `go` (the test kills the process instead, now and then).
void answerHeldCalls(int calls, int held, int go) {
    std::thread([calls, held, go] {
        for (;;) {
            seccomp_notif call;
            std::memset(&call, 0, sizeof call);
            if (::ioctl(calls, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) {
                if (errno == EINTR) continue;
                return;
            }
            char byte = 'h';
            if (::write(held, &byte, 1) != 1 || ::read(go, &byte, 1) != 1) return;
            seccomp_notif_resp answer;
            std::memset(&answer, 0, sizeof answer);
            answer.id = call.id;
            answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ::ioctl(calls, SECCOMP_IOCTL_NOTIF_SEND, &answer);
        }
    }).detach();
}

} // namespace

// The program's side, run in processes of their own that the test holds and kills: it takes the
// hot key through GNOME's keybinding and lets it go, over and over (once with the once variable).
TEST(KeybindingLender, Child) {
    const char* memory = std::getenv(lenderVariable);
    if (!memory) GTEST_SKIP() << "run by KeybindingList.TheUsersBindingsAddedWhileTheProgramLendsAndIsKilledAllStay";
    if (const char* hold = std::getenv(holdVariable)) {
        int held = ::open((fs::path(hold) / "held").c_str(), O_WRONLY | O_CLOEXEC);
        int go = ::open((fs::path(hold) / "go").c_str(), O_RDONLY | O_CLOEXEC);
        int calls = holdRenames();
        if (held < 0 || go < 0 || calls < 0) {
            char refused = 'x';
            if (held >= 0) (void)::write(held, &refused, 1);
            FAIL() << "cannot hold the renames: " << std::strerror(errno);
        }
        answerHeldCalls(calls, held, go);
    }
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

// The user adds a binding each time the program puts a loan in place on disk (the program held
// right there, as a slow disk holds it), and now and then the program is killed instead of going on.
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

    // The lenders are held where each puts its loan in place on disk, the moment a slow disk would
    // keep the program; a stop sent from here after the fact would land anywhere after it, and
    // could part the program's last reading of the list from its write.
    if (auto why = whyNoHold(); !why.empty()) GTEST_SKIP() << why;
    const fs::path hold = home / "hold";
    fs::create_directories(hold);
    ASSERT_EQ(::mkfifo((hold / "held").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((hold / "go").c_str(), 0600), 0);
    // Opened both ways, neither end waits for a lender to open the other.
    const int held = ::open((hold / "held").c_str(), O_RDWR | O_CLOEXEC);
    const int go = ::open((hold / "go").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_TRUE(held >= 0 && go >= 0);
    auto startHeldLender = [&] { return startLender({std::string(holdVariable) + "=" + hold.string()}); };
    std::mt19937 random(std::random_device{}());
    pid_t lender = startHeldLender();
    ASSERT_GT(lender, 0);
    int kills = 0;
    for (int added = 1; added <= 40; ++added) {
        pollfd ready{held, POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 120'000), 1) << "the program wrote no loan for two minutes";
        char byte = 0;
        ASSERT_EQ(::read(held, &byte, 1), 1);
        ASSERT_EQ(byte, 'h') << "the program could not be held: its log is in the run's log folder";
        int status = 0;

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
            lender = startHeldLender();
            ASSERT_GT(lender, 0);
        } else {
            byte = 'g';
            ASSERT_EQ(::write(go, &byte, 1), 1);
        }
    }
    ::kill(lender, SIGKILL);
    int status = 0;
    ::waitpid(lender, &status, 0);
    ::close(held);
    ::close(go);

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
