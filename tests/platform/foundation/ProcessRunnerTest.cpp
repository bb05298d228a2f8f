#include "platform/foundation/ProcessRunner.h"

#include "platform/foundation/Paths.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace orvane::platform;
namespace fs = std::filesystem;
using Outcome = ProcessResult::Outcome;

namespace {

// Stand-in programs are small shell scripts written into a scratch folder.
class ProcessRunnerTest : public ::testing::Test {
protected:
    orvane::testing::TempDirectory dir;
    SystemProcessRunner runner;

    std::string script(const std::string& name, const std::string& body) {
        auto path = dir.write(name, "#!/bin/sh\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        return path.string();
    }

    ProcessResult run(std::string executable, std::vector<std::string> arguments = {}) {
        ProcessRequest request;
        request.executable = std::move(executable);
        request.arguments = std::move(arguments);
        return runner.run(request);
    }
};

} // namespace

TEST_F(ProcessRunnerTest, ReportsExitAndBothStreams) {
    auto echo = script("echo", R"(printf '%s' "$1"; printf '%s' "$2" >&2; exit "$3")");
    struct Case {
        std::string out, err, code;
        int expectedCode;
    };
    const Case cases[] = {
        {"fine\n", "", "0", 0},
        {"", "went wrong\n", "1", 1},
        {"partial", "and an error", "42", 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto result = run(echo, {c.out, c.err, c.code});
        EXPECT_EQ(result.outcome, Outcome::exited);
        EXPECT_EQ(result.exitCode, c.expectedCode);
        EXPECT_EQ(result.succeeded(), c.expectedCode == 0);
        EXPECT_EQ(result.standardOutput, c.out);
        EXPECT_EQ(result.standardError, c.err);
    }
}

TEST_F(ProcessRunnerTest, ASignalEndingTheChildIsReported) {
    auto result = run(script("self-kill", "kill -USR1 $$; sleep 5"));
    EXPECT_EQ(result.outcome, Outcome::signaled);
    EXPECT_EQ(result.signal, SIGUSR1);
    EXPECT_FALSE(result.succeeded());
}

TEST_F(ProcessRunnerTest, TimeLimitTerminatesThenKills) {
    struct Case {
        const char* body;
        int expectedSignal;
    };
    const Case cases[] = {
        {"echo started; sleep 30", SIGTERM},
        // Ignoring SIGTERM only buys the grace period; the sleep it started goes down with it.
        {"trap '' TERM; echo started; sleep 30", SIGKILL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ProcessRequest request;
        request.executable = script("slow", c.body);
        request.timeout = 0.2;
        request.killGrace = 0.2;
        auto result = runner.run(request);
        EXPECT_EQ(result.outcome, Outcome::timedOut);
        EXPECT_EQ(result.signal, c.expectedSignal);
        EXPECT_EQ(result.standardOutput, "started\n");
    }
}

TEST_F(ProcessRunnerTest, LargeOutputOnBothStreamsDoesNotDeadlock) {
    auto result = run(script("loud", "head -c 1048576 /dev/zero >&2; head -c 300000 /dev/zero; echo done >&2"));
    ASSERT_EQ(result.outcome, Outcome::exited);
    EXPECT_EQ(result.standardError.size(), 1048576u + 5u);
    EXPECT_EQ(result.standardOutput.size(), 300000u);
}

TEST_F(ProcessRunnerTest, OutputBeyondTheLimitIsDrainedAndDropped) {
    ProcessRequest request;
    request.executable = script("flood", "head -c 1048576 /dev/zero | tr '\\0' x; echo tail >&2; exit 3");
    request.outputLimit = 1000;
    auto result = runner.run(request);
    EXPECT_EQ(result.outcome, Outcome::exited);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.standardOutput, std::string(1000, 'x'));
    EXPECT_EQ(result.standardError, "tail\n");
}

// A background descendant that keeps the pipes open must not hold the caller until it ends.
TEST_F(ProcessRunnerTest, ReturnsWhenTheChildEndsEvenIfADescendantHoldsThePipes) {
    auto result = run(script("forks", "sleep 30 & echo $!"));
    ASSERT_EQ(result.outcome, Outcome::exited);
    EXPECT_EQ(result.exitCode, 0);
    // Returned while the descendant is still running, not after it finished.
    pid_t background = std::stoi(result.standardOutput);
    auto stat = orvane::platform::paths::readFile("/proc/" + std::to_string(background) + "/stat");
    ASSERT_TRUE(stat.has_value());
    EXPECT_EQ(stat->find(") Z"), std::string::npos);
    ::kill(background, SIGKILL);
}

TEST_F(ProcessRunnerTest, ProgramsThatCannotStartFailCleanly) {
    auto plain = dir.write("not-executable", "#!/bin/sh\nexit 0\n");
    fs::create_directories(dir / "folder");
    const std::string cases[] = {
        "/nonexistent/program",
        "orvane-no-such-program",
        plain.string(),
        (dir / "folder").string(),
        "",
    };
    for (const auto& executable : cases) {
        SCOPED_TRACE(executable);
        auto result = run(executable);
        EXPECT_EQ(result.outcome, Outcome::failedToStart);
        EXPECT_FALSE(result.startError.empty());
        EXPECT_FALSE(result.succeeded());
    }
}

TEST_F(ProcessRunnerTest, ArgumentsArriveLiterallyWithoutAShell) {
    auto marker = dir / "touched";
    auto show = script("show", R"(for a; do printf '[%s]' "$a"; done)");
    const std::vector<std::string> arguments = {"$(touch " + marker.string() + ")", "a b", "*", "; echo hi", "`id`", ""};
    auto result = run(show, arguments);
    std::string expected;
    for (const auto& a : arguments) expected += "[" + a + "]";
    EXPECT_EQ(result.standardOutput, expected);
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(ProcessRunnerTest, BareNamesUsePathAndExtraEnvironmentIsAdded) {
    ProcessRequest request;
    request.executable = "sh";
    request.arguments = {"-c", R"(printf '%s|%s|%s' "$ORVANE_PROBE" "$ORVANE_HOME_PROBE" "${PATH:+kept}")"};
    request.environment = {"ORVANE_PROBE=a b=c", "ORVANE_HOME_PROBE=first", "ORVANE_HOME_PROBE=second"};
    auto result = runner.run(request);
    EXPECT_EQ(result.outcome, Outcome::exited);
    EXPECT_EQ(result.standardOutput, "a b=c|second|kept");

    request.environment = {"NO_EQUALS_SIGN"};
    EXPECT_EQ(runner.run(request).outcome, Outcome::failedToStart);
}

// Standard input is empty and no descriptor of ours leaks into the child, even one opened without
// close-on-exec.
TEST_F(ProcessRunnerTest, ChildGetsOnlyItsThreeStandardStreams) {
    int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    // No pipeline in the shell: while one is set up, the shell itself briefly holds its ends.
    auto result = run("/bin/sh", {"-c", "cat; ls /proc/$$/fd"});
    ::close(stray);
    EXPECT_EQ(result.outcome, Outcome::exited);
    EXPECT_EQ(result.standardOutput, "0\n1\n2\n");
}

TEST(FakeProcessRunner, RecordsRequestsAndAnswersFromItsHandler) {
    FakeProcessRunner fake;
    ProcessRequest request;
    request.executable = "/usr/bin/shortcuts";
    request.arguments = {"list"};
    EXPECT_TRUE(fake.run(request).succeeded());

    fake.handler = [](const ProcessRequest& r) {
        ProcessResult result;
        result.outcome = Outcome::exited;
        result.exitCode = 1;
        result.standardError = r.arguments.at(0);
        return result;
    };
    EXPECT_EQ(fake.run(request).standardError, "list");
    ASSERT_EQ(fake.requests.size(), 2u);
    EXPECT_EQ(fake.requests[1].executable, "/usr/bin/shortcuts");
}
