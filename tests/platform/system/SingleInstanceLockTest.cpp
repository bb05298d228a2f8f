#include "platform/system/SingleInstanceLock.h"
#include "platform/foundation/Paths.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/InChildProcess.h"
#include "support/ProcessSettings.h"
#include "support/SocketFlood.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using orvane::platform::ManualRunLoop;
using orvane::platform::system::SingleInstanceLock;

TEST(SingleInstanceLock, OneHolderAtATimeAndFreedWhenDropped) {
    orvane::testing::TempDirectory temp;
    auto first = SingleInstanceLock::acquire("Kestrune", temp.path());
    ASSERT_EQ(first.result, SingleInstanceLock::Result::acquired);
    EXPECT_EQ(first.lock->path(), temp.path() / "Kestrune.lock");

    auto second = SingleInstanceLock::acquire("Kestrune", temp.path());
    EXPECT_EQ(second.result, SingleInstanceLock::Result::heldByAnother);
    EXPECT_FALSE(second.lock);

    first.lock.reset();
    EXPECT_EQ(SingleInstanceLock::acquire("Kestrune", temp.path()).result, SingleInstanceLock::Result::acquired);
}

TEST(SingleInstanceLock, RefusesNamesThatAreNotPlainFileNamesAndFoldersThatCannotBeMade) {
    orvane::testing::TempDirectory temp;
    for (std::string name : {"", "../escape", "a/b", ".."}) {
        auto attempt = SingleInstanceLock::acquire(name, temp.path());
        EXPECT_EQ(attempt.result, SingleInstanceLock::Result::failed) << name;
        EXPECT_FALSE(attempt.error.empty());
    }
    // A missing folder is made, for this user alone; one whose parent is missing too is not, and
    // that is what is said.
    auto made = SingleInstanceLock::acquire("Kestrune", temp.path() / "absent");
    EXPECT_EQ(made.result, SingleInstanceLock::Result::acquired) << made.error;
    struct stat info {};
    ASSERT_EQ(::stat((temp / "absent").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    auto missing = SingleInstanceLock::acquire("Kestrune", temp.path() / "gone" / "deeper");
    EXPECT_EQ(missing.result, SingleInstanceLock::Result::failed);
    EXPECT_EQ(missing.error, (temp / "gone" / "deeper").string() + ": cannot be made (No such file or directory)");
}

// What a lock file says of the copy that holds it: only whole lines are read, and a file that says
// nothing of it (empty, cut in its first line, not ours) gives none.
TEST(SingleInstanceLock, AHolderIsReadFromTheWholeLinesOfItsLockFile) {
    using Holder = SingleInstanceLock::Holder;
    struct Case {
        std::string text;
        std::optional<Holder> holder;
    };
    const Case cases[] = {
        {"412\nexecutable=/usr/bin/orvane\nhome=/home/a\n", Holder{412, "/usr/bin/orvane", "/home/a"}},
        {"412\nexecutable=/usr/bin/orvane\nhome=/ho", Holder{412, "/usr/bin/orvane", ""}},
        {"412\n", Holder{412, "", ""}},
        {"412", std::nullopt},
        {"", std::nullopt},
        {"-3\nhome=/home/a\n", Holder{0, "", "/home/a"}},
        {"41x\nother=1\nexecutable=\n\n=\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SingleInstanceLock::readHolder(c.text), c.holder) << c.text;
}

TEST(SingleInstanceLock, AWaitingAcquireTakesTheLockOnceTheOtherCopyHasGone) {
    orvane::testing::TempDirectory temp;
    auto hung = SingleInstanceLock::acquire("Kestrune", temp.path());
    ASSERT_EQ(hung.result, SingleInstanceLock::Result::acquired);
    double slept = 0;
    auto waiting = SingleInstanceLock::acquire("Kestrune", temp.path(), 5, [&](double seconds) {
        slept += seconds;
        if (slept > 1.25) hung.lock.reset();  // the hung copy finishes exiting
    });
    EXPECT_EQ(waiting.result, SingleInstanceLock::Result::acquired);
    EXPECT_NEAR(slept, 1.3, 1e-9);
}

TEST(SingleInstanceLock, AWaitingAcquireGivesUpAfterItsPatience) {
    orvane::testing::TempDirectory temp;
    auto other = SingleInstanceLock::acquire("Kestrune", temp.path());
    ASSERT_EQ(other.result, SingleInstanceLock::Result::acquired);
    int pauses = 0;
    auto waiting = SingleInstanceLock::acquire("Kestrune", temp.path(), 5, [&](double seconds) {
        EXPECT_DOUBLE_EQ(seconds, 0.1);
        ++pauses;
    });
    EXPECT_EQ(waiting.result, SingleInstanceLock::Result::heldByAnother);
    EXPECT_EQ(pauses, 50);
    // Without patience it answers at once, as the plain acquire does.
    pauses = 0;
    EXPECT_EQ(SingleInstanceLock::acquire("Kestrune", temp.path(), 0, [&](double) { ++pauses; }).result,
              SingleInstanceLock::Result::heldByAnother);
    EXPECT_EQ(pauses, 0);
}

namespace {

// A test turning the loop while a later start hands its request over sleeps until the loop has
// work, and sees the start's end after this many seconds at most.
constexpr double lookAgainAfter = 0.01;

// The address of the socket a lock named "Kestrune" in `folder` listens on.
sockaddr_un socketAddress(const std::filesystem::path& folder) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (folder / "Kestrune.socket").c_str(), sizeof address.sun_path - 1);
    return address;
}

// A connection to that socket, as another process of this user would make it; -1 when it cannot
// be made (not blocking: the queue may be full). System calls only, for a forked child.
int connectTo(const sockaddr_un& address) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// Whether the other end has closed the connection (without waiting).
bool closedByListener(int fd) {
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// The process's own descriptor limit, lowered for one test and put back after it.
struct DescriptorLimit {
    rlimit before{};
    explicit DescriptorLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &before);
        rlimit lowered = before;
        lowered.rlim_cur = soft;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &before); }
};

// Hands "quick-focus" over on a thread of its own while the test turns the loop (only its
// descriptors: a socket that spins must not hang the test) until the later start has its answer;
// the answer is whether it was told the request was taken.
// A later start looks in each of `places` in turn.
bool handedOverWhileTurning(ManualRunLoop& loop, const std::vector<SingleInstanceLock::Place>& places) {
    std::atomic<bool> done{false}, taken{false};
    std::thread later([&] {
        taken = SingleInstanceLock::handOver(places, "quick-focus", 30);
        done = true;
    });
    while (!done) {
        loop.pollWatches();
        loop.waitForWork(lookAgainAfter);
    }
    later.join();
    return taken;
}

// A copy that holds the lock "Kestrune" and listens, on a loop the test turns, and what it heard.
struct SingleInstanceListener : ::testing::Test {
    orvane::testing::TempDirectory temp;
    ManualRunLoop loop;
    std::unique_ptr<SingleInstanceLock> lock;
    std::vector<std::string> heard;

    void SetUp() override {
        auto attempt = SingleInstanceLock::acquire("Kestrune", temp.path());
        ASSERT_TRUE(attempt.lock) << attempt.error;
        lock = std::move(attempt.lock);
        ASSERT_TRUE(lock->listen(loop, [this](const std::string& request) { heard.push_back(request); }));
    }
};

} // namespace

