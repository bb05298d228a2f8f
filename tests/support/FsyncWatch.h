#pragma once

// Watches the folders a test program fsyncs, and makes the fsync of one chosen folder fail as a
// disk would. A test program takes it by defining fsync in one of its files:
//
//   extern "C" int fsync(int fd) { return orvane::testing::watchedFsync(fd); }
//
// Folders are watched; files are synced as always, unless the files of one chosen folder are made to
// fail with a chosen error (a full disk, a quota), as a write-back that found no room would.

#include <csignal>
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
    std::optional<std::pair<std::filesystem::path, int>> failingFiles;  // the files in this folder fail with this errno
    bool killedOnFileSync = false;  // the process is killed as it syncs a file: a write cut off half-way
};

inline FsyncWatch& fsyncWatch() {
    static FsyncWatch watch;
    return watch;
}

inline int watchedFsync(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        std::error_code ignored;
        auto synced = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored);
        FsyncWatch& watch = fsyncWatch();
        std::lock_guard lock(watch.mutex);
        if (S_ISDIR(info.st_mode)) {
            watch.syncedFolders.push_back(synced);
            if (watch.failingFolder && synced == *watch.failingFolder) {
                errno = EIO;
                return -1;
            }
        } else if (watch.killedOnFileSync) {
            ::kill(::getpid(), SIGKILL);
        } else if (watch.failingFiles && synced.parent_path() == watch.failingFiles->first) {
            errno = watch.failingFiles->second;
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
    // The fsync of every file in `folder` fails with `code`; none: files sync again.
    void failFilesIn(std::optional<std::filesystem::path> folder, int code = ENOSPC) {
        std::lock_guard lock(fsyncWatch().mutex);
        if (folder) fsyncWatch().failingFiles.emplace(std::move(*folder), code);
        else fsyncWatch().failingFiles.reset();
    }

private:
    static void reset() {
        std::lock_guard lock(fsyncWatch().mutex);
        fsyncWatch().syncedFolders.clear();
        fsyncWatch().failingFolder.reset();
        fsyncWatch().failingFiles.reset();
    }
};

} // namespace orvane::testing
