#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace orvane::platform::system {

// Keeps a second copy of the program away from the same store: an exclusive lock on
// `<folder>/<name>.lock` (the folder is $XDG_RUNTIME_DIR by default), held while this object
// lives and released by the system if the process dies.
class SingleInstanceLock {
public:
    enum class Result {
        acquired,
        heldByAnother,  // another copy runs: tell the user and quit
        failed,         // the lock file cannot be made (the reason is in `error`)
    };
    struct Attempt {
        Result result = Result::failed;
        std::unique_ptr<SingleInstanceLock> lock;
        std::string error;
    };

    // `name` is a plain file name (no folders).
    static Attempt acquire(const std::string& name);
    static Attempt acquire(const std::string& name, const std::filesystem::path& folder);
    // The same, but while another process holds the lock it tries again every 0.1 s until
    // `patience` seconds have been waited, and only then answers `heldByAnother`. A copy that was
    // started to replace a hung one waits so for that copy to finish exiting. `sleep` stands in
    // for the pause (tests); the default sleeps.
    static Attempt acquire(const std::string& name, const std::filesystem::path& folder, double patience,
                           const std::function<void(double seconds)>& sleep = {});

    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    SingleInstanceLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::filesystem::path path_;
};

} // namespace orvane::platform::system
