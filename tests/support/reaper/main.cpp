// orvane-test-reaper MARK: started by a test program when it starts, it waits until the test
// program is gone, however it ended (its standard input, the read end of a pipe only the test
// program holds, then ends), and ends every process still carrying MARK in its environment: the
// buses, servers and programs the tests started, and whatever those started in turn.
//
// It first leaves the test program's process tree, so that a CTest that ends a test program over
// its time limit does not end the reaper with it, and it holds none of CTest's pipes.

#include "support/RunMark.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// Sends `signal` to every process that carries the mark; how many there were.
size_t sweep(const std::string& mark, int signal) {
    const auto found = orvane::testing::processesCarrying(mark);
    for (pid_t pid : found) ::kill(pid, signal);
    return found.size();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !*argv[1]) return 2;
    const std::string mark = argv[1];
    // The test program waits only for this first process.
    if (pid_t child = ::fork(); child != 0) ::_exit(child > 0 ? 0 : 1);
    ::setsid();
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);

    for (;;) {
        char c;
        const ssize_t n = ::read(0, &c, 1);
        if (n > 0 || (n < 0 && errno == EINTR)) continue;
        break;
    }
    // Asked first, so that servers take their sockets and lock files away; then made to.
    if (sweep(mark, SIGTERM) == 0) return 0;
    for (int i = 0; i < 100 && sweep(mark, 0) > 0; ++i) ::poll(nullptr, 0, 50);
    for (int i = 0; i < 20 && sweep(mark, SIGKILL) > 0; ++i) ::poll(nullptr, 0, 50);
    return 0;
}