// A connection that sends nothing is closed after a few seconds of the loop's clock; one that
// sends its line in time is heard.
TEST_F(SingleInstanceListener, ACallerThatSendsNoLineIsClosedAfterAFewSeconds) {
    int idle = connectTo(socketAddress(temp.path()));
    int slow = connectTo(socketAddress(temp.path()));
    ASSERT_GE(idle, 0);
    ASSERT_GE(slow, 0);
    loop.runUntilIdle();
    loop.advance(2.5);
    EXPECT_FALSE(closedByListener(idle));
    ASSERT_EQ(::send(slow, "quick-focus\n", 12, MSG_NOSIGNAL), 12);
    loop.runUntilIdle();
    EXPECT_EQ(heard, std::vector<std::string>{"quick-focus"});
    loop.advance(0.6);
    EXPECT_TRUE(closedByListener(idle)) << "an idle caller is kept after three seconds";
    ::close(idle);
    ::close(slow);
}

// Another process of the user keeps a thousand connections open and goes on opening more as fast
// as it can; the copy keeps only a few of them, never runs out of descriptors (it has far fewer
// than a thousand here), and a real request still gets through.
TEST_F(SingleInstanceListener, AFloodOfIdleCallersLeavesTheCopyAnsweringARequest) {
    orvane::testing::SocketFlood flood;
    ASSERT_TRUE(flood.start(temp / "Kestrune.socket"));
    DescriptorLimit limit(256);
    // A copy that stopped taking connections never lets the thousand open: the wait then gives up.
    flood.waitUntilOpen([&] { loop.pollWatches(); });
    EXPECT_TRUE(handedOverWhileTurning(loop, {{temp.path(), "Kestrune"}}));
    EXPECT_EQ(heard, std::vector<std::string>{"quick-focus"});
}

