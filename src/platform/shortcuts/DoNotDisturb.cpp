#include "platform/shortcuts/DoNotDisturb.h"

#include "platform/dbus/GSettingsAccess.h"
#include "platform/dbus/SettingLoans.h"
#include "platform/dbus/XfconfClient.h"
#include "platform/foundation/CurrentDesktop.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/shortcuts/ShortcutFolder.h"

#include <gio/gio.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <poll.h>
#include <string_view>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>


namespace orvane::platform::shortcuts {

namespace fs = std::filesystem;

namespace {

constexpr const char* notificationsName = "org.freedesktop.Notifications";
constexpr const char* notificationsPath = "/org/freedesktop/Notifications";
constexpr const char* notificationsInterface = "org.freedesktop.Notifications";
// Well within the runner's 8 seconds for the whole run.
constexpr int callTimeoutMs = 3000;
constexpr int answerTimeoutMs = 5000;
constexpr int lockFd = 3;
constexpr int readyFd = 4;

// ---- Notification inhibition ----

// $XDG_RUNTIME_DIR/orvane-shortcuts, made private and checked to be our own folder, not a link.
// Without XDG_RUNTIME_DIR there is no place only we can reach, so inhibition is unavailable.
std::optional<fs::path> holderFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return std::nullopt;
    fs::path folder = fs::path(runtime) / "orvane-shortcuts";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return std::nullopt;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) return std::nullopt;
    return folder;
}

int openLock(const fs::path& folder) {
    return ::open((folder / "holder.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::optional<sockaddr_un> socketAddress(const fs::path& folder) {
    std::string path = (folder / "holder.sock").string();
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

GDBusConnection* sessionBus() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error) g_error_free(error);
    // The holder watches for a closed bus itself; GIO would otherwise end the process at once.
    if (bus) g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

// Whether the notification server declares the Inhibit method.
bool offersInhibition(GDBusConnection* bus) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, notificationsName, notificationsPath,
                                                  "org.freedesktop.DBus.Introspectable", "Introspect", nullptr,
                                                  G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs,
                                                  nullptr, &error);
    if (!reply) {
        g_error_free(error);
        return false;
    }
    const char* xml = nullptr;
    g_variant_get(reply, "(&s)", &xml);
    bool offered = false;
    if (GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr)) {
        if (GDBusInterfaceInfo* interface = g_dbus_node_info_lookup_interface(node, notificationsInterface))
            offered = g_dbus_interface_info_lookup_method(interface, "Inhibit") != nullptr;
        g_dbus_node_info_unref(node);
    }
    g_variant_unref(reply);
    return offered;
}

std::optional<guint32> inhibit(GDBusConnection* bus) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, notificationsName, notificationsPath, notificationsInterface, "Inhibit",
        g_variant_new("(ssa{sv})", "orvane", "Focus session", nullptr), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, &error);
    if (!reply) {
        g_error_free(error);
        return std::nullopt;
    }
    guint32 cookie = 0;
    g_variant_get(reply, "(u)", &cookie);
    g_variant_unref(reply);
    return cookie;
}

bool uninhibit(GDBusConnection* bus, guint32 cookie) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, notificationsName, notificationsPath, notificationsInterface,
                                                  "UnInhibit", g_variant_new("(u)", cookie), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, &error);
    if (!reply) {
        g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

bool writeLine(int fd, std::string_view line) { return writeAll(fd, std::string(line) + "\n"); }

// One short line, or nothing when none arrives within `timeoutMs`.
std::optional<std::string> readLine(int fd, int timeoutMs) {
    std::string line;
    while (line.size() < 64) {
        pollfd ready{fd, POLLIN, 0};
        int n = ::poll(&ready, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        char c;
        ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        if (c == '\n') return line;
        line += c;
    }
    return std::nullopt;
}

// Keeps a descriptor clear of the numbers the holder receives its descriptors under.
int above(int fd, int floor) {
    if (fd < 0 || fd >= floor) return fd;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, floor);
    ::close(fd);
    return moved;
}

SwitchOutcome inhibitionOn(const std::string& toolExecutable) {
    auto folder = holderFolder();
    if (!folder) return SwitchOutcome::unavailable;
    int lock = above(openLock(*folder), 10);
    if (lock < 0) return SwitchOutcome::failed;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        // A holder lives: the inhibition is already in place.
        return errno == EWOULDBLOCK ? SwitchOutcome::switched : SwitchOutcome::failed;
    }

    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        ::close(lock);
        return SwitchOutcome::failed;
    }
    ready[0] = above(ready[0], 10);
    ready[1] = above(ready[1], 10);

    // The holder gets our lock (the lock belongs to the open file, so it stays held while the
    // holder lives), its own session so that the runner's time limit for this run never reaches
    // it, and nothing else of ours.
    int spawned = spawnDetached({toolExecutable, holderCommand}, {{lock, lockFd}, {ready[1], readyFd}});
    ::close(ready[1]);
    ::close(lock);
    if (spawned < 0) {
        ::close(ready[0]);
        return SwitchOutcome::failed;
    }
    // Closing our end without an answer makes a late holder give up its inhibition.
    auto answer = readLine(ready[0], answerTimeoutMs);
    ::close(ready[0]);
    if (answer == "on") return SwitchOutcome::switched;
    if (answer == "unavailable") return SwitchOutcome::unavailable;
    return SwitchOutcome::failed;
}

