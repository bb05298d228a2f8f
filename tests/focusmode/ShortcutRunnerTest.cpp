/*
 * Checks how SystemShortcutRunner turns a request into runs of a command-line tool, and that
 * NoopShortcutRunner answers without one. The fixture puts a fake process runner underneath: its
 * handler looks at the input file while the tool would be reading it, then returns the canned
 * result for a run or a listing. Background work is done inline, but answers wait on the manual
 * loop, so a test makes its call, turns the loop and then compares the outcome, the recorded
 * requests and the files left behind.
 */
#include "focusmode/NoopShortcutRunner.h"
#include "focusmode/SystemShortcutRunner.h"

#include "platform/foundation/Paths.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>

namespace shortcut_runner_test {

using namespace orvane;
using platform::FakeProcessRunner;
using platform::ManualRunLoop;
using platform::ProcessRequest;
using platform::ProcessResult;
using Outcome = ProcessResult::Outcome;

namespace {

// The defaults describe an exit with code 0 and no output. The signal comes last because only the
// ends brought about by a signal pass one.
ProcessResult ended(Outcome outcome, int exitCode = 0, std::string output = {}, int signal = 0) {
    ProcessResult result;
    result.outcome = outcome;
    result.exitCode = exitCode;
    result.signal = signal;
    result.standardOutput = std::move(output);
    return result;
}
ProcessResult exited(int code, std::string output = {}) { return ended(Outcome::exited, code, std::move(output)); }
// The text goes to standard error, not standard output: explanations are looked for there, while
// the listing is parsed from standard output.
ProcessResult said(int code, std::string error) {
    ProcessResult result = exited(code);
    result.standardError = std::move(error);
    return result;
}

// The runner on a fake process runner whose children run at once; answers still come through
// the loop.
struct RunnerFixture : ::testing::Test {
    ManualRunLoop loop;
    FakeProcessRunner processes;
    orvane::testing::TempDirectory runtime;
    // What the tool answers to "run" and to "list".
    ProcessResult runAnswer = exited(0);
    ProcessResult listAnswer = exited(0);
    // The input file as the tool saw it while it ran.
    std::optional<std::string> inputSeen;
    // Permission bits of that file, taken during the run because the file is gone afterwards. It
    // stays 0 when no run carried an input.
    mode_t inputMode = 0;

    // Installs the handler and wires a runner to the fixture's fake, loop and temporary folder.
    // The handler reads runAnswer and listAnswer when it is called, so a test may change them
    // after the runner exists.
    std::unique_ptr<SystemShortcutRunner> makeRunner() {
        processes.handler = [this](const ProcessRequest& request) {
            if (request.arguments.at(0) == "list") return listAnswer;
            // Only a run with input has four arguments: "run", the name, "--input-path" and the
            // path. A run without input has two and leaves inputSeen as it was.
            if (request.arguments.size() == 4) {
                inputSeen = platform::paths::readFile(request.arguments[3]);
                struct stat info {};
                // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a
                // comparison with 0600 rules those out too.
                if (::stat(request.arguments[3].c_str(), &info) == 0) inputMode = info.st_mode & 07777;
            }
            return runAnswer;
        };
        SystemShortcutRunner::Options options;
        options.processes = &processes;
        options.loop = &loop;
        options.tool = "/opt/orvane/bin/orvane-shortcuts";
        options.inputDirectory = runtime.path();
        // Does the work on the caller's stack instead of another thread, so the tests need neither
        // locks nor waiting.
        options.background = [](std::function<void()> task) { task(); };
        return std::make_unique<SystemShortcutRunner>(std::move(options));
    }

    // Runs a shortcut and returns its outcome once the loop has delivered it (exactly once).
    std::optional<ShortcutRunError> run(const std::string& name, std::optional<std::string> input) {
        auto runner = makeRunner();
        int answers = 0;
        std::optional<ShortcutRunError> outcome;
        runner->run(name, input, [&](std::optional<ShortcutRunError> error) {
            ++answers;
            outcome = error;
        });
        // The fake tool ends without delay, so this shows that the runner itself holds the answer
        // back until the loop turns.
        EXPECT_EQ(answers, 0) << "answered inside the call";
        loop.runUntilIdle();
        EXPECT_EQ(answers, 1);
        return outcome;
    }

