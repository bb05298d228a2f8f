#include "support/TestIsolation.h"

#include "platform/foundation/Paths.h"
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvane::testing {

void isolateFromTheDesktop(const std::filesystem::path& scratch) {
    namespace fs = std::filesystem;
    // Started by another test program, which isolated what it handed down and may have pointed it
    // at a home and buses of its own on purpose.
    if (const char* above = std::getenv(runMarkVariable); above && *above) return;
    const fs::path home = scratch / "home";
    const fs::path runtime = scratch / "runtime";
    std::error_code ignored;
    fs::create_directories(home, ignored);
    fs::create_directories(runtime, ignored);
    ::chmod(runtime.c_str(), 0700);
    // Addresses where nothing listens: a client fails at once instead of finding the desktop's own
    // bus, or starting one (GLib and libdbus launch a session bus where none is named).
    const std::vector<std::pair<const char*, std::string>> set = {
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (scratch / "no-session-bus").string()},
        {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (scratch / "no-system-bus").string()},
        // Named, the server is the only one tried, and none is started on demand.
        {"PULSE_SERVER", "unix:" + (scratch / "no-sound-server").string()},
        {"XDG_RUNTIME_DIR", runtime.string()},
        {"HOME", home.string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_DATA_HOME", (home / ".local" / "share").string()},
        {"XDG_CACHE_HOME", (home / ".cache").string()},
        {"XDG_STATE_HOME", (home / ".local" / "state").string()},
        // The desktop's settings (dconf) are read straight from the person's files otherwise.
        {"GSETTINGS_BACKEND", "memory"},
        {"GIO_USE_VFS", "local"},
        {"GIO_USE_VOLUME_MONITOR", "unix"},
    };
    for (const auto& [name, value] : set) ::setenv(name, value.c_str(), 1);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "AT_SPI_BUS_ADDRESS", "DBUS_STARTER_ADDRESS",
                             "DBUS_STARTER_BUS_TYPE", "SESSION_MANAGER", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH",
                             "PULSE_CLIENTCONFIG", "PULSE_COOKIE", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
                             "DESKTOP_SESSION", "GDK_SCALE", "GDK_DPI_SCALE", "QT_SCALE_FACTOR", "XCURSOR_THEME", "XCURSOR_SIZE",
                             "XCURSOR_PATH"})
        ::unsetenv(name);
}

void startReaper(const std::filesystem::path& logFolder) {
    std::error_code ignored;
    std::filesystem::create_directories(logFolder, ignored);
    ::setenv(logFolderVariable, logFolder.c_str(), 1);

    std::random_device random;
    char ownMark[40];
    std::snprintf(ownMark, sizeof ownMark, "%d.%08x%08x", static_cast<int>(::getpid()), random(), random());
    const char* above = std::getenv(runMarkVariable);
    const std::string marks = above && *above ? std::string(above) + ":" + ownMark : std::string(ownMark);

    const auto reaper = platform::paths::executablePath().parent_path() / "orvane-test-reaper";
    int fds[2];
    if (::access(reaper.c_str(), X_OK) != 0 || ::pipe2(fds, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "No reaper (%s): what the tests start may outlive this program if it ends early.\n",
                     reaper.c_str());
        ::setenv(runMarkVariable, marks.c_str(), 1);
        return;
    }
    // The reaper reads the pipe's other end until this process is gone: the write end stays open
    // here for good, and close-on-exec keeps it out of everything we start.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
        if (!std::string_view(*entry).starts_with(std::string(runMarkVariable) + "=")) variables.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = reaper.string();
    std::string mark = ownMark;
    char* argv[] = {program.data(), mark.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t launcher = -1;
    int rc = ::posix_spawn(&launcher, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc == 0) ::waitpid(launcher, nullptr, 0);  // it leaves a child in its place and ends at once
    ::setenv(runMarkVariable, marks.c_str(), 1);
}

} // namespace orvane::testing