// `otherWay`: the desktop has a switch of its own, so off holds without an inhibition to end.
SwitchOutcome inhibitionOff(bool otherWay) {
    auto folder = holderFolder();
    if (!folder) return otherWay ? SwitchOutcome::switched : SwitchOutcome::unavailable;
    int lock = openLock(*folder);
    if (lock < 0) return SwitchOutcome::failed;
    bool holderLives = ::flock(lock, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(lock);
    if (!holderLives) {
        if (otherWay) return SwitchOutcome::switched;
        // Nothing of ours is inhibiting; off holds wherever inhibition could be had at all.
        GDBusConnection* bus = sessionBus();
        bool offered = bus && offersInhibition(bus);
        if (bus) g_object_unref(bus);
        return offered ? SwitchOutcome::switched : SwitchOutcome::unavailable;
    }
    auto address = socketAddress(*folder);
    if (!address) return SwitchOutcome::failed;
    int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) return SwitchOutcome::failed;
    SwitchOutcome outcome = SwitchOutcome::failed;
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 &&
        writeLine(connection, "off") && readLine(connection, answerTimeoutMs) == "off")
        outcome = SwitchOutcome::switched;
    ::close(connection);
    return outcome;
}

// The holder's listening socket, made once the inhibition is in place. The holder holds the lock,
// so a socket file left behind by an earlier holder can only be stale.
int listenOn(const fs::path& folder) {
    auto address = socketAddress(folder);
    if (!address) return -1;
    ::unlink(address->sun_path);
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return -1;
    mode_t previous = ::umask(077);
    bool bound = ::bind(listener, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::umask(previous);
    if (!bound || ::listen(listener, 4) != 0) {
        ::close(listener);
        return -1;
    }
    return listener;
}

bool peerIsUs(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// ---- The desktop's own switch ----

constexpr const char* bannersSchema = "org.gnome.desktop.notifications";
constexpr const char* bannersKey = "show-banners";
constexpr const char* notifydChannel = "xfce4-notifyd";
constexpr const char* notifydProperty = "/do-not-disturb";
constexpr const char* mateSchema = "org.mate.NotificationDaemon";
constexpr const char* mateKey = "do-not-disturb";

// What Do Not Disturb takes while it is on, for each setting the switch may borrow.
dbus::SettingValue onValueFor(const std::string& key) {
    return dbus::SettingValue::boolean(key != dbus::SettingLoans::gsettingsKey(bannersSchema, bannersKey));
}

// The user's settings as they were before the switch, until it is off again.
dbus::SettingLoans loans() { return dbus::SettingLoans(dbus::SettingLoans::savedSettingsFolder() / savedSettingsFileName); }

// The means to reach the settings, made on first use.
struct Desktop {
    GDBusConnection* bus = nullptr;
    bool triedBus = false;
    std::unique_ptr<dbus::XfconfClient> xfconf;
    dbus::GSettingsAccess gsettings;

    ~Desktop() {
        xfconf.reset();
        if (bus) g_object_unref(bus);
    }
    GDBusConnection* sessionBus() {
        if (!triedBus) bus = shortcuts::sessionBus();
        triedBus = true;
        return bus;
    }
    dbus::XfconfClient& xfconfClient() {
        if (!xfconf) xfconf = std::make_unique<dbus::XfconfClient>(sessionBus(), callTimeoutMs);
        return *xfconf;
    }

    // The desktop's own setting where it has one: GNOME's banners, xfce4-notifyd's and MATE's
    // notification daemon's Do Not Disturb.
    std::optional<std::string> ownSwitch() {
        if (isCurrentDesktop("GNOME") && gsettings.has(bannersSchema, bannersKey, "b"))
            return dbus::SettingLoans::gsettingsKey(bannersSchema, bannersKey);
        if (isCurrentDesktop("XFCE") && xfconfClient().isAvailable()) return dbus::SettingLoans::xfconfKey(notifydChannel, notifydProperty);
        if (isCurrentDesktop("MATE") && gsettings.has(mateSchema, mateKey, "b")) return dbus::SettingLoans::gsettingsKey(mateSchema, mateKey);
        return std::nullopt;
    }
};

// Gives back every setting an "on" borrowed, whichever desktop borrowed it: true unless one of
// them could not be put back (or what it held cannot be known: `problems` then says why).
bool giveBackAll(Desktop& desktop, bool* hadAny, std::vector<std::string>* problems) {
    dbus::SettingLoans memory = loans();
    dbus::SettingLoans::Contents held = memory.contents();
    bool allBack = true;
    *hadAny = !held.values.empty() || !held.unusable.empty();
    for (const auto& unusable : held.unusable) problems->push_back(unusable.sentence());
    for (const auto& [key, value] : held.values) {
        auto setting = dbus::SettingLoans::settingFor(key, key.starts_with("xfconf:") ? &desktop.xfconfClient() : nullptr,
                                                      &desktop.gsettings);
        if (!setting) continue;
        dbus::SettingValue on = onValueFor(key);
        std::string problem;
        auto given = memory.giveBack(key, *setting, [&](const std::optional<dbus::SettingValue>& now) { return now == on; }, &problem);
        if (!problem.empty()) problems->push_back(problem);
        allBack = allBack && given != dbus::SettingLoans::GiveBack::failed && given != dbus::SettingLoans::GiveBack::unusable;
    }
    return allBack && held.unusable.empty();
}

} // namespace

SwitchOutcome switchDoNotDisturb(bool on, const std::string& toolExecutable, std::vector<std::string>* problems) {
    Desktop desktop;
    std::vector<std::string> ignored;
    if (!problems) problems = &ignored;
    if (!on) {
        bool hadAny = false;
        if (!giveBackAll(desktop, &hadAny, problems)) return SwitchOutcome::failed;
        return inhibitionOff(hadAny || desktop.ownSwitch());
    }
    if (auto key = desktop.ownSwitch()) {
        auto setting = dbus::SettingLoans::settingFor(*key, &desktop.xfconfClient(), &desktop.gsettings);
        std::string problem;
        if (setting && loans().lend(*key, *setting, onValueFor(*key), &problem)) return SwitchOutcome::switched;
        if (!problem.empty()) problems->push_back(problem);
        return SwitchOutcome::failed;
    }
    return inhibitionOn(toolExecutable);
}

bool isDoNotDisturbAvailable() {
    Desktop desktop;
    if (desktop.ownSwitch()) return true;
    GDBusConnection* bus = desktop.sessionBus();
    return bus && offersInhibition(bus) && holderFolder();
}

int runInhibitionHolder() {
    struct stat info {};
    if (::fstat(lockFd, &info) != 0 || !S_ISREG(info.st_mode)) return 2;
    if (::fstat(readyFd, &info) != 0 || !S_ISFIFO(info.st_mode)) return 2;
    std::signal(SIGPIPE, SIG_IGN);
    if (::chdir("/") != 0) return 1;

    auto folder = holderFolder();
    GDBusConnection* bus = folder ? sessionBus() : nullptr;
    if (!bus) {
        writeLine(readyFd, "unavailable");
        return 1;
    }
    auto cookie = inhibit(bus);
    if (!cookie) {
        writeLine(readyFd, offersInhibition(bus) ? "failed" : "unavailable");
        return 1;
    }
    int listener = listenOn(*folder);
    // Whoever asked must hear that the inhibition holds; if nobody listens any more, it is undone.
    if (listener < 0 || !writeLine(readyFd, "on")) {
        uninhibit(bus, *cookie);
        return 1;
    }
    ::close(readyFd);
    std::string socketPath = socketAddress(*folder)->sun_path;

    while (true) {
        pollfd waiting{listener, POLLIN, 0};
        int ready = ::poll(&waiting, 1, 1000);
        if (ready < 0 && errno != EINTR) break;
        // The bus is gone, and the inhibition with it.
        if (g_dbus_connection_is_closed(bus)) break;
        if (ready <= 0) continue;
        int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        if (peerIsUs(connection) && readLine(connection, 2000) == "off") {
            bool released = uninhibit(bus, *cookie);
            // Free the way for the next "on" before answering, so that it never mistakes this
            // departing holder for a live one.
            ::unlink(socketPath.c_str());
            ::flock(lockFd, LOCK_UN);
            writeLine(connection, released ? "off" : "failed");
            ::close(connection);
            g_object_unref(bus);
            return released ? 0 : 1;
        }
        ::close(connection);
    }
    ::unlink(socketPath.c_str());
    g_object_unref(bus);
    return 0;
}

} // namespace orvane::platform::shortcuts
