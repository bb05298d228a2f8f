#include "platform/system/SingleInstanceLock.h"

#include "platform/system/RequestLine.h"

#include "platform/foundation/Paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace orvane::platform::system {

namespace {

constexpr double retryInterval = 0.1;

// The lock and the socket must lie where no other user can put or replace anything: in a folder
// of this user's own that nobody else may write to. (Without a session's runtime folder that is a
// folder in the shared temporary folder, which another user may have made first.) Empty when the
// folder is fine, else what is wrong with it. Not followed if a link: a link in the temporary
// folder is its maker's to point elsewhere at any moment.
std::string folderProblem(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return folder.string() + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return folder.string() + ": not a folder";
    if (info.st_uid != ::getuid()) return folder.string() + ": belongs to another user";
    if (info.st_mode & (S_IWGRP | S_IWOTH)) return folder.string() + ": other users may write to it";
    return {};
}

// How many pauses of `retryInterval` make up `patience` seconds: counted in whole pauses, so that
// 5 s is 50 of them and not 51 by rounding.
int pausesWithin(double patience) {
    return patience > 0 && std::isfinite(patience) ? static_cast<int>(std::ceil(patience / retryInterval - 1e-9)) : 0;
}

void pause(const std::function<void(double)>& sleep) {
    if (sleep) sleep(retryInterval);
    else std::this_thread::sleep_for(std::chrono::duration<double>(retryInterval));
}

} // namespace

SingleInstanceLock::Attempt SingleInstanceLock::acquire(const std::string& name) {
    return acquire(name, paths::runtimeDirectory());
}

SingleInstanceLock::Attempt SingleInstanceLock::acquire(const std::string& name, const std::filesystem::path& folder) {
    Attempt attempt;
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        attempt.error = "not a plain file name: " + name;
        return attempt;
    }
    if (auto problem = folderProblem(folder); !problem.empty()) {
        attempt.error = problem;
        return attempt;
    }
    auto path = folder / (name + ".lock");
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        attempt.error = path.string() + ": " + std::strerror(errno);
        return attempt;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) {
            attempt.result = Result::heldByAnother;
        } else {
            attempt.error = path.string() + ": " + std::strerror(err);
        }
        return attempt;
    }
    // The process id inside is for people looking at the file; the lock itself is what counts.
    std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) {
        [[maybe_unused]] auto written = pwrite(fd, pid.data(), pid.size(), 0);
    }
    attempt.result = Result::acquired;
    attempt.lock.reset(new SingleInstanceLock(fd, path));
    return attempt;
}

SingleInstanceLock::Attempt SingleInstanceLock::acquire(const std::string& name, const std::filesystem::path& folder,
                                                        double patience, const std::function<void(double)>& sleep) {
    int pauses = pausesWithin(patience);
    for (int paused = 0;; ++paused) {
        Attempt attempt = acquire(name, folder);
        if (attempt.result != Result::heldByAnother || paused >= pauses) return attempt;
        pause(sleep);
    }
}

namespace {

constexpr const char* takenReply = "ok\n";
// A later start sends its line as soon as it is connected: one that has sent none within this
// many seconds never will, and is closed.
constexpr double callerPatience = 3;
// The callers kept at once. A start of the program sends its line at once, so more than a few
// never wait together; beyond this the oldest is closed to make room for the newest.
constexpr std::size_t mostCallers = 16;
// Connections taken per turn of the loop: at most half the callers, so one taken on this turn is
// still there to be read on the next however many more are waiting.
constexpr int acceptsPerTurn = int(mostCallers / 2);
// How long the socket stays unheard when the process has no descriptor left for another caller.
constexpr double pauseWithoutDescriptors = 1;

std::filesystem::path socketPath(const std::filesystem::path& folder, const std::string& name) { return folder / (name + ".socket"); }

// The socket's address; none for a path too long for one.
std::optional<sockaddr_un> addressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

} // namespace

// One connection of a later start, read until its line ends.
struct SingleInstanceLock::Caller {
    int fd = -1;
    std::string received;
    FdWatch watch;
    Timer patience;
    ~Caller() {
        watch.cancel();
        patience.cancel();
        if (fd >= 0) ::close(fd);
    }
};

SingleInstanceLock::SingleInstanceLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}

bool SingleInstanceLock::listen(RunLoop& loop, std::function<void(const std::string&)> onRequest,
                                const std::vector<std::filesystem::path>& elsewhere) {
    if (listener_ >= 0) return true;
    std::vector<std::filesystem::path> places{path_.parent_path()};
    places.insert(places.end(), elsewhere.begin(), elsewhere.end());
    for (const auto& folder : places) {
        // Beside the lock the folder has been looked at already; any other is looked at here.
        if (folder != path_.parent_path() && !folderProblem(folder).empty()) continue;
        auto path = socketPath(folder, lockName());
        auto address = addressOf(path);
        if (!address) continue;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return false;
        // Only the holder of the lock listens, so a socket left there belongs to a copy that has gone.
        ::unlink(path.c_str());
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 || ::listen(fd, 8) != 0) {
            // A file system that holds no sockets: the next place.
            ::close(fd);
            continue;
        }
        ::chmod(path.c_str(), 0600);
        listener_ = fd;
        socket_ = path;
        loop_ = &loop;
        onRequest_ = std::move(onRequest);
        hear();
        return true;
    }
    return false;
}

std::string SingleInstanceLock::lockName() const { return path_.stem().string(); }

void SingleInstanceLock::hear() {
    listenerWatch_ = loop_->watch(listener_, POLLIN, [this](short) { accept(); });
}

