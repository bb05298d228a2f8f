#pragma once

#include "platform/runloop/RunLoop.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::system {

// Keeps a second copy of the program away from the same store: an exclusive lock on
// `<folder>/<name>.lock`, held while this object lives and released by the system if the process
// dies. A folder must be the user's own and closed to other users' writes, else it is not used; a
// folder that is a link the user alone can have made (in such a folder of theirs) is used where it
// leads. The lock may lie in several places at once (beside the store, and in the user's runtime
// folder under a name of the store's): the first is where every copy of the store meets, whatever
// its home or runtime folder, and a copy that cannot hold it there holds it nowhere; it holds it in
// each later place it can, where its socket may lie when the first folder can hold none.
class SingleInstanceLock {
public:
    enum class Result {
        acquired,
        heldByAnother,  // another copy runs: tell the user and quit
        failed,         // no place could hold the lock (the reasons are in `error`)
    };
    // `<folder>/<name>.lock`, and the socket `<folder>/<name>.socket`; `name` is a plain file name.
    struct Place {
        std::filesystem::path folder;
        std::string name;
    };
    // Who holds the lock, as the holder wrote it in the lock file: for telling the person which
    // copy runs. Anything the file does not say stays empty.
    struct Holder {
        long pid = 0;
        std::filesystem::path executable;
        std::filesystem::path home;
        bool operator==(const Holder&) const = default;
    };
    struct Attempt {
        Result result = Result::failed;
        std::unique_ptr<SingleInstanceLock> lock;
        // Failed: why the places tried could not be used, one line each. Acquired: the same for
        // the later places that could not be used beside the ones held (empty when all were).
        std::string error;
        // Held by another: who holds it, where the holder said.
        std::optional<Holder> holder;
    };

    static Attempt acquire(const std::string& name, const std::filesystem::path& folder);
    // The lock in the first of `places` and in each later one that can hold it; held by another
    // when it is so in any of them, failed when the first cannot hold it.
    // While another process holds it, it tries again every 0.1 s until `patience` seconds have
    // been waited, and only then answers `heldByAnother`. A copy that was started to replace a hung
    // one waits so for that copy to finish exiting. `sleep` stands in for the pause (tests); the
    // default sleeps.
    static Attempt acquire(const std::vector<Place>& places, double patience = 0,
                           const std::function<void(double seconds)>& sleep = {});
    static Attempt acquire(const std::string& name, const std::filesystem::path& folder, double patience,
                           const std::function<void(double seconds)>& sleep = {});
    // What a lock file says of its holder: its first line the process id, then "executable=" and
    // "home=" lines. None when it says nothing of it.
    static std::optional<Holder> readHolder(std::string_view text);

    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // The lock file of the first place held.
    const std::filesystem::path& path() const { return path_; }

    // A later start of the program (the desktop's hot key runs one) hands its request to the copy
    // that holds the lock instead of running beside it: a line of text over a socket beside the
    // lock file (`<name>.socket`) in the first place held whose folder can hold one, from processes
    // of the same user only. A path too long for a socket's address is reached through the folder
    // opened. While listening, `onRequest` runs on `loop` with each request's text, once per
    // request. A caller that sends no line within a few seconds of the loop's clock is closed, and
    // only a few are kept at once (the oldest goes first), so idle connections cannot use up the
    // process's descriptors; were they used up all the same, the socket goes unheard for a second
    // rather than failing on every turn. False when the socket cannot be made.
    bool listen(RunLoop& loop, std::function<void(const std::string& request)> onRequest);
    // Hears now, without waiting for the loop, every line callers have sent so far: what reached
    // the copy while its loop could not turn is told apart from what is asked afterwards.
    void hearWaiting();
    // Sends `request` (one line, without its end) to the copy that holds the lock in `places`,
    // looking for its socket in each place in turn; true once that copy has it, false when none
    // listens or none could be told. A copy has it once it answers that it took it, and also once
    // the line has reached it unanswered within `patience` seconds (a copy busy with other work):
    // it is carried out when the copy reads it, and so is never sent again, nor taken as not sent
    // (a line the copy let go unread is sent again while the answer is awaited). While no copy
    // listens there yet, it tries again every 0.1 s for up to `listenerPatience` seconds: a copy
    // that has just taken the lock listens only once it has started. `sleep` stands in for the
    // pause (tests). Only a folder of this user's own that no other user may write to is used,
    // and only a copy of this user's is told anything.
    static bool handOver(const std::vector<Place>& places, const std::string& request, double patience = 2,
                         double listenerPatience = 0, const std::function<void(double seconds)>& sleep = {});
    static bool handOver(const std::string& name, const std::filesystem::path& folder, const std::string& request,
                         double patience = 2, double listenerPatience = 0, const std::function<void(double seconds)>& sleep = {});

private:
    struct Held {
        int fd = -1;
        Place place;
    };
    explicit SingleInstanceLock(std::vector<Held> held);
    struct Caller;
    void hear();
    void accept();
    void read(Caller& caller);
    void drop(Caller& caller);

    std::vector<Held> held_;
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
