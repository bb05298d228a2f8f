#include "platform/system/SingleInstanceLock.h"

#include "platform/system/RequestLine.h"

#include "platform/foundation/Paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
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
#include <utility>
#include <unistd.h>

namespace orvane::platform::system {

namespace {

namespace fs = std::filesystem;

constexpr double retryInterval = 0.1;
// The most of a lock file read for what its holder says of itself.
constexpr std::size_t longestHolder = 4096;

// The lock and the socket must lie where no other user can put or replace anything: in a folder
// of this user's own that nobody else may write to. (Without a session's runtime folder that is a
// folder in the shared temporary folder, which another user may have made first.) Empty when the
// folder `info` describes is fine, else what is wrong with it.
std::string problemOf(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) return "a link, not a folder";
    if (!S_ISDIR(info.st_mode)) return "not a folder";
    if (info.st_uid != ::getuid()) return "belongs to another user";
    if (info.st_mode & (S_IWGRP | S_IWOTH)) return "other users may write to it";
    return {};
}

// The same for `folder`, as "<folder>: <what is wrong>". Not followed if a link: a link in the
// temporary folder is its maker's to point elsewhere at any moment. A missing folder is made (for
// this user alone) when `make` says so, and what kept it from being made is what is said.
std::string folderProblem(const fs::path& folder, bool make = false) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        int error = errno;
        if (error == ENOENT && make) {
            if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return folderProblem(folder);
            return folder.string() + ": cannot be made (" + std::strerror(errno) + ")";
        }
        return folder.string() + ": " + std::strerror(error);
    }
    std::string problem = problemOf(info);
    return problem.empty() ? problem : folder.string() + ": " + problem;
}

// Where a place's lock and socket lie: its folder, or, where the folder is a link that this user
// alone can have made (it lies in a folder of this user's own that nobody else may write to, as
// the folder beside the store does), the folder it leads to. Copies that reach the store by other
// paths, homes or runtime folders meet there all the same. A link in a folder others may write
// to is not followed. `problem` says what keeps the place from being used.
struct PlaceFolder {
    fs::path folder;
    std::string problem;
};
PlaceFolder placeFolder(const fs::path& folder, bool make = false) {
    struct stat link {}, parent {};
    if (::lstat(folder.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return {folder, folderProblem(folder, make)};
    const fs::path within = folder.parent_path().empty() ? fs::path(".") : folder.parent_path();
    if (::stat(within.c_str(), &parent) != 0 || !problemOf(parent).empty()) return {folder, folderProblem(folder)};
    std::error_code error;
    const fs::path target = fs::canonical(folder, error);
    if (error) return {folder, folder.string() + ": a link to " + fs::read_symlink(folder, error).string() + ", which cannot be reached"};
    std::string problem = folderProblem(target);
    return {target, problem.empty() ? problem : folder.string() + " leads to " + problem};
}

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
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

// What a holder writes in its lock file: read by people looking at the file, and by a later start
// that tells the person which copy runs. A path that would break the lines is left out.
std::string holderText() {
    std::string text = std::to_string(::getpid()) + "\n";
    auto line = [&](const char* key, const fs::path& value) {
        if (!value.empty() && value.native().find('\n') == std::string::npos) text += std::string(key) + "=" + value.native() + "\n";
    };
    line("executable", paths::executablePath());
    line("home", paths::homeDirectory());
    return text;
}

// One place's lock: its descriptor when held, else who holds it or why it cannot be had.
struct PlaceAttempt {
    SingleInstanceLock::Result result = SingleInstanceLock::Result::failed;
    int fd = -1;
    std::string problem;
    std::optional<SingleInstanceLock::Holder> holder;
};

PlaceAttempt lockIn(const SingleInstanceLock::Place& place, fs::path& lockedFolder) {
    PlaceAttempt attempt;
    if (!isPlainFileName(place.name)) {
        attempt.problem = "not a plain file name: " + place.name;
        return attempt;
    }
    const PlaceFolder where = placeFolder(place.folder, true);
    if (!where.problem.empty()) {
        attempt.problem = where.problem;
        return attempt;
    }
    lockedFolder = where.folder;
    auto path = where.folder / (place.name + ".lock");
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool written = fd >= 0;
    // A lock file that may not be written now (a folder closed to writes, a read-only file
    // system) is held all the same: a lock needs the file open, not writable.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        int error = errno;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) errno = error;
    }
    if (fd < 0) {
        attempt.problem = path.string() + ": " + (errno == ELOOP ? std::string("a link, not a file") : std::strerror(errno));
        return attempt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        if (error == EWOULDBLOCK) {
            attempt.result = SingleInstanceLock::Result::heldByAnother;
            char text[longestHolder];
            ssize_t count = ::pread(fd, text, sizeof text, 0);
            if (count > 0) attempt.holder = SingleInstanceLock::readHolder(std::string_view(text, std::size_t(count)));
        } else {
            attempt.problem = path.string() + ": " + std::strerror(error);
        }
        ::close(fd);
        return attempt;
    }
    std::string text = holderText();
    if (written && ::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] auto count = ::pwrite(fd, text.data(), text.size(), 0);
    }
    attempt.result = SingleInstanceLock::Result::acquired;
    attempt.fd = fd;
    return attempt;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

} // namespace

