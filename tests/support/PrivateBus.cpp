#include "support/PrivateBus.h"

#include "support/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orvane::testing {

PrivateBus::PrivateBus() : PrivateBus(std::map<std::string, std::string>{}) {}

PrivateBus::PrivateBus(const std::map<std::string, std::string>& environment) {
    std::vector<std::string> variables = environmentWith(environment);
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> args = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3",
                                     "--address=unix:tmpdir=/tmp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    bool spawned = posix_spawnp(&pid_, "dbus-daemon", &actions, &attributes, argv.data(), envp.data()) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (!spawned) {
        pid_ = -1;
        close(fds[0]);
        return;
    }
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {  // bounded: the daemon announces itself at once or never
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        address_ += c;
    }
    close(fds[0]);
}

PrivateBus::~PrivateBus() {
    if (pid_ > 0) {
        // The group is the daemon's own (its id is the daemon's): the services it started go too.
        kill(-pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

} // namespace orvane::testing
