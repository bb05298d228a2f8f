#pragma once

// Another process of the user that floods a local socket: it opens connections as fast as the
// socket takes them and sends nothing on them, keeping two thousand open (then closing its oldest
// for each new one), until it is stopped. Header-only.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

namespace orvane::testing {

class SocketFlood {
public:
    static constexpr int held = 2000;

    SocketFlood() = default;
    SocketFlood(const SocketFlood&) = delete;
    SocketFlood& operator=(const SocketFlood&) = delete;
    ~SocketFlood() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (ready_ >= 0) ::close(ready_);
    }

    // Starts flooding `socket`; false when the process cannot be made.
    bool start(const std::filesystem::path& socket) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) flood(address, ready[1]);
        ::close(ready[1]);
        ready_ = ready[0];
        return pid_ > 0;
    }

    // Waits until a thousand of its connections are open, calling `turn` meanwhile where the
    // socket is this process's own to serve; false when they were not open within `limit`.
    bool waitUntilOpen(const std::function<void()>& turn = {}, std::chrono::seconds limit = std::chrono::seconds(60)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            pollfd p{ready_, POLLIN, 0};
            if (::poll(&p, 1, turn ? 0 : 100) > 0) {
                char byte;
                return ::read(ready_, &byte, 1) == 1;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (turn) turn();
        }
    }

private:
    // System calls only: the forked child of a process whose other threads may hold its locks.
    [[noreturn]] static void flood(const sockaddr_un& address, int ready) {
        static int open[held];
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
        rlimit plenty{4096, 4096};
        ::setrlimit(RLIMIT_NOFILE, &plenty);
        for (long made = 0;; ++made) {
            int slot = int(made % held);
            if (made >= held) ::close(open[slot]);
            for (;;) {
                open[slot] = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                if (::connect(open[slot], reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
                ::close(open[slot]);
                ::usleep(200);
            }
            if (made == 999) [[maybe_unused]] auto written = ::write(ready, "r", 1);
        }
    }

    pid_t pid_ = -1;
    int ready_ = -1;
};

} // namespace orvane::testing
