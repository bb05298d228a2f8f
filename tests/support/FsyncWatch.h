#pragma once

// Watches the folders a test program fsyncs, and makes the fsync of one chosen folder fail as a
// disk would. A test program takes it by defining fsync in one of its files:
//
//   extern "C" int fsync(int fd) { return orvane::testing::watchedFsync(fd); }
//
// Files are synced as always; only folders are watched.

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::testing {

struct FsyncWatch {
    std::mutex mutex;
    std::vector<std::filesystem::path> syncedFolders;   // in order
    std::optional<std::filesystem::path> failingFolder;  // its fsync fails with EIO
};

inline FsyncWatch& fsyncWatch() {
    static FsyncWatch watch;
    return watch;
}

inline int watchedFsync(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        std::error_code ignored;
        auto folder = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored);
        FsyncWatch& watch = fsyncWatch();
        std::lock_guard lock(watch.mutex);
        watch.syncedFolders.push_back(folder);
        if (watch.failingFolder && folder == *watch.failingFolder) {
            errno = EIO;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

// Starts a test's watch afresh and ends it: nothing recorded, nothing failing.
class ScopedFsyncWatch {
public:
    ScopedFsyncWatch() { reset(); }
    ~ScopedFsyncWatch() { reset(); }
    ScopedFsyncWatch(const ScopedFsyncWatch&) = delete;
    ScopedFsyncWatch& operator=(const ScopedFsyncWatch&) = delete;

    // The folders synced since the last call, in order.
    std::vector<std::filesystem::path> takeSynced() {
        std::lock_guard lock(fsyncWatch().mutex);
        return std::exchange(fsyncWatch().syncedFolders, {});
    }
    void failFolder(std::optional<std::filesystem::path> folder) {
        std::lock_guard lock(fsyncWatch().mutex);
        fsyncWatch().failingFolder = std::move(folder);
    }

private:
    static void reset() {
        std::lock_guard lock(fsyncWatch().mutex);
        fsyncWatch().syncedFolders.clear();
        fsyncWatch().failingFolder.reset();
    }
};

} // namespace orvane::testing