// With no descriptor left in the process a waiting connection cannot be taken: the socket goes
// unheard for a second instead of being found ready, and failing, on every turn of the loop.
TEST_F(SingleInstanceListener, WithoutDescriptorsTheSocketPausesInsteadOfSpinning) {
    // The undefined-behaviour sanitizer checks a call through a type the first time it meets it,
    // and needs descriptors to do so: the loop's calls are met here, while there are some.
    loop.watch(STDIN_FILENO, POLLIN, [](short) {}).cancel();
    loop.oneShot(1, [] {}).cancel();
    loop.pollWatches();
    int waiting = connectTo(socketAddress(temp.path()));
    ASSERT_GE(waiting, 0);

    std::vector<int> used;
    used.reserve(64);
    {
        DescriptorLimit limit(rlim_t(waiting) + 16);
        for (int fd; (fd = ::dup(waiting)) >= 0;) used.push_back(fd);
        int error = errno;
        // Read now, said once the descriptors are back: a failure is not reported without them.
        int first = loop.pollWatches(), second = loop.pollWatches();
        for (int fd : used) ::close(fd);
        ASSERT_EQ(error, EMFILE);
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 0) << "the socket is heard again while nothing can be taken";
    }
    ASSERT_EQ(::send(waiting, "quick-focus\n", 12, MSG_NOSIGNAL), 12);
    loop.advance(1);
    loop.pollWatches();
    loop.runUntilIdle();
    EXPECT_EQ(heard, std::vector<std::string>{"quick-focus"});
    ::close(waiting);
}

namespace {

// Another local user: "nobody". The tests that play one run as root and start it as a child.
constexpr uid_t otherUser = 65534;

// Another user's program that answers every request as taken, on a socket it binds at `socket`
// and listens on as `otherUser` (binding first, as root, so it may sit in a folder of ours), and
// that holds the lock `lock` if one is given. It writes "r" to `told` once it listens and "c" for
// each connection it gets; it runs until killed. System calls only, in a forked child.
[[noreturn]] void runOtherUsersCopy(const sockaddr_un& socket, const char* lock, bool bindAsRoot, int told) {
    auto becomeOther = [] {
        if (::setresgid(otherUser, otherUser, otherUser) != 0 || ::setresuid(otherUser, otherUser, otherUser) != 0) ::_exit(3);
    };
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    if (!bindAsRoot) becomeOther();
    ::umask(0);
    if (lock) {
        int held = ::open(lock, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (held < 0 || ::flock(held, LOCK_EX | LOCK_NB) != 0) ::_exit(4);
    }
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&socket), sizeof socket) != 0) ::_exit(5);
    if (bindAsRoot) becomeOther();
    if (::listen(listener, 8) != 0) ::_exit(6);
    [[maybe_unused]] auto written = ::write(told, "r", 1);
    for (;;) {
        int caller = ::accept(listener, nullptr, nullptr);
        if (caller < 0) continue;
        written = ::write(told, "c", 1);
        for (char byte = 0; byte != '\n' && ::read(caller, &byte, 1) == 1;) {}
        written = ::send(caller, "ok\n", 3, MSG_NOSIGNAL);
        ::close(caller);
    }
}

