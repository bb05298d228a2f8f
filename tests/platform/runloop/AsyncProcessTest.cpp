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
