#include "platform/runloop/AsyncProcess.h"

#include "platform/runloop/MainRunLoop.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvane::platform;

namespace {
// Runs the loop until the result is in, with a safety net so a lost result fails the test
// instead of hanging it.
std::optional<ProcessResult> awaitResult(MainRunLoop& loop, std::optional<ProcessResult>& received) {
    bool gaveUp = false;
    auto safety = loop.oneShot(30, [&] { gaveUp = true; });
    loop.runUntil([&] { return received.has_value() || gaveUp; });
    return received;
}
} // namespace

// The child runs on a worker; its result comes back through the loop, on the loop's thread.
TEST(AsyncProcess, ResultArrivesThroughTheLoop) {
    MainRunLoop loop;
    FakeProcessRunner fake;
    fake.handler = [](const ProcessRequest& request) {
        ProcessResult result;
        result.outcome = ProcessResult::Outcome::exited;
        result.exitCode = 0;
        result.standardOutput = request.arguments.at(0);
        return result;
    };
    ProcessRequest request;
    request.executable = "/usr/bin/shortcuts";
    request.arguments = {"list"};

    std::optional<ProcessResult> received;
    std::thread::id calledOn;
    runAsync(fake, request, loop, [&](ProcessResult result) {
        received = std::move(result);
        calledOn = std::this_thread::get_id();
    });
    EXPECT_FALSE(received.has_value());  // not before the loop runs
    ASSERT_TRUE(awaitResult(loop, received).has_value());
    EXPECT_EQ(received->standardOutput, "list");
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    ASSERT_EQ(fake.requests.size(), 1u);
}

TEST(AsyncProcess, RealChildThroughTheLoop) {
    MainRunLoop loop;
    SystemProcessRunner runner;
    ProcessRequest request;
    request.executable = "/bin/sh";
    request.arguments = {"-c", "echo hello"};
    std::optional<ProcessResult> received;
    runAsync(runner, request, loop, [&](ProcessResult result) { received = std::move(result); });
    ASSERT_TRUE(awaitResult(loop, received).has_value());
    EXPECT_TRUE(received->succeeded());
    EXPECT_EQ(received->standardOutput, "hello\n");
}

// An address goes to xdg-open in a session of its own; still running at the time limit counts
// as opened, a failure to start does not.
TEST(AsyncProcess, OpeningWithTheDefaultApplication) {
    MainRunLoop loop;
    const std::pair<ProcessResult::Outcome, bool> cases[] = {
        {ProcessResult::Outcome::exited, true},
        {ProcessResult::Outcome::timedOut, true},
        {ProcessResult::Outcome::failedToStart, false},
    };
    for (auto [outcome, opened] : cases) {
        FakeProcessRunner fake;
        fake.handler = [outcome = outcome](const ProcessRequest&) {
            ProcessResult result;
            result.outcome = outcome;
            result.exitCode = outcome == ProcessResult::Outcome::exited ? 0 : -1;
            return result;
        };
        std::optional<ProcessResult> done;
        bool reported = false;
        openWithDefaultApplication(fake, loop, "https://example.org/privacy/#youtube-playback", [&](bool ok) {
            reported = ok;
            done = ProcessResult{};
        });
        ASSERT_TRUE(awaitResult(loop, done).has_value());
        EXPECT_EQ(reported, opened);
        ASSERT_EQ(fake.requests.size(), 1u);
        EXPECT_EQ(fake.requests[0].executable, "setsid");
        EXPECT_EQ(fake.requests[0].arguments,
                  (std::vector<std::string>{"--wait", "xdg-open", "https://example.org/privacy/#youtube-playback"}));
        EXPECT_EQ(fake.requests[0].timeout, 5);
    }
}