SingleInstanceLock::Attempt SingleInstanceLock::acquire(const std::string& name, const std::filesystem::path& folder) {
    return acquire({Place{folder, name}});
}

SingleInstanceLock::Attempt SingleInstanceLock::acquire(const std::string& name, const std::filesystem::path& folder,
                                                        double patience, const std::function<void(double)>& sleep) {
    return acquire({Place{folder, name}}, patience, sleep);
}

SingleInstanceLock::Attempt SingleInstanceLock::acquire(const std::vector<Place>& places, double patience,
                                                        const std::function<void(double)>& sleep) {
    int pauses = pausesWithin(patience);
    for (int paused = 0;; ++paused) {
        Attempt attempt;
        std::vector<Held> held;
        std::vector<std::string> problems;
        bool unheld = false;
        for (std::size_t i = 0; i < places.size(); ++i) {
            fs::path folder = places[i].folder;
            PlaceAttempt tried = lockIn(places[i], folder);
            if (tried.result == Result::acquired) {
                held.push_back({tried.fd, {folder, places[i].name}});
            } else if (tried.result == Result::failed) {
                problems.push_back(tried.problem);
                // The first place is where every copy of the store meets: held only in the
                // others, this copy would not keep one started with another home or runtime
                // folder from opening the store beside it.
                if (i == 0) {
                    unheld = true;
                    break;
                }
            } else {
                attempt.result = Result::heldByAnother;
                attempt.holder = tried.holder;
                break;
            }
        }
        // Held by another copy, or not where every copy meets: whatever this one holds goes back.
        if (attempt.result == Result::heldByAnother || unheld) {
            for (const auto& h : held) ::close(h.fd);
            held.clear();
        }
        if (attempt.result == Result::heldByAnother) {
            if (paused >= pauses) return attempt;
            pause(sleep);
            continue;
        }
        if (places.empty()) problems.push_back("no place for the lock");
        attempt.error = joined(problems);
        if (!held.empty()) {
            attempt.result = Result::acquired;
            attempt.lock.reset(new SingleInstanceLock(std::move(held)));
        }
        return attempt;
    }
}

std::optional<SingleInstanceLock::Holder> SingleInstanceLock::readHolder(std::string_view text) {
    Holder holder;
    bool said = false;
    for (bool first = true; !text.empty(); first = false) {
        auto end = text.find('\n');
        // A line not ended may have been cut while it was written: only whole lines are read.
        if (end == std::string_view::npos) break;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            long pid = 0;
            auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), pid);
            if (error == std::errc() && rest == line.data() + line.size() && pid > 0) {
                holder.pid = pid;
                said = true;
            }
            continue;
        }
        auto equals = line.find('=');
        if (equals == std::string_view::npos || equals + 1 == line.size()) continue;
        std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "executable") holder.executable = std::string(value);
        else if (key == "home") holder.home = std::string(value);
        else continue;
        said = true;
    }
    return said ? std::optional<Holder>(holder) : std::nullopt;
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

fs::path socketPath(const SingleInstanceLock::Place& place) { return place.folder / (place.name + ".socket"); }

// How the socket `file` in `folder` is reached: by its path where that fits a socket's address,
// else through the folder held open here and named by its descriptor, which fits whatever the
// path. A folder opened so is looked at once open, as one of ours that others cannot write to.
struct SocketReach {
    sockaddr_un address{};
    int folder = -1;

    SocketReach() = default;
    SocketReach(SocketReach&& other) noexcept : address(other.address), folder(std::exchange(other.folder, -1)) {}
    SocketReach& operator=(SocketReach&&) = delete;
    ~SocketReach() {
        if (folder >= 0) ::close(folder);
    }
    const sockaddr* data() const { return reinterpret_cast<const sockaddr*>(&address); }

    static std::optional<SocketReach> of(const fs::path& folder, const std::string& file) {
        SocketReach reach;
        reach.address.sun_family = AF_UNIX;
        std::string text = (folder / file).native();
        if (text.size() >= sizeof reach.address.sun_path) {
            reach.folder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat info {};
            if (reach.folder < 0 || ::fstat(reach.folder, &info) != 0 || !problemOf(info).empty()) return std::nullopt;
            text = "/proc/self/fd/" + std::to_string(reach.folder) + "/" + file;
            if (text.size() >= sizeof reach.address.sun_path) return std::nullopt;
        }
        std::memcpy(reach.address.sun_path, text.c_str(), text.size() + 1);
        return reach;
    }
};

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