void SingleInstanceLock::accept() {
    for (int taken = 0; taken < acceptsPerTurn; ++taken) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The connection stays queued and the socket stays ready: heard again at once, it
                // would fail again at once, for as long as the descriptors are used up.
                listenerWatch_.cancel();
                resume_ = loop_->oneShot(pauseWithoutDescriptors, [this] { hear(); });
                return;
            }
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        // Only this user's own programs are heard, whoever else has come to reach the socket.
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        if (callers_.size() >= mostCallers) callers_.erase(callers_.begin());
        auto caller = std::make_unique<Caller>();
        caller->fd = fd;
        Caller* raw = caller.get();
        caller->watch = loop_->watch(fd, POLLIN, [this, raw](short) { read(*raw); });
        caller->patience = loop_->oneShot(callerPatience, [this, raw] { drop(*raw); });
        callers_.push_back(std::move(caller));
    }
}

void SingleInstanceLock::drop(Caller& caller) {
    std::erase_if(callers_, [&](const std::unique_ptr<Caller>& c) { return c.get() == &caller; });
}

void SingleInstanceLock::read(Caller& caller) {
    char buffer[RequestLine::longestRequest];
    ssize_t count = 0;
    // No further than one line could reach: a caller that streams without end is dropped, not kept.
    while (caller.received.size() <= RequestLine::longestRequest && (count = ::read(caller.fd, buffer, sizeof buffer)) > 0)
        caller.received.append(buffer, std::size_t(count));
    bool closed = count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR);
    const RequestLine line = RequestLine::in(caller.received);
    if (line.state == RequestLine::State::ended)
        [[maybe_unused]] auto written = ::send(caller.fd, takenReply, std::strlen(takenReply), MSG_NOSIGNAL);
    if (line.state != RequestLine::State::waiting || closed) drop(caller);
    if (line.state == RequestLine::State::ended && onRequest_) onRequest_(line.request);
}

namespace {

// Sends `line` over `fd`, connected to the socket of the copy that holds the lock, and waits up to
// `patience` seconds for its answer; true once it has answered that it took the request.
enum class Delivery { taken, refused, unheard };

Delivery deliver(int fd, const std::string& line, std::chrono::steady_clock::time_point deadline) {
    // Whoever listens there must be this user's own copy: a request handed to another user's
    // program would be taken as done while nothing opens.
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) return Delivery::refused;
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size()))
        return errno == EPIPE || errno == ECONNRESET ? Delivery::unheard : Delivery::refused;
    std::string reply;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return Delivery::refused;
        char buffer[16];
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        // Reset: the copy closed the connection with the line still unread in it (it keeps only a
        // few callers at once, the oldest unread going first). A line it read and did not answer
        // ends in a plain close, and is not sent twice.
        if (count < 0 && errno == ECONNRESET && reply.empty()) return Delivery::unheard;
        if (count <= 0) return Delivery::refused;
        reply.append(buffer, std::size_t(count));
        if (reply.find('\n') != std::string::npos) return reply == takenReply ? Delivery::taken : Delivery::refused;
    }
}

} // namespace

bool SingleInstanceLock::handOver(const std::string& name, const std::filesystem::path& folder, const std::string& request,
                                  double patience, double listenerPatience, const std::function<void(double)>& sleep) {
    return handOver(name, std::vector<std::filesystem::path>{folder}, request, patience, listenerPatience, sleep);
}

bool SingleInstanceLock::handOver(const std::string& name, const std::vector<std::filesystem::path>& folders,
                                  const std::string& request, double patience, double listenerPatience,
                                  const std::function<void(double)>& sleep) {
    if (request.find('\n') != std::string::npos || request.size() >= RequestLine::longestRequest) return false;
    std::vector<sockaddr_un> addresses;
    for (const auto& folder : folders) {
        if (!folderProblem(folder).empty()) continue;
        if (auto address = addressOf(socketPath(folder, name))) addresses.push_back(*address);
    }
    if (addresses.empty()) return false;
    int pauses = pausesWithin(listenerPatience);
    double seconds = std::clamp(patience, 0.0, 86400.0);
    // The answer is awaited from the first connection that a copy takes.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    for (int paused = 0;; ++paused) {
        bool nobodyListens = true;
        for (const auto& address : addresses) {
            for (;;) {
                int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd < 0) return false;
                // A copy that has stopped taking connections leaves them queued until the queue is
                // full, and a connection to a full queue waits: no longer than the answer would be
                // waited for.
                timeval limit{};
                limit.tv_sec = time_t(seconds);
                limit.tv_usec = suseconds_t((seconds - double(limit.tv_sec)) * 1e6);
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
                if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                    if (!deadline)
                        deadline = std::chrono::steady_clock::now() +
                                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
                    Delivery delivery = deliver(fd, request + "\n", *deadline);
                    ::close(fd);
                    // Unheard, it is sent again while the answer is still awaited: a copy that many
                    // connections reach at once lets the oldest unread go, and a busy machine can
                    // keep this start from writing its line until then.
                    if (delivery == Delivery::unheard && std::chrono::steady_clock::now() < *deadline) continue;
                    return delivery == Delivery::taken;
                }
                int error = errno;
                ::close(fd);
                // No socket yet, or one that nobody listens on: the copy may still be starting, or
                // listen in the next place.
                if (error != ENOENT && error != ECONNREFUSED) nobodyListens = false;
                break;
            }
        }
        if (!nobodyListens || paused >= pauses) return false;
        pause(sleep);
    }
}

SingleInstanceLock::~SingleInstanceLock() {
    listenerWatch_.cancel();
    resume_.cancel();
    callers_.clear();
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(socket_.c_str());
    }
    if (fd_ >= 0) close(fd_);
}

} // namespace orvane::platform::system
