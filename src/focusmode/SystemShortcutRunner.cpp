#include "focusmode/SystemShortcutRunner.h"

#include "platform/runloop/AsyncProcess.h"

#include <sstream>

namespace orvane {

namespace {
std::optional<ShortcutRunError> errorOf(const platform::ProcessResult& result) {
    using Outcome = platform::ProcessResult::Outcome;
    if (result.succeeded()) return std::nullopt;
    if (result.outcome == Outcome::timedOut || result.outcome == Outcome::signaled) return ShortcutRunError::timedOut;
    return ShortcutRunError::failed;
}

platform::ProcessRunning& sharedRunner() {
    static platform::SystemProcessRunner runner;
    return runner;
}
} // namespace

SystemShortcutRunner::SystemShortcutRunner(platform::ProcessRunning* processes, platform::RunLoop* loop)
    : processes_(processes ? *processes : sharedRunner()), loop_(loop ? *loop : platform::RunLoop::main()) {}

void SystemShortcutRunner::execute(std::vector<std::string> arguments, std::function<void(platform::ProcessResult)> done) {
    platform::ProcessRequest request;
    request.executable = toolPath;
    request.arguments = std::move(arguments);
    request.timeout = timeout;
    platform::runAsync(processes_, std::move(request), loop_, std::move(done));
}

void SystemShortcutRunner::run(const std::string& name, const std::optional<std::string>& input,
                               std::function<void(std::optional<ShortcutRunError>)> done) {
    std::vector<std::string> arguments{"run", name};
    // The text input travels as a file the tool reads; without one the shortcut gets none.
    (void)input;
    execute(std::move(arguments), [done = std::move(done)](platform::ProcessResult result) {
        if (done) done(errorOf(result));
    });
}

void SystemShortcutRunner::listShortcuts(
    std::function<void(std::vector<std::string>, std::optional<ShortcutRunError>)> done) {
    execute({"list"}, [done = std::move(done)](platform::ProcessResult result) {
        if (!done) return;
        if (auto error = errorOf(result)) return done({}, error);
        std::vector<std::string> names;
        std::istringstream lines(result.standardOutput);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) names.push_back(line);
        done(std::move(names), std::nullopt);
    });
}

} // namespace orvane
