#pragma once

#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace orvane::testing {

// An X server of a test's own, for a desktop that takes the whole server (a settings daemon
// changes the server's resources, a shell's panel takes an edge of its screen). Its name is empty
// when Xvfb did not start.
struct OwnXServer {
    pid_t pid = -1;
    std::string name;
    explicit OwnXServer(int width = 1024, int height = 768) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        pid = spawnProcess({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, environmentWith({}),
                           {.passedAsThree = fds[1]});
        close(fds[1]);
        std::string number = readAnnouncement(fds[0]);
        if (pid > 0 && isDisplayNumber(number)) name = ":" + number;
    }
    // Ends it, as a session's end takes its server away.
    void end() { stopProcess(pid, SIGKILL); }
    ~OwnXServer() { end(); }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;
};

} // namespace orvane::testing
