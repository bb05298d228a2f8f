#pragma once

// Child processes without a shell: posix_spawn with an argv array, stdin from /dev/null,
// close-on-exec everywhere, both output pipes drained with poll, and time limits enforced through
// a pidfd so that a reused pid is never signalled.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <spawn.h>

namespace orvane::platform {

// A child spawned with `attributes` starts with default signal handling and nothing blocked,
// whatever the spawning thread has (the program's main thread blocks its quit signals). The
// caller adds POSIX_SPAWN_SETSIGDEF and POSIX_SPAWN_SETSIGMASK to the attributes' flags.
void resetSignals(posix_spawnattr_t& attributes);

struct ProcessRequest {
    std::string executable;               // an absolute path, or a name looked up on PATH
    std::vector<std::string> arguments;   // without the executable itself
    // Extra environment entries ("NAME=value") added to the parent's environment.
    std::vector<std::string> environment;
    // Seconds until SIGTERM; none waits for as long as the child runs.
    std::optional<double> timeout;
    // Seconds after SIGTERM until SIGKILL.
    double killGrace = 2.0;
    // Output beyond this many bytes per stream is drained and dropped.
    std::size_t outputLimit = 16 * 1024 * 1024;
};

struct ProcessResult {
    enum class Outcome { exited, signaled, timedOut, failedToStart };
    Outcome outcome = Outcome::failedToStart;
    int exitCode = -1;          // when exited
    int signal = 0;             // when signaled or timedOut
    std::string standardOutput;
    std::string standardError;
    std::string startError;     // when failedToStart: why

    bool succeeded() const { return outcome == Outcome::exited && exitCode == 0; }
};

class ProcessRunning {
public:
    virtual ~ProcessRunning() = default;
    // Blocks until the child has ended; call it off the main thread.
    virtual ProcessResult run(const ProcessRequest& request) = 0;
};

class SystemProcessRunner final : public ProcessRunning {
public:
    ProcessResult run(const ProcessRequest& request) override;
};

// Answers from a table in tests and records every request.
class FakeProcessRunner final : public ProcessRunning {
public:
    std::function<ProcessResult(const ProcessRequest&)> handler;
    std::vector<ProcessRequest> requests;
    ProcessResult run(const ProcessRequest& request) override;
};

// Starts `argv` (argv[0] is the executable's path; no PATH look-up, no shell) detached from this
// process: in a session of its own, stdin, stdout and stderr on /dev/null, default signal handling
// with nothing blocked, and no descriptor of ours but `passed` (each pair: our descriptor, the
// number the child gets it as, 3 or more). Nothing waits for the child. Its pid, or -1 with the
// reason in `error`.
int spawnDetached(const std::vector<std::string>& argv, const std::vector<std::pair<int, int>>& passed = {},
                  std::string* error = nullptr);

} // namespace orvane::platform