    // Names of whatever is in the input folder; an empty result after a run means that the runner
    // removed its file.
    std::vector<std::string> runtimeFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(runtime.path())) names.push_back(entry.path().filename());
        return names;
    }
};

} // namespace

// Goes through a success and a failure, since the file has to disappear in both cases. A failed
// run is followed by a listing, so there may be more than one request and only the front one is
// examined.
TEST_F(RunnerFixture, InputTravelsAsAPrivateFileThatIsGoneAfterwards) {
    for (ProcessResult answer : {exited(0), exited(1)}) {
        processes.requests.clear();
        runAnswer = answer;
        inputSeen.reset();
        run("ORVANE Focus", "on");
        ASSERT_GE(processes.requests.size(), 1u);
        const ProcessRequest& request = processes.requests.front();
        EXPECT_EQ(request.executable, "/opt/orvane/bin/orvane-shortcuts");
        ASSERT_EQ(request.arguments.size(), 4u);
        EXPECT_EQ(request.arguments[0], "run");
        EXPECT_EQ(request.arguments[1], "ORVANE Focus");
        EXPECT_EQ(request.arguments[2], "--input-path");
        std::filesystem::path file = request.arguments[3];
        EXPECT_EQ(file.parent_path(), runtime.path());
        // The name carries a random (version 4) UUID in upper case: its third group starts with 4
        // and its fourth with 8, 9, A or B.
        EXPECT_TRUE(std::regex_match(file.filename().string(),
                                     std::regex("orvane-shortcut-input-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\.txt")))
            << file;
        EXPECT_EQ(inputSeen, "on");
        EXPECT_EQ(inputMode, 0600u);
        // Eight seconds until the tool is terminated and two more until it is killed, which gives
        // the ends at 8 s and 10 s in the outcome table.
        EXPECT_EQ(request.timeout, 8.0);
        EXPECT_EQ(request.killGrace, 2.0);
        EXPECT_TRUE(runtimeFiles().empty());
    }
}

// The spaces around the name reach the tool untouched, and without an input there is neither an
// --input-path pair nor a file.
TEST_F(RunnerFixture, WithoutInputOnlyTheNameIsPassed) {
    EXPECT_EQ(run(" Work Focus ", std::nullopt), std::nullopt);
    ASSERT_EQ(processes.requests.size(), 1u);
    EXPECT_EQ(processes.requests[0].arguments, (std::vector<std::string>{"run", " Work Focus "}));
    EXPECT_TRUE(runtimeFiles().empty());
}

TEST_F(RunnerFixture, AnInputThatCannotBeWrittenFailsBeforeTheToolStarts) {
    auto runner = makeRunner();
    SystemShortcutRunner::Options options;
    options.processes = &processes;
    options.loop = &loop;
    // This folder is never created, so writing the input file fails. The empty request list below
    // then shows that the file is written before the tool is started.
    options.inputDirectory = runtime / "missing";
    options.background = [](std::function<void()> task) { task(); };
    SystemShortcutRunner unwritable(std::move(options));
    std::optional<ShortcutRunError> outcome;
    unwritable.run("ORVANE Focus", "on", [&](std::optional<ShortcutRunError> error) { outcome = error; });
    loop.runUntilIdle();
    EXPECT_EQ(outcome, ShortcutRunError::failed);
    EXPECT_TRUE(processes.requests.empty());
}