struct OtherUsersCopy {
    pid_t pid = -1;
    int told[2] = {-1, -1};
    // Starts it; false when it did not come to listen.
    bool start(const std::filesystem::path& socket, const std::optional<std::filesystem::path>& lock, bool bindAsRoot) {
        if (::pipe2(told, O_CLOEXEC) != 0) return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        std::string lockPath = lock ? lock->string() : std::string();
        pid = ::fork();
        if (pid == 0) runOtherUsersCopy(address, lock ? lockPath.c_str() : nullptr, bindAsRoot, told[1]);
        ::close(told[1]);
        char first = 0;
        bool listening = pid > 0 && ::read(told[0], &first, 1) == 1 && first == 'r';
        ::fcntl(told[0], F_SETFL, O_NONBLOCK);
        return listening;
    }
    // The connections it got so far.
    int connections() {
        int count = 0;
        for (char byte; ::read(told[0], &byte, 1) == 1;) count += byte == 'c';
        return count;
    }
    ~OtherUsersCopy() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (told[0] >= 0) ::close(told[0]);
    }
};

} // namespace

// A login without a runtime folder: the lock and the socket live in a folder of the user's own in
// the shared temporary folder. Another user who holds a lock and listens where the program once
// put them (the temporary folder itself) stops nothing; one who made the user's folder first is
// refused: the lock fails there (the program keeps it beside its store instead) and no request is
// handed to them.
TEST(SingleInstanceLock, WithoutARuntimeFolderAnotherUserCannotTakeTheLockOrTheRequests) {
    if (::getuid() != 0) GTEST_SKIP() << "playing a second local user needs root";
    orvane::testing::TempDirectory shared;
    ::chmod(shared.path().c_str(), 01777);
    orvane::testing::ScopedEnvironment environment;
    environment.set("TMPDIR", shared.path().string());
    environment.set("XDG_RUNTIME_DIR", std::nullopt);
    namespace paths = orvane::platform::paths;
    auto own = shared / ("Kestrune-" + std::to_string(::getuid()));

    {
        OtherUsersCopy squatter;
        ASSERT_TRUE(squatter.start(shared / "Kestrune.lock.socket", shared / "Kestrune.lock.lock", false));
        auto attempt = SingleInstanceLock::acquire("Kestrune.lock", paths::runtimeDirectory());
        EXPECT_EQ(attempt.result, SingleInstanceLock::Result::acquired) << attempt.error;
        EXPECT_EQ(attempt.lock ? attempt.lock->path() : std::filesystem::path(), own / "Kestrune.lock.lock");
        EXPECT_FALSE(SingleInstanceLock::handOver("Kestrune.lock", paths::runtimeDirectory(), "quick-focus"));
        EXPECT_EQ(squatter.connections(), 0);
    }
    std::filesystem::remove_all(own);

    {
        OtherUsersCopy squatter;
        // The other user makes the folder first, open to all, and listens in it.
        pid_t maker = ::fork();
        if (maker == 0) {
            if (::setresuid(otherUser, otherUser, otherUser) != 0) ::_exit(3);
            ::umask(0);
            ::_exit(::mkdir(own.c_str(), 0777) == 0 ? 0 : 4);
        }
        int status = -1;
        ::waitpid(maker, &status, 0);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(squatter.start(own / "Kestrune.lock.socket", own / "Kestrune.lock.lock", false));
        EXPECT_EQ(paths::runtimeDirectory(), own);
        auto attempt = SingleInstanceLock::acquire("Kestrune.lock", paths::runtimeDirectory());
        EXPECT_EQ(attempt.result, SingleInstanceLock::Result::failed);
        EXPECT_NE(attempt.error.find("belongs to another user"), std::string::npos) << attempt.error;
        EXPECT_FALSE(SingleInstanceLock::handOver("Kestrune.lock", paths::runtimeDirectory(), "quick-focus"));
        EXPECT_EQ(squatter.connections(), 0);
    }
}

