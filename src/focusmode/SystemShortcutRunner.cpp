#include "focusmode/SystemShortcutRunner.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UUID.h"
#include "platform/runloop/AsyncProcess.h"
#include "platform/shortcuts/DoNotDisturb.h"
#include "platform/shortcuts/ShortcutFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace fs = std::filesystem;

struct SystemShortcutRunner::Shared {
    platform::ProcessRunning* processes;
    platform::RunLoop* loop;
    fs::path tool;
    fs::path inputDirectory;
    std::function<void(std::function<void()>)> background;

    platform::RunLoop& mainLoop() const { return loop ? *loop : platform::RunLoop::main(); }
};

namespace {

using Shared = SystemShortcutRunner::Shared;
using RunDone = std::function<void(std::optional<ShortcutRunError>)>;
using ListDone = std::function<void(std::vector<std::string>, std::optional<ShortcutRunError>)>;

platform::ProcessRunning& programRunner() {
    static platform::SystemProcessRunner runner;
    return runner;
}

// Found once, on first use, and kept for the life of the process.
const fs::path& toolBesideExecutable() {
    static const fs::path tool = platform::paths::executablePath().parent_path() / SystemShortcutRunner::toolName;
    return tool;
}

// What the tool said the user can act on, where the switch failed for such reasons: its
// sentences, without its name, one after the other.
std::string explanationOf(const platform::ProcessResult& result) {
    namespace shortcuts = platform::shortcuts;
    if (result.outcome != platform::ProcessResult::Outcome::exited || result.exitCode != shortcuts::explainedFailureStatus) return {};
    std::string said;
    std::string_view rest = result.standardError;
    while (!rest.empty()) {
        std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        if (!line.starts_with(shortcuts::messagePrefix)) continue;
        line.remove_prefix(shortcuts::messagePrefix.size());
        if (line.empty() || !platform::text::isValidUTF8(line)) continue;
        if (!said.empty()) said += ' ';
        said += line;
    }
    return said;
}

std::optional<ShortcutRunError> errorOf(const platform::ProcessResult& result) {
    using Outcome = platform::ProcessResult::Outcome;
    if (result.succeeded()) return std::nullopt;
    // Ended by a signal, ours at the time limit or anyone's: the shortcut did not finish.
    if (result.outcome == Outcome::timedOut || result.outcome == Outcome::signaled) return ShortcutRunError::timedOut;
    return ShortcutRunError::failed;
}

// The text input travels as a file the tool hands to the shortcut. It is made afresh for each
// run, readable only by us, in the runtime folder; without one, in a private folder of its own.
struct InputFile {
    fs::path path;
    fs::path privateFolder;  // made for this file alone, removed with it
};

void removeInput(const std::optional<InputFile>& file) {
    if (!file) return;
    ::unlink(file->path.c_str());
    if (!file->privateFolder.empty()) ::rmdir(file->privateFolder.c_str());
}

std::optional<InputFile> writeInput(const Shared& shared, const std::string& input) {
    InputFile file;
    fs::path folder = shared.inputDirectory;
    if (folder.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime && runtime[0] == '/') {
            folder = runtime;
        } else {
            std::error_code error;
            std::string pattern = (fs::temp_directory_path(error) / "orvane-shortcuts-XXXXXX").string();
            if (error || !::mkdtemp(pattern.data())) return std::nullopt;
            folder = file.privateFolder = pattern;
        }
    }
    file.path = folder / (std::string(SystemShortcutRunner::inputFilePrefix) + platform::UUID::random().string() + ".txt");
    int fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (!file.privateFolder.empty()) ::rmdir(file.privateFolder.c_str());
        return std::nullopt;
    }
    bool written = platform::shortcuts::writeAll(fd, input);
    written = ::close(fd) == 0 && written;
    if (!written) {
        removeInput(file);
        return std::nullopt;
    }
    return file;
}

// Runs the tool once; `done` hears how it ended, on the run loop.
void execute(const std::shared_ptr<const Shared>& shared, std::vector<std::string> arguments,
             std::function<void(platform::ProcessResult)> done) {
    platform::ProcessRequest request;
    request.executable = (shared->tool.empty() ? toolBesideExecutable() : shared->tool).string();
    request.arguments = std::move(arguments);
    request.timeout = SystemShortcutRunner::timeout;
    request.killGrace = SystemShortcutRunner::killGrace;
    platform::ProcessRunning& processes = shared->processes ? *shared->processes : programRunner();
    platform::RunLoop& loop = shared->mainLoop();
    if (!shared->background) return platform::runAsync(processes, std::move(request), loop, std::move(done));
    shared->background([&processes, &loop, request = std::move(request), done = std::move(done)]() mutable {
        loop.post([result = processes.run(request), done = std::move(done)]() mutable { done(std::move(result)); });
    });
}