// How the tool ended decides the error; a plain failure is checked against the listing.
TEST_F(RunnerFixture, OutcomeTable) {
    // toolRuns counts the processes started: 1 when the run's own result settles the error, 2 when
    // the listing had to be asked as well.
    struct Case {
        const char* situation;
        ProcessResult run;
        ProcessResult list;
        std::optional<ShortcutRunError> want;
        std::size_t toolRuns;
    };
    // With exit code 1, a listing of "Other" makes "Work" missing, while "Other" and "Work" make
    // it a plain failure; a listing that cannot be had proves nothing, so the error stays failed.
    // With exit code 3, the lines that start with "orvane-shortcuts: " lose that prefix and are
    // joined by a space, and "noise" is dropped. The same prefix after exit code 1 is not taken as
    // an explanation.
    const Case cases[] = {
        {"exits 0", exited(0), exited(0), std::nullopt, 1},
        {"exits non-zero, not listed", exited(1), exited(0, "Other\n"), ShortcutRunError::missingShortcut, 2},
        {"exits non-zero, listed", exited(1), exited(0, "Other\nWork\n"), ShortcutRunError::failed, 2},
        {"exits non-zero, listing fails", exited(1), exited(1), ShortcutRunError::failed, 2},
        {"exits non-zero, listing times out", exited(1), ended(Outcome::timedOut, -1, {}, SIGTERM),
         ShortcutRunError::failed, 2},
        {"cannot start, not listed", ended(Outcome::failedToStart, -1), exited(0), ShortcutRunError::missingShortcut, 2},
        {"terminated at 8 s", ended(Outcome::timedOut, -1, {}, SIGTERM), exited(0), ShortcutRunError::timedOut, 1},
        {"killed at 10 s", ended(Outcome::timedOut, -1, {}, SIGKILL), exited(0), ShortcutRunError::timedOut, 1},
        {"killed by another signal", ended(Outcome::signaled, -1, {}, SIGSEGV), exited(0), ShortcutRunError::timedOut, 1},
        // The tool's own sentences about why are what the user reads; nothing else it printed is.
        {"explains why", said(3, "orvane-shortcuts: The saved file is damaged.\nnoise\norvane-shortcuts: It is kept aside.\n"),
         exited(0), ShortcutRunError(ShortcutRunError::failed, "The saved file is damaged. It is kept aside."), 1},
        {"explains nothing", said(3, "a shortcut's own complaint\n"), exited(0, "Work\n"), ShortcutRunError::failed, 2},
        {"not ours to explain", said(1, "orvane-shortcuts: this desktop offers no way\n"), exited(0, "Work\n"), ShortcutRunError::failed, 2},
    };
    for (const auto& c : cases) {
        processes.requests.clear();
        runAnswer = c.run;
        listAnswer = c.list;
        EXPECT_EQ(run("Work", std::nullopt), c.want) << c.situation;
        EXPECT_EQ(processes.requests.size(), c.toolRuns) << c.situation;
        if (c.toolRuns == 2) {
            EXPECT_EQ(processes.requests[1].arguments, std::vector<std::string>{"list"});
        }
    }

    // Listing on its own passes the tool's failure on.
    auto runner = makeRunner();
    for (auto [answer, want] : {std::pair{exited(3), ShortcutRunError::failed},
                                {ended(Outcome::timedOut, -1, {}, SIGKILL), ShortcutRunError::timedOut}}) {
        listAnswer = answer;
        std::optional<ShortcutRunError> outcome;
        runner->listShortcuts([&](std::vector<std::string>, std::optional<ShortcutRunError> error) { outcome = error; });
        loop.runUntilIdle();
        EXPECT_EQ(outcome, want);
    }
}

// The existence check compares exactly: a name with surrounding spaces is not the trimmed one.
TEST_F(RunnerFixture, NamesAreComparedUntrimmed) {
    runAnswer = exited(1);
    listAnswer = exited(0, "Work\n");
    // The listing holds "Work" and the request is " Work". A comparison that trimmed would find it
    // and report failed instead of missingShortcut.
    EXPECT_EQ(run(" Work", std::nullopt), ShortcutRunError::missingShortcut);
    EXPECT_EQ(processes.requests[0].arguments[1], " Work");
}