// Copies of one store meet beside it whatever runtime folder each has (two homes sharing one data
// folder, a start from su or cron without one), also where the folder beside the store is a link
// the person made: the lock lies where it leads, and a later start hands its request to the copy
// there. A copy of an earlier build that holds the lock only in the runtime folder still keeps one
// from running beside it.
TEST(SingleInstanceLock, CopiesMeetBesideTheStoreWhateverTheirRuntimeFolders) {
    namespace fs = std::filesystem;
    using Place = SingleInstanceLock::Place;
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "the folder beside the store a link" : "the folder beside the store");
        orvane::testing::TempDirectory temp;
        const fs::path data = temp / "data", instance = data / "Instance", elsewhere = temp / "elsewhere";
        for (const auto& folder : {data, elsewhere, temp / "a", temp / "b", temp / "open"}) {
            fs::create_directories(folder);
            ::chmod(folder.c_str(), folder == temp / "open" ? 0777 : 0700);
        }
        if (linked) fs::create_directory_symlink(elsewhere, instance);
        auto copy = [&](const char* runtime) { return std::vector<Place>{{instance, "Kestrune.lock"}, {temp / runtime, "Kestrune-store"}}; };

        auto first = SingleInstanceLock::acquire(copy("a"));
        ASSERT_TRUE(first.lock) << first.error;
        EXPECT_EQ(first.lock->path(), (linked ? elsewhere : instance) / "Kestrune.lock.lock");
        for (const char* runtime : {"a", "b", "open"}) {
            auto other = SingleInstanceLock::acquire(copy(runtime));
            EXPECT_EQ(other.result, SingleInstanceLock::Result::heldByAnother) << runtime;
            EXPECT_FALSE(other.lock) << runtime;
        }
        ManualRunLoop loop;
        std::vector<std::string> heard;
        ASSERT_TRUE(first.lock->listen(loop, [&](const std::string& request) { heard.push_back(request); }));
        EXPECT_TRUE(handedOverWhileTurning(loop, copy("b")));
        EXPECT_EQ(heard, std::vector<std::string>{"quick-focus"});
        first.lock.reset();

        auto earlier = SingleInstanceLock::acquire({copy("a")[1]});
        ASSERT_TRUE(earlier.lock) << earlier.error;
        EXPECT_EQ(SingleInstanceLock::acquire(copy("a")).result, SingleInstanceLock::Result::heldByAnother);
    }
}

