#include "platform/system/SingleInstanceLock.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/SocketFlood.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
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

TEST(SingleInstanceLock, RefusesNamesThatAreNotPlainFileNamesAndMissingFolders) {
    orvane::testing::TempDirectory temp;
    for (std::string name : {"", "../escape", "a/b", ".."}) {
        auto attempt = SingleInstanceLock::acquire(name, temp.path());
        EXPECT_EQ(attempt.result, SingleInstanceLock::Result::failed) << name;
        EXPECT_FALSE(attempt.error.empty());
    }
    auto missing = SingleInstanceLock::acquire("Kestrune", temp.path() / "absent");
    EXPECT_EQ(missing.result, SingleInstanceLock::Result::failed);
    EXPECT_NE(missing.error.find("absent"), std::string::npos);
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
bool handedOverWhileTurning(ManualRunLoop& loop, const std::filesystem::path& folder) {
    std::atomic<bool> done{false}, taken{false};
    std::thread later([&] {
        taken = SingleInstanceLock::handOver("Kestrune", folder, "quick-focus", 30);
        done = true;
    });
    while (!done) {
        loop.pollWatches();
        std::this_thread::yield();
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
    EXPECT_TRUE(handedOverWhileTurning(loop, temp.path()));
    EXPECT_EQ(heard, std::vector<std::string>{"quick-focus"});
}

// With no descriptor left in the process a waiting connection cannot be taken: the socket goes
// unheard for a second instead of being found ready, and failing, on every turn of the loop.
TEST_F(SingleInstanceListener, WithoutDescriptorsTheSocketPausesInsteadOfSpinning) {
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
