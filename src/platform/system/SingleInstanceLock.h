#pragma once

#include "platform/runloop/RunLoop.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::platform::system {

// Keeps a second copy of the program away from the same store: an exclusive lock on
// `<folder>/<name>.lock` (the folder is the user's runtime folder by default), held while this
// object lives and released by the system if the process dies. The folder must be the user's own
// and closed to other users' writes, else the lock is `failed`.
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

    // A later start of the program (the desktop's hot key runs one) hands its request to the copy
    // that holds the lock instead of running beside it: a line of text over a socket beside the
    // lock file (`<name>.socket`), from processes of the same user only. Where the socket cannot be
    // there (its path too long for a socket's address, a file system that holds none), it goes in
    // the first of the folders `elsewhere` that is the user's own and closed to others' writes. While listening,
    // `onRequest` runs on `loop` with each request's text, once per request. A caller that sends
    // no line within a few seconds of the loop's clock is closed, and only a few are kept at once
    // (the oldest goes first), so idle connections cannot use up the process's descriptors; were
    // they used up all the same, the socket goes unheard for a second rather than failing on every
    // turn. False when the socket cannot be made.
    bool listen(RunLoop& loop, std::function<void(const std::string& request)> onRequest,
                const std::vector<std::filesystem::path>& elsewhere = {});
    // Sends `request` (one line, without its end) to the copy that holds the lock `name` in
    // `folder`; true once that copy has taken it, false when none listens or it does not answer
    // within `patience` seconds (a line the copy let go unread is sent again meanwhile). While no copy listens there yet, it tries again every 0.1 s for up
    // to `listenerPatience` seconds: a copy that has just taken the lock listens only once it has
    // started. `sleep` stands in for the pause (tests). Only a folder of this user's own that no
    // other user may write to is used, and only a copy of this user's is told anything.
    static bool handOver(const std::string& name, const std::filesystem::path& folder, const std::string& request,
                         double patience = 2, double listenerPatience = 0, const std::function<void(double seconds)>& sleep = {});
    // The same, looking for the socket in each of `folders` in turn (the lock's folder first, then
    // where `listen` puts it otherwise): the first in which a copy listens is told.
    static bool handOver(const std::string& name, const std::vector<std::filesystem::path>& folders, const std::string& request,
                         double patience = 2, double listenerPatience = 0, const std::function<void(double seconds)>& sleep = {});

private:
    SingleInstanceLock(int fd, std::filesystem::path path);
    struct Caller;
    void hear();
    void accept();
    void read(Caller& caller);
    void drop(Caller& caller);
    std::string lockName() const;

    int fd_;
    std::filesystem::path path_;
    std::filesystem::path socket_;
    RunLoop* loop_ = nullptr;
    std::function<void(const std::string&)> onRequest_;
    int listener_ = -1;
    FdWatch listenerWatch_;
    Timer resume_;
    std::vector<std::unique_ptr<Caller>> callers_;
};

} // namespace orvane::platform::system
