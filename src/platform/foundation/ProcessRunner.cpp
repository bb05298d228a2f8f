#include "platform/foundation/ProcessRunner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvane::platform {

void resetSignals(posix_spawnattr_t& attributes) {
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
}

namespace {

using Clock = std::chrono::steady_clock;

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

ProcessResult failure(std::string reason) {
    ProcessResult result;
    result.outcome = ProcessResult::Outcome::failedToStart;
    result.startError = std::move(reason);
    return result;
}

std::string errorText(int error) { return std::strerror(error); }

// A regular file we may execute, or why not.
std::optional<std::string> whyNotExecutable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errorText(errno);
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    if (::access(path.c_str(), X_OK) != 0) return errorText(errno);
    return std::nullopt;
}

std::string environmentValue(const std::vector<std::string>& environment, std::string_view name) {
    for (const auto& entry : environment) {
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
            return entry.substr(name.size() + 1);
    }
    return {};
}

// The PATH lookup is done here rather than by posix_spawnp so that a missing program is reported as
// such before anything is started, and so that the child's own PATH decides. Empty and relative
// entries are skipped: they would run whatever sits in the current folder.
std::optional<std::string> lookUpOnPath(const std::string& name, const std::vector<std::string>& environment,
                                        std::string& reason) {
    std::string path = environmentValue(environment, "PATH");
    if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
    std::optional<std::string> firstFailure;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/') continue;
        std::string candidate = folder + "/" + name;
        auto why = whyNotExecutable(candidate);
        if (!why) return candidate;
        // Remember a program that exists but cannot run: that is a better reason than "not found".
        if (!firstFailure && access(candidate.c_str(), F_OK) == 0) firstFailure = candidate + ": " + *why;
    }
    reason = firstFailure.value_or(name + ": not found on PATH");
    return std::nullopt;
}

// The parent's environment with the request's entries replacing or adding.
std::optional<std::vector<std::string>> mergedEnvironment(const std::vector<std::string>& extra, std::string& reason) {
    std::vector<std::string> merged;
    for (char** entry = environ; entry && *entry; ++entry) merged.emplace_back(*entry);
    for (const auto& entry : extra) {
        auto equals = entry.find('=');
        if (equals == 0 || equals == std::string::npos || entry.find('\0') != std::string::npos) {
            reason = "malformed environment entry \"" + entry.substr(0, entry.find('\0')) + "\"";
            return std::nullopt;
        }
        std::string_view name(entry.data(), equals + 1);
        std::erase_if(merged, [&](const std::string& existing) { return existing.starts_with(name); });
        merged.push_back(entry);
    }
    return merged;
}

// Keeps our pipe ends away from 0–2 (possible when the program runs with a standard stream closed),
// so the child's redirections can never overwrite one another.
bool moveAboveStandardStreams(Fd& fd) {
    if (fd.get() > 2) return true;
    int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
    if (moved < 0) return false;
    fd.reset(moved);
    return true;
}

bool makePipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return moveAboveStandardStreams(readEnd) && moveAboveStandardStreams(writeEnd);
}

int openPidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// One output stream of the child: read until end of file, keeping at most `limit` bytes.
struct Stream {
    Fd fd;
    std::string* sink = nullptr;
    std::size_t limit = 0;
    bool open = true;

    // Reads what is there now; closes the stream once the pipe has no writer left.
    void readAvailable() {
        char buffer[65536];
        while (open) {
            ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) return;
                open = false;
                return;
            }
            if (n == 0) {
                open = false;
                return;
            }
            keep(buffer, static_cast<std::size_t>(n));
        }
    }

    // After the child has ended: takes only what is already in the pipe. A grandchild that still
    // holds the pipe open must not keep us waiting.
    void readRemaining() {
        int available = 0;
        while (open && ::ioctl(fd.get(), FIONREAD, &available) == 0 && available > 0) {
            char buffer[65536];
            ssize_t n = ::read(fd.get(), buffer, std::min<std::size_t>(sizeof buffer, static_cast<std::size_t>(available)));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            keep(buffer, static_cast<std::size_t>(n));
        }
        open = false;
    }

    void keep(const char* data, std::size_t size) {
        if (sink->size() < limit) sink->append(data, std::min(size, limit - sink->size()));
    }
};