// Without a runtime folder the file goes into a private folder of its own, which goes with it.
TEST_F(RunnerFixture, WithoutARuntimeFolderTheInputGetsAPrivateFolder) {
    orvane::testing::ScopedEnvironment environment;
    // The options below name no input directory, so with this variable unset the runner has no
    // runtime folder to fall back on.
    environment.set("XDG_RUNTIME_DIR", std::nullopt);
    auto runner = makeRunner();
    SystemShortcutRunner::Options options;
    options.processes = &processes;
    options.loop = &loop;
    options.background = [](std::function<void()> task) { task(); };
    mode_t folderMode = 0;
    processes.handler = [&](const ProcessRequest& request) {
        struct stat info {};
        // lstat does not follow symbolic links, so the directory check below holds for the folder
        // itself and not for a link to one. The whole mode is kept because that check needs the
        // type bits.
        if (::lstat(std::filesystem::path(request.arguments.at(3)).parent_path().c_str(), &info) == 0)
            folderMode = info.st_mode;
        inputSeen = platform::paths::readFile(request.arguments.at(3));
        return exited(0);
    };
    // Starts as an error, so that the empty outcome expected below can only come from an answer.
    std::optional<ShortcutRunError> outcome = ShortcutRunError::failed;
    // The runner is a temporary that is destroyed at the end of this statement, before the loop
    // runs, so the answer has to arrive without it.
    SystemShortcutRunner(std::move(options)).run("ORVANE Focus", "off", [&](auto error) { outcome = error; });
    loop.runUntilIdle();
    EXPECT_EQ(outcome, std::nullopt);
    EXPECT_EQ(inputSeen, "off");
    EXPECT_TRUE(S_ISDIR(folderMode));
    EXPECT_EQ(folderMode & 0777, 0700u);
    std::filesystem::path folder = std::filesystem::path(processes.requests.at(0).arguments.at(3)).parent_path();
    EXPECT_EQ(folder.parent_path(), std::filesystem::temp_directory_path());
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// The tool could take a name with a leading dash for an option, so the runner turns it down before
// it writes the input file or starts a process. The answer still comes through the loop, as the
// run helper checks.
TEST_F(RunnerFixture, ANameLikeAnOptionFailsWithoutAnyProcess) {
    EXPECT_EQ(run("-x", "on"), ShortcutRunError::failed);
    EXPECT_TRUE(processes.requests.empty());
    EXPECT_TRUE(runtimeFiles().empty());
}

// Besides \n and \r\n, the characters U+2028, U+2029 and U+0085 end a line, and U+00A0 and U+3000
// are trimmed like spaces and tabs. Blank lines are dropped, spaces inside a name stay, and a
// repeated name is kept: "Work On" comes out both first and last.
TEST(ShortcutListing, SplitsAtEveryLineBreakAndTrimsHorizontalSpace) {
    std::string output = "Work On\n\n  Work Off\t\r\n\r\n\tRead\u2028 \u00A0Deep Work\u3000\nLast\u0085\u2029Work On";
    EXPECT_EQ(SystemShortcutRunner::parseListing(output),
              (std::vector<std::string>{"Work On", "Work Off", "Read", "Deep Work", "Last", "Work On"}));
    EXPECT_TRUE(SystemShortcutRunner::parseListing("").empty());
    EXPECT_TRUE(SystemShortcutRunner::parseListing(" \n\t\r\n").empty());
    // The bytes FF and FE never occur in UTF-8. One bad line empties the whole listing, including
    // the readable names around it.
    EXPECT_TRUE(SystemShortcutRunner::parseListing("Work\n\xff\xfe\nRead\n").empty());
}

TEST_F(RunnerFixture, ListingDeliversParsedNames) {
    listAnswer = exited(0, "A\r\nB\n");
    auto runner = makeRunner();
    std::vector<std::string> names;
    runner->listShortcuts([&](std::vector<std::string> n, std::optional<ShortcutRunError>) { names = std::move(n); });
    EXPECT_TRUE(names.empty());
    loop.runUntilIdle();
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
}

// Both calls report success and the listing is empty, but only once the loop turns. A sum of zero
// before that shows that neither callback ran inside its call.
TEST(NoopShortcutRunner, AnswersOnALaterTurnWithoutStartingAnything) {
    ManualRunLoop loop;
    NoopShortcutRunner runner(&loop);
    int runs = 0, lists = 0;
    runner.run("ORVANE Focus", "on", [&](std::optional<ShortcutRunError> error) {
        EXPECT_FALSE(error);
        ++runs;
    });
    runner.listShortcuts([&](std::vector<std::string> names, std::optional<ShortcutRunError> error) {
        EXPECT_TRUE(names.empty());
        EXPECT_FALSE(error);
        ++lists;
    });
    EXPECT_EQ(runs + lists, 0);
    loop.runUntilIdle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(lists, 1);
}

} // namespace shortcut_runner_test
