#include "platform/system/SingleInstanceLock.h"

#include "platform/foundation/Paths.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orvane::platform::system {

SingleInstanceLock::Attempt SingleInstanceLock::acquire(const std::string& name) {
    return acquire(name, paths::runtimeDirectory());
}

SingleInstanceLock::Attempt SingleInstanceLock::acquire(const std::string& name, const std::filesystem::path& folder) {
    Attempt attempt;
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        attempt.error = "not a plain file name: " + name;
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
    constexpr double retryInterval = 0.1;
    // Counted in whole pauses, so that 5 s is 50 of them and not 51 by rounding.
    int pauses = patience > 0 && std::isfinite(patience) ? static_cast<int>(std::ceil(patience / retryInterval - 1e-9)) : 0;
    for (int paused = 0;; ++paused) {
        Attempt attempt = acquire(name, folder);
        if (attempt.result != Result::heldByAnother || paused >= pauses) return attempt;
        if (sleep) sleep(retryInterval);
        else std::this_thread::sleep_for(std::chrono::duration<double>(retryInterval));
    }
}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) close(fd_);
}

} // namespace orvane::platform::system