void list(const std::shared_ptr<const Shared>& shared, ListDone done) {
    execute(shared, {"list"}, [done = std::move(done)](platform::ProcessResult result) {
        if (auto error = errorOf(result)) return done({}, error);
        done(SystemShortcutRunner::parseListing(result.standardOutput), std::nullopt);
    });
}

} // namespace

SystemShortcutRunner::SystemShortcutRunner() : SystemShortcutRunner(Options{}) {}

SystemShortcutRunner::SystemShortcutRunner(Options options)
    : shared_(std::make_shared<const Shared>(Shared{options.processes, options.loop, std::move(options.tool),
                                                    std::move(options.inputDirectory), std::move(options.background)})) {}

void SystemShortcutRunner::run(const std::string& name, const std::optional<std::string>& input, RunDone done) {
    if (!done) done = [](std::optional<ShortcutRunError>) {};
    platform::RunLoop& loop = shared_->mainLoop();
    // The tool would read such a name as an option of its own.
    if (name.starts_with('-')) return loop.post([done] { done(ShortcutRunError::failed); });

    std::vector<std::string> arguments{"run", name};
    std::optional<InputFile> file;
    if (input) {
        file = writeInput(*shared_, *input);
        if (!file) return loop.post([done] { done(ShortcutRunError::failed); });
        arguments.push_back("--input-path");
        arguments.push_back(file->path.string());
    }
    // The answer may arrive after this runner is gone: everything it needs travels with it.
    execute(shared_, std::move(arguments), [shared = shared_, name, file, done](platform::ProcessResult result) {
        auto error = errorOf(result);
        // The shortcut ran and said why it failed: that is the error.
        if (std::string said = explanationOf(result); !said.empty()) {
            removeInput(file);
            return done(ShortcutRunError(ShortcutRunError::failed, std::move(said)));
        }
        if (error != ShortcutRunError::failed) {
            removeInput(file);
            return done(error);
        }
        // A plain failure may mean there is no such shortcut: the listing tells.
        list(shared, [name, file, done](std::vector<std::string> names, std::optional<ShortcutRunError> listError) {
            removeInput(file);
            bool listed = std::find(names.begin(), names.end(), name) != names.end();
            done(!listError && !listed ? ShortcutRunError::missingShortcut : ShortcutRunError::failed);
        });
    });
}

void SystemShortcutRunner::listShortcuts(ListDone done) {
    if (!done) done = [](std::vector<std::string>, std::optional<ShortcutRunError>) {};
    list(shared_, std::move(done));
}

void SystemShortcutRunner::checkDoNotDisturb(std::function<void(std::optional<bool>)> done) {
    if (!done) done = [](std::optional<bool>) {};
    execute(shared_, {platform::shortcuts::focusAvailableCommand}, [done = std::move(done)](platform::ProcessResult result) {
        if (result.outcome != platform::ProcessResult::Outcome::exited || result.exitCode > 1) return done(std::nullopt);
        done(result.exitCode == 0);
    });
}

std::vector<std::string> SystemShortcutRunner::parseListing(std::string_view output) {
    std::vector<std::string> names;
    if (!platform::text::isValidUTF8(output)) return names;
    std::u32string scalars = platform::text::toUTF32(output);
    auto pieceStart = scalars.begin();
    while (pieceStart != scalars.end()) {
        auto pieceEnd = std::find_if(pieceStart, scalars.end(), platform::shortcuts::isLineBreak);
        // Within a line the only white space left is horizontal: spaces of every kind and tabs.
        auto first = std::find_if_not(pieceStart, pieceEnd, platform::text::isWhitespaceOrNewline);
        auto last = std::find_if_not(std::make_reverse_iterator(pieceEnd), std::make_reverse_iterator(first),
                                     platform::text::isWhitespaceOrNewline).base();
        if (first != last) names.push_back(platform::text::fromUTF32(std::u32string_view(&*first, last - first)));
        pieceStart = pieceEnd == scalars.end() ? pieceEnd : pieceEnd + 1;
    }
    return names;
}

} // namespace orvane