// Where the lock cannot be held beside the store, it is held nowhere, the runtime folder
// included: a copy there would not keep one with another runtime folder from opening the store.
// What was wrong is said with its cause. A link is followed only where this user alone can have
// made it, and only to a folder of theirs closed to others' writes.
TEST(SingleInstanceLock, WhereTheLockCannotLieBesideTheStoreItIsHeldNowhere) {
    namespace fs = std::filesystem;
    using Place = SingleInstanceLock::Place;
    struct Case {
        const char* folder;
        std::function<void(const fs::path& instance)> make;
        std::string said;            // after the folder beside the store
        bool asAnotherUser = false;  // closed folders stop only a user who is not root
        bool needsRoot = false;      // only root can give a folder to another user
    };
    const Case cases[] = {
        {"a link in a folder others may write to",
         [](const fs::path& i) {
             ::chmod(i.parent_path().c_str(), 0777);
             fs::create_directory(i.parent_path().parent_path() / "elsewhere");
             fs::create_directory_symlink("../elsewhere", i);
         },
         ": a link, not a folder"},
        {"a link to a folder others may write to",
         [](const fs::path& i) {
             fs::create_directory(i.parent_path() / "open");
             ::chmod((i.parent_path() / "open").c_str(), 0777);
             fs::create_directory_symlink("open", i);
         },
         " leads to " + std::string("OPEN") + ": other users may write to it"},
        {"a link to nothing", [](const fs::path& i) { fs::create_directory_symlink("gone", i); }, ": a link to gone, which cannot be reached"},
        {"another user's",
         [](const fs::path& i) {
             fs::create_directory(i);
             EXPECT_EQ(::chown(i.c_str(), otherUser, otherUser), 0);
         },
         ": belongs to another user", false, true},
        {"open to other users' writes", [](const fs::path& i) { fs::create_directory(i), ::chmod(i.c_str(), 0777); },
         ": other users may write to it"},
        {"closed to writes before its lock file was made", [](const fs::path& i) { fs::create_directory(i), ::chmod(i.c_str(), 0500); },
         "/Kestrune.lock.lock: Permission denied", true},
        {"in a folder closed to writes", [](const fs::path& i) { ::chmod(i.parent_path().c_str(), 0500); },
         ": cannot be made (Permission denied)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.needsRoot && ::getuid() != 0) {
            std::cout << "[  SKIPPED ] a folder " << c.folder << ": only root can make one\n";
            continue;
        }
        orvane::testing::TempDirectory temp;
        const fs::path data = temp / "data", runtime = temp / "runtime", instance = data / "Instance";
        bool asOther = c.asAnotherUser && ::getuid() == 0;
        for (const auto& folder : {temp.path(), data, runtime}) {
            fs::create_directories(folder);
            ::chmod(folder.c_str(), 0700);
            if (asOther) {
                ASSERT_EQ(::chown(folder.c_str(), otherUser, otherUser), 0);
            }
        }
        c.make(instance);
        if (asOther && fs::is_directory(fs::symlink_status(instance))) {
            ASSERT_EQ(::chown(instance.c_str(), otherUser, otherUser), 0);
        }
        std::string said = c.said;
        if (auto open = said.find("OPEN"); open != std::string::npos) said.replace(open, 4, (data / "open").string());
        const std::vector<Place> places{{instance, "Kestrune.lock"}, {runtime, "Kestrune-store"}};
        std::string report = orvane::testing::inChildProcess([&] {
            if (asOther && (::setresgid(otherUser, otherUser, otherUser) != 0 || ::setresuid(otherUser, otherUser, otherUser) != 0))
                return std::string("cannot become another user");
            auto attempt = SingleInstanceLock::acquire(places);
            if (attempt.lock) return "held at " + attempt.lock->path().string();
            std::string told = attempt.result == SingleInstanceLock::Result::failed ? "failed: " + attempt.error : "held by another";
            auto runtimeAlone = SingleInstanceLock::acquire({places[1]});
            return told + (runtimeAlone.lock ? "\nthe runtime folder free" : "\nthe runtime folder held");
        });
        EXPECT_EQ(report, "failed: " + instance.string() + said + "\nthe runtime folder free");
        ::chmod(data.c_str(), 0700);
        ::chmod(temp.path().c_str(), 0700);
        if (!fs::is_symlink(instance)) ::chmod(instance.c_str(), 0700);
    }
}

// A folder beside the store closed to writes, once its lock file was made (a read-only file
// system, or a person's chmod): the lock is held in the file all the same, and the socket, which
// cannot be made there, lies in the runtime folder, where a later start hands its request.
TEST(SingleInstanceLock, AFolderClosedToWritesHoldsTheLockInItsFileAndTheSocketInTheRuntimeFolder) {
    namespace fs = std::filesystem;
    orvane::testing::TempDirectory temp;
    const fs::path data = temp / "data", runtime = temp / "runtime", instance = data / "Instance";
    const bool asOther = ::getuid() == 0;  // root writes in a closed folder all the same
    for (const auto& folder : {temp.path(), data, runtime, instance}) {
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
    }
    std::ofstream(instance / "Kestrune.lock.lock").close();
    ::chmod((instance / "Kestrune.lock.lock").c_str(), 0400);
    for (const auto& entry : {temp.path(), data, runtime, instance, instance / "Kestrune.lock.lock"})
        if (asOther) {
            ASSERT_EQ(::chown(entry.c_str(), otherUser, otherUser), 0);
        }
    ::chmod(instance.c_str(), 0500);
    const std::vector<SingleInstanceLock::Place> places{{instance, "Kestrune.lock"}, {runtime, "Kestrune-store"}};
    std::string report = orvane::testing::inChildProcess([&] {
        if (asOther && (::setresgid(otherUser, otherUser, otherUser) != 0 || ::setresuid(otherUser, otherUser, otherUser) != 0))
            return std::string("cannot become another user");
        auto first = SingleInstanceLock::acquire(places);
        if (!first.lock) return "not acquired: " + first.error;
        std::string told = "held at " + first.lock->path().string();
        told += SingleInstanceLock::acquire(places).result == SingleInstanceLock::Result::heldByAnother ? "\nheld" : "\nnot held";
        ManualRunLoop loop;
        if (!first.lock->listen(loop, [](const std::string&) {})) return told + "\nno socket";
        told += fs::exists(runtime / "Kestrune-store.socket") ? "\nsocket in the runtime folder" : "\nsocket elsewhere";
        return told + (handedOverWhileTurning(loop, places) ? "\nhanded over" : "\nnot handed over");
    });
    EXPECT_EQ(report, "held at " + (instance / "Kestrune.lock.lock").string() + "\nheld\nsocket in the runtime folder\nhanded over");
    ::chmod(instance.c_str(), 0700);
}

