#include "platform/system/SingleInstanceLock.h"

#include "platform/foundation/Paths.h"

#include <cerrno>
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

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) close(fd_);
}

} // namespace orvane::platform::system