SingleInstanceLock::SingleInstanceLock(std::vector<Held> held) : held_(std::move(held)) {
    path_ = held_.front().place.folder / (held_.front().place.name + ".lock");
}

bool SingleInstanceLock::listen(RunLoop& loop, std::function<void(const std::string&)> onRequest) {
    if (listener_ >= 0) return true;
    // The folders were looked at when the lock was taken in them.
    for (const auto& held : held_) {
        auto path = socketPath(held.place);
        auto reach = SocketReach::of(held.place.folder, path.filename().string());
        if (!reach) continue;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return false;
        // Only the holder of the lock listens, so a socket left there belongs to a copy that has gone.
        ::unlink(path.c_str());
        if (::bind(fd, reach->data(), sizeof reach->address) != 0 || ::listen(fd, 8) != 0) {
            // A folder that holds no sockets, or that this user may not write in: the next place.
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

void SingleInstanceLock::hearWaiting() {
    if (listener_ < 0) return;
    accept();
    // Reading drops the callers whose line ended, and what the request runs may drop others.
    std::vector<Caller*> waiting;
    for (const auto& caller : callers_) waiting.push_back(caller.get());
    for (Caller* caller : waiting)
        if (std::any_of(callers_.begin(), callers_.end(), [&](const auto& c) { return c.get() == caller; })) read(*caller);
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

// Sends `line` over `fd`, connected to the socket of the copy that holds the lock, and waits until
// `deadline` for its answer.
enum class Delivery {
    taken,       // the copy answered that it took the request
    unanswered,  // the line is with the copy, which did not answer in time: it is the copy's now
    refused,     // nothing of it will be carried out
    unheard,     // the copy let the connection go with the line unread: it may be sent again
};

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
        // A copy busy with other work reads the line when it gets to it, and carries it out then,
        // however long after this start stopped waiting: sent again, or taken as not sent (and the
        // program launched beside that copy), it would be carried out twice.
        if (left <= 0) return Delivery::unanswered;
        int ready = ::poll(&p, 1, int(left));
        if (ready == 0) return Delivery::unanswered;
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Delivery::refused;
        char buffer[16];
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        // Reset: the copy closed the connection with the line still unread in it (it keeps only a
        // few callers at once, the oldest unread going first). A line it read and did not answer
        // ends in a plain close: it is the copy's, and is not sent twice.
        if (count < 0 && errno == ECONNRESET && reply.empty()) return Delivery::unheard;
        if (count == 0 && reply.empty()) return Delivery::unanswered;
        if (count <= 0) return Delivery::refused;
        reply.append(buffer, std::size_t(count));
        if (reply.find('\n') != std::string::npos) return reply == takenReply ? Delivery::taken : Delivery::refused;
    }
}

} // namespace

bool SingleInstanceLock::handOver(const std::string& name, const std::filesystem::path& folder, const std::string& request,
                                  double patience, double listenerPatience, const std::function<void(double)>& sleep) {
    return handOver({Place{folder, name}}, request, patience, listenerPatience, sleep);
}

bool SingleInstanceLock::handOver(const std::vector<Place>& places, const std::string& request, double patience,
                                  double listenerPatience, const std::function<void(double)>& sleep) {
    if (request.find('\n') != std::string::npos || request.size() >= RequestLine::longestRequest) return false;
    std::vector<SocketReach> reaches;
    for (const auto& place : places) {
        if (!isPlainFileName(place.name)) continue;
        const PlaceFolder where = placeFolder(place.folder);
        if (!where.problem.empty()) continue;
        if (auto reach = SocketReach::of(where.folder, socketPath(place).filename().string())) reaches.push_back(std::move(*reach));
    }
    if (reaches.empty()) return false;
    int pauses = pausesWithin(listenerPatience);
    double seconds = std::clamp(patience, 0.0, 86400.0);
    // The answer is awaited from the first connection that a copy takes.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    for (int paused = 0;; ++paused) {
        bool nobodyListens = true;
        for (const auto& reach : reaches) {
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
                if (::connect(fd, reach.data(), sizeof reach.address) == 0) {
                    if (!deadline)
                        deadline = std::chrono::steady_clock::now() +
                                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
                    Delivery delivery = deliver(fd, request + "\n", *deadline);
                    ::close(fd);
                    // Unheard, it is sent again while the answer is still awaited: a copy that many
                    // connections reach at once lets the oldest unread go, and a busy machine can
                    // keep this start from writing its line until then.
                    if (delivery == Delivery::unheard && std::chrono::steady_clock::now() < *deadline) continue;
                    return delivery == Delivery::taken || delivery == Delivery::unanswered;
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
    for (const auto& held : held_) ::close(held.fd);
}

} // namespace orvane::platform::system