class Child {
public:
    Child(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}

    // Sends `signal` to the child and to the process group it leads, so that whatever it started
    // stops with it. The child is not reaped yet, so neither its pid nor its group id can have been
    // given to another process.
    void signal(int signal) {
        bool alive = false;
        if (pidfd_.get() >= 0) {
            // Succeeds only while the child is unreaped (a zombie included).
            alive = ::syscall(SYS_pidfd_send_signal, pidfd_.get(), signal, nullptr, 0) == 0;
        } else if (!reaped_) {
            alive = ::kill(pid_, signal) == 0;
        }
        if (alive) ::kill(-pid_, signal);
    }

    int pidfd() const { return pidfd_.get(); }

    // Without a pidfd the exit is found by asking; true once the child has been reaped.
    bool pollExit() {
        if (reaped_) return true;
        pid_t done = ::waitpid(pid_, &status_, WNOHANG);
        if (done == pid_ || (done < 0 && errno == ECHILD)) reaped_ = true;
        return reaped_;
    }

    // The wait status, or no value when someone else reaped the child.
    std::optional<int> reap() {
        while (!reaped_) {
            pid_t done = ::waitpid(pid_, &status_, 0);
            if (done == pid_) {
                reaped_ = true;
            } else if (done < 0 && errno != EINTR) {
                reaped_ = true;
                status_ = -1;
            }
        }
        if (status_ == -1) return std::nullopt;
        return status_;
    }

private:
    pid_t pid_;
    Fd pidfd_;
    bool reaped_ = false;
    int status_ = 0;
};

// Drains both pipes until the child ends, enforcing the time limits, and fills in how it ended.
void superviseChild(Child& child, Stream (&streams)[2], const ProcessRequest& request, ProcessResult& result) {
    auto start = Clock::now();
    std::optional<Clock::time_point> terminateAt;
    std::optional<Clock::time_point> killAt;
    if (request.timeout) {
        auto seconds = [](double value) {
            // Clamped so that a huge or odd deadline cannot overflow the clock.
            if (!(value > 0)) value = 0;
            value = std::min(value, 1e9);
            return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
        };
        terminateAt = start + seconds(*request.timeout);
        killAt = *terminateAt + seconds(request.killGrace);
    }
    bool timedOut = false;
    bool exited = false;

    while (!exited) {
        auto now = Clock::now();
        if (terminateAt && now >= *terminateAt) {
            child.signal(SIGTERM);
            timedOut = true;
            terminateAt.reset();
        }
        if (killAt && now >= *killAt) {
            child.signal(SIGKILL);
            killAt.reset();
        }

        pollfd fds[3];
        int count = 0;
        int streamIndex[2] = {-1, -1};
        for (int i = 0; i < 2; ++i) {
            if (!streams[i].open) continue;
            streamIndex[i] = count;
            fds[count++] = pollfd{streams[i].fd.get(), POLLIN, 0};
        }
        int pidfdIndex = -1;
        if (child.pidfd() >= 0) {
            pidfdIndex = count;
            fds[count++] = pollfd{child.pidfd(), POLLIN, 0};
        }

        int waitMs = -1;
        auto next = terminateAt ? terminateAt : killAt;
        if (next) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
            waitMs = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
        }
        if (child.pidfd() < 0) waitMs = waitMs < 0 ? 50 : std::min(waitMs, 50);

        int ready = ::poll(fds, static_cast<nfds_t>(count), waitMs);
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (streamIndex[i] >= 0 && fds[streamIndex[i]].revents) streams[i].readAvailable();
        }
        if (pidfdIndex >= 0 ? (ready > 0 && fds[pidfdIndex].revents) : child.pollExit()) exited = true;
    }
    for (auto& stream : streams) stream.readRemaining();

    auto status = child.reap();
    if (!status) {
        // Someone else reaped it (SIGCHLD ignored): it ended, but how is unknown.
        result.outcome = timedOut ? ProcessResult::Outcome::timedOut : ProcessResult::Outcome::exited;
        return;
    }
    if (WIFEXITED(*status)) {
        result.outcome = ProcessResult::Outcome::exited;
        result.exitCode = WEXITSTATUS(*status);
    } else if (WIFSIGNALED(*status)) {
        result.outcome = ProcessResult::Outcome::signaled;
        result.signal = WTERMSIG(*status);
    }
    // A child that ended after our SIGTERM, however it ended, ran out of time.
    if (timedOut) result.outcome = ProcessResult::Outcome::timedOut;
}

} // namespace

