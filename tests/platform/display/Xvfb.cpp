#include "Xvfb.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orvane::testing {

namespace {

struct Server {
    pid_t pid = -1;
    std::string name;
    std::string problem;

    Server() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            problem = "no pipe";
            return;
        }
        // The write end must survive exec so Xvfb can announce its display on it.
        std::string fdText = std::to_string(fds[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24",
                                         "+extension", "RANDR", "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            problem = "Xvfb is not installed";
            close(fds[0]);
            pid = -1;
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // Bounded: a server that has not started in 20 s is not going to.
        while (poll(&p, 1, 20000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            problem = "Xvfb did not start";
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
            return;
        }
        name = ":" + number;
    }
    ~Server() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

Server& server() {
    static Server s;
    return s;
}

} // namespace

const std::string& Xvfb::displayName() { return server().name; }
std::string Xvfb::whyUnavailable() { return server().problem; }

} // namespace orvane::testing