// A lock whose folder's path is too long for a socket's address: its socket lies beside it all the
// same, and a later start reaches it there.
TEST(SingleInstanceLock, ASocketLiesBesideItsLockHoweverLongThePath) {
    orvane::testing::TempDirectory temp;
    auto deep = temp / std::string(120, 'd');
    std::filesystem::create_directories(deep);
    ::chmod(deep.c_str(), 0700);
    auto attempt = SingleInstanceLock::acquire("Kestrune", deep);
    ASSERT_TRUE(attempt.lock) << attempt.error;
    ManualRunLoop loop;
    std::vector<std::string> heard;
    ASSERT_TRUE(attempt.lock->listen(loop, [&](const std::string& request) { heard.push_back(request); }));
    EXPECT_TRUE(std::filesystem::exists(deep / "Kestrune.socket"));
    EXPECT_TRUE(handedOverWhileTurning(loop, {{deep, "Kestrune"}}));
    EXPECT_EQ(heard, std::vector<std::string>{"quick-focus"});
    attempt.lock.reset();
    EXPECT_FALSE(std::filesystem::exists(deep / "Kestrune.socket")) << "the socket goes with the lock";
}

// A later start hands its request only to a copy of its own user: a listener that is another
// user's (here it came to sit in the user's folder) is told nothing.
TEST(SingleInstanceLock, ARequestIsHandedOnlyToACopyOfTheSameUser) {
    if (::getuid() != 0) GTEST_SKIP() << "playing a second local user needs root";
    orvane::testing::TempDirectory folder;
    {
        OtherUsersCopy other;
        ASSERT_TRUE(other.start(folder / "Kestrune.socket", std::nullopt, true));
        EXPECT_FALSE(SingleInstanceLock::handOver("Kestrune", folder.path(), "quick-focus"));
    }
    // The user's own copy in the same place is told.
    ::unlink((folder / "Kestrune.socket").c_str());
    ManualRunLoop loop;
    auto attempt = SingleInstanceLock::acquire("Kestrune", folder.path());
    ASSERT_TRUE(attempt.lock);
    ASSERT_TRUE(attempt.lock->listen(loop, [](const std::string&) {}));
    EXPECT_TRUE(handedOverWhileTurning(loop, {{folder.path(), "Kestrune"}}));
}

