#pragma once

// Starting the built program and its helpers (an X server, a message bus, a sound server) from a
// test or a measurement, and reading what they write. Header-only, so measurements outside the
// test programs use it too.
//
// Every helper started here leads a process group of its own (what it starts in turn stays in it),
// writes to a log file rather than to our own output (CTest waits until nobody holds the pipes it
// reads), and carries the run's mark in its environment, by which the test program's reaper finds
// and ends whatever is still running once the test program is gone, however it ended.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace orvane::testing {

// Set by the test program's main() on itself, so that everything it starts inherits it: a list of
// marks separated by ':', one for each test program up the line (a test program may start another).
inline constexpr const char* runMarkVariable = "ORVANE_TEST_RUN";
// The folder helpers' logs go to; main() points it into the build tree.
inline constexpr const char* logFolderVariable = "ORVANE_TEST_LOG_DIR";

// Our environment with `environment`'s variables set over it, as "NAME=value" entries.
inline std::vector<std::string> environmentWith(const std::map<std::string, std::string>& environment) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        if (!environment.contains(variable.substr(0, variable.find('=')))) variables.push_back(std::move(variable));
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    return variables;
}

// What this test program, started by another, starts from now on belongs to the one that started
// it: it carries that one's marks and not this one's, so it outlives this program (as a copy of
// the program relaunched after a hang does) and the reaper of the test above ends it.
inline void handWhatStartsToTheTestAbove() {
    const char* marks = std::getenv(runMarkVariable);
    if (!marks) return;
    std::string above = marks;
    auto last = above.rfind(':');
    above = last == std::string::npos ? "" : above.substr(0, last);
    ::setenv(runMarkVariable, above.c_str(), 1);
}

// A new, empty log file for a helper named `name`, in the run's log folder.
inline std::filesystem::path newLogFile(const std::string& name) {
    static std::atomic<int> made{0};
    const char* set = std::getenv(logFolderVariable);
    std::filesystem::path folder = set && *set ? std::filesystem::path(set) : std::filesystem::temp_directory_path();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    auto file = folder / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++made) + ".log");
    std::ofstream{file};
    return file;
}

struct SpawnOptions {
    // Appended to; empty: a new log file named after the program.
    std::filesystem::path output{};
    // Standard error's own file; empty: with the output.
    std::filesystem::path errors = {};
    // A descriptor of ours the helper gets as its descriptor 3 (to announce a display or address).
    int passedAsThree = -1;
};

// Starts `argv` with exactly `variables` ("NAME=value") as its environment (and the run's mark),
// in a process group of its own. The process id, or -1 when it cannot start.
inline pid_t spawnProcess(std::vector<std::string> argv, std::vector<std::string> variables, SpawnOptions options = {}) {
    if (argv.empty()) return -1;
    const std::string markPrefix = std::string(runMarkVariable) + "=";
    bool marked = false;
    for (const auto& v : variables) marked = marked || v.rfind(markPrefix, 0) == 0;
    if (const char* mark = std::getenv(runMarkVariable); mark && !marked) variables.push_back(markPrefix + mark);
    if (options.output.empty()) options.output = newLogFile(std::filesystem::path(argv[0]).filename().string());

    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.passedAsThree >= 0) posix_spawn_file_actions_adddup2(&actions, options.passedAsThree, 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (options.errors.empty()) posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else posix_spawn_file_actions_addopen(&actions, 2, options.errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Nothing else of ours reaches it: a pipe CTest reads must not outlive us in a helper.
    posix_spawn_file_actions_addclosefrom_np(&actions, options.passedAsThree >= 0 ? 4 : 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Starts `argv` with exactly `variables` ("NAME=value") as its environment, its standard output
// appended to `output` and its standard error to `errors` (empty: to `output` as well). The
// process id, or -1 when it cannot start.
inline pid_t spawnWithExactly(std::vector<std::string> argv, std::vector<std::string> variables,
                              const std::filesystem::path& output, const std::filesystem::path& errors = {}) {
    return spawnProcess(std::move(argv), std::move(variables), {.output = output, .errors = errors, .passedAsThree = -1});
}

// Starts `argv` with `environment` on top of ours, its standard output and error appended to
// `output`. The process id, or -1 when it cannot start.
inline pid_t spawnWith(std::vector<std::string> argv, const std::map<std::string, std::string>& environment,
                       const std::filesystem::path& output) {
    return spawnWithExactly(std::move(argv), environmentWith(environment), output);
}

// Ends a helper started above and what it started (its process group) and collects it: asked
// first, then, if it has not gone within `grace`, made to.
inline void stopProcess(pid_t& pid, int signal = SIGTERM, std::chrono::milliseconds grace = std::chrono::seconds(10)) {
    if (pid <= 0) return;
    ::kill(-pid, signal);
    ::kill(pid, signal);
    auto deadline = std::chrono::steady_clock::now() + grace;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::poll(nullptr, 0, 10);
    }
    // The group may outlive its leader: what the helper started goes with it.
    ::kill(-pid, SIGKILL);
    pid = -1;
}

// Stops the process `pid` holds (whatever it holds by then) when the scope ends, however the test
// ends.
struct StopWhenDone {
    pid_t& pid;
    int signal = SIGTERM;
    ~StopWhenDone() { stopProcess(pid, signal); }
};

inline std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first complete line of `file` for which `wanted` holds, once a helper has written it;
// empty when none comes within `limit`. Helpers announce a display number or a bus address so.
template <class Wanted>
std::string awaitLine(const std::filesystem::path& file, Wanted wanted, std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::istringstream lines(contentsOf(file));
        for (std::string line; std::getline(lines, line) && lines.good();)
            if (wanted(line)) return line;
        poll(nullptr, 0, 20);
    }
    return {};
}

// The first line a helper writes on `fd` (the read end of a pipe whose write end it got), without
// its newline; empty when none comes within `limit`. Closes `fd`.
inline std::string readAnnouncement(int fd, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char c;
        if (::read(fd, &c, 1) != 1 || c == '\n') break;
        line += c;
    }
    ::close(fd);
    return line;
}

inline bool isDisplayNumber(const std::string& line) {
    return !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
}

// A configuration of a private message bus that offers only the services whose files lie in
// `serviceFolders`: none of the machine's own (a desktop's notification server or portal would
// otherwise be started on demand and answer in a stand-in's place). Written into `folder`.
inline std::filesystem::path writePrivateBusConfiguration(const std::filesystem::path& folder,
                                                          const std::vector<std::filesystem::path>& serviceFolders = {}) {
    std::filesystem::create_directories(folder);
    std::string services;
    for (const auto& f : serviceFolders) services += "  <servicedir>" + f.string() + "</servicedir>\n";
    auto file = folder / "bus.conf";
    std::ofstream(file) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <keep_umask/>\n"
                           "  <listen>unix:tmpdir=/tmp</listen>\n"
                           "  <auth>EXTERNAL</auth>\n"
                        << services
                        << "  <policy context=\"default\">\n"
                           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                           "    <allow eavesdrop=\"true\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n";
    return file;
}

} // namespace orvane::testing