ProcessResult SystemProcessRunner::run(const ProcessRequest& request) {
    if (request.executable.empty()) return failure("no executable given");
    for (const auto& text : request.arguments) {
        if (text.find('\0') != std::string::npos) return failure("an argument contains a NUL byte");
    }
    if (request.executable.find('\0') != std::string::npos) return failure("the executable contains a NUL byte");

    std::string reason;
    auto environment = mergedEnvironment(request.environment, reason);
    if (!environment) return failure(reason);

    std::string executable = request.executable;
    if (executable.find('/') != std::string::npos) {
        if (auto why = whyNotExecutable(executable)) return failure(executable + ": " + *why);
    } else {
        auto found = lookUpOnPath(executable, *environment, reason);
        if (!found) return failure(reason);
        executable = *found;
    }

    Fd outRead, outWrite, errRead, errWrite;
    if (!makePipe(outRead, outWrite) || !makePipe(errRead, errWrite)) return failure("cannot create pipes: " + errorText(errno));

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.executable.c_str()));
    for (const auto& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : *environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), 2);
    // Descriptors other code opened without close-on-exec must not reach the child either.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The child starts with default signal handling and nothing blocked, whatever this thread has,
    // and leads its own process group so a time limit reaches its descendants too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    resetSignals(attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
    int spawnError = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawnError != 0) return failure(executable + ": " + errorText(spawnError));

    Child child(pid, openPidfd(pid));
    outWrite.reset();
    errWrite.reset();

    ProcessResult result;
    Stream streams[2];
    streams[0].fd = std::move(outRead);
    streams[0].sink = &result.standardOutput;
    streams[1].fd = std::move(errRead);
    streams[1].sink = &result.standardError;
    for (auto& stream : streams) {
        stream.limit = request.outputLimit;
        ::fcntl(stream.fd.get(), F_SETFL, ::fcntl(stream.fd.get(), F_GETFL) | O_NONBLOCK);
    }
    superviseChild(child, streams, request, result);
    return result;
}

ProcessResult FakeProcessRunner::run(const ProcessRequest& request) {
    requests.push_back(request);
    if (handler) return handler(request);
    ProcessResult result;
    result.outcome = ProcessResult::Outcome::exited;
    result.exitCode = 0;
    return result;
}

int spawnDetached(const std::vector<std::string>& arguments, const std::vector<std::pair<int, int>>& passed,
                  std::string* error) {
    if (arguments.empty() || arguments.front().empty()) {
        if (error) *error = "no executable to start";
        return -1;
    }
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int firstClosed = 3;
    for (auto [ours, theirs] : passed) {
        posix_spawn_file_actions_adddup2(&actions, ours, theirs);
        firstClosed = std::max(firstClosed, theirs + 1);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, firstClosed);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    resetSignals(attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    int failed = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        if (error) *error = arguments.front() + ": " + std::strerror(failed);
        return -1;
    }
    return pid;
}

} // namespace orvane::platform