// Two starts at once: the one that did not get the lock finds no socket while the other is still
// starting. It tries again until that copy listens (here on its fifth pause) and hands its request
// over; with nobody coming to listen it gives up after its patience.
TEST(SingleInstanceLock, AHandOverWaitsForTheCopyThatIsStillStarting) {
    orvane::testing::TempDirectory temp;
    ManualRunLoop loop;
    auto starting = SingleInstanceLock::acquire("Kestrune", temp.path());
    ASSERT_TRUE(starting.lock);

    std::mutex mutex;
    std::condition_variable changed;
    int pauses = 0;
    bool listening = false, gaveUp = false;
    std::atomic<bool> done{false}, taken{false};
    std::thread later([&] {
        taken = SingleInstanceLock::handOver("Kestrune", temp.path(), "quick-focus", 30, 10, [&](double seconds) {
            EXPECT_DOUBLE_EQ(seconds, 0.1);
            std::unique_lock lock(mutex);
            if (++pauses == 5) {
                changed.notify_all();
                changed.wait(lock, [&] { return listening; });
            }
        });
        std::lock_guard lock(mutex);
        gaveUp = true;
        done = true;
        changed.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return pauses == 5 || gaveUp; });
    }
    std::vector<std::string> heard;
    ASSERT_TRUE(starting.lock->listen(loop, [&](const std::string& request) { heard.push_back(request); }));
    {
        std::lock_guard lock(mutex);
        listening = true;
    }
    changed.notify_all();
    while (!done) {
        loop.pollWatches();
        loop.waitForWork(lookAgainAfter);
    }
    later.join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(pauses, 5);
    EXPECT_EQ(heard, std::vector<std::string>{"quick-focus"});

    starting.lock.reset();
    pauses = 0;
    EXPECT_FALSE(SingleInstanceLock::handOver("Kestrune", temp.path(), "quick-focus", 30, 2, [&](double) { ++pauses; }));
    EXPECT_EQ(pauses, 20);
    pauses = 0;
    EXPECT_FALSE(SingleInstanceLock::handOver("Kestrune", temp.path(), "quick-focus", 30, 0, [&](double) { ++pauses; }));
    EXPECT_EQ(pauses, 0) << "without patience it answers at once";
}

// A copy flooded with connections lets the oldest go unread; the start whose line it let go sends
// it again and is heard, while a line the copy read and left unanswered is not sent twice. Nor is
// a line a busy copy reads only after the start stopped waiting: the copy has it, and the start
// is told so (were it told otherwise, it would launch and hand it over again).
TEST(SingleInstanceLock, ALineTheCopyLetGoUnreadIsSentAgainAndAReadOneIsNot) {
    struct Case {
        const char* copy;
        bool answersTheFirst;  // else it closes the first connection: unread, or read
        bool readsTheFirst;
        bool taken;
        int linesRead;
        bool busyPastTheLimit = false;  // it reads the first only once the start has stopped waiting
    };
    const Case cases[] = {
        {"lets the first go unread", false, false, true, 1},
        {"reads the first and answers nothing", false, true, true, 1},
        {"answers the first", true, true, true, 1},
        {"answers the first after the start stopped waiting", true, true, true, 1, true},
    };
    for (const auto& c : cases) {
        orvane::testing::TempDirectory temp;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, (temp / "Kestrune.socket").c_str(), sizeof address.sun_path - 1);
        int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 8), 0);
        std::atomic<int> linesRead{0};
        std::promise<void> stoppedWaiting;
        std::thread copy([&, stopped = stoppedWaiting.get_future()] {
            auto readLine = [&](int caller) {
                for (char byte = 0; byte != '\n' && ::read(caller, &byte, 1) == 1;) {}
                ++linesRead;
            };
            int first = ::accept(listener, nullptr, nullptr);
            if (c.busyPastTheLimit) stopped.wait();
            if (c.answersTheFirst || c.readsTheFirst) readLine(first);
            else {
                // Closed with the line in it, as the copy does to the oldest of too many callers.
                pollfd p{first, POLLIN, 0};
                ::poll(&p, 1, 30000);
            }
            if (c.answersTheFirst) [[maybe_unused]] auto sent = ::send(first, "ok\n", 3, MSG_NOSIGNAL);
            ::close(first);
            if (c.answersTheFirst || c.readsTheFirst) return;
            int second = ::accept(listener, nullptr, nullptr);
            readLine(second);
            [[maybe_unused]] auto sent = ::send(second, "ok\n", 3, MSG_NOSIGNAL);
            ::close(second);
        });
        EXPECT_EQ(SingleInstanceLock::handOver("Kestrune", temp.path(), "quick-focus", c.busyPastTheLimit ? 0.1 : 30), c.taken) << c.copy;
        stoppedWaiting.set_value();
        // A connection that should not have come would find the copy gone: refused at once.
        ::shutdown(listener, SHUT_RDWR);
        copy.join();
        ::close(listener);
        EXPECT_EQ(linesRead, c.linesRead) << c.copy;
    }
}
