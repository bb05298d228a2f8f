#pragma once

#include "focusmode/ShortcutRunning.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/runloop/RunLoop.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace orvane {

// Runs and lists shortcuts through the program's shortcuts tool, "orvane-shortcuts" beside the
// program's own executable, as a child process that is asked to stop at 8 seconds and killed at
// 10. The child runs on a thread of its own; the answer comes back on the run loop.
class SystemShortcutRunner final : public ShortcutRunning {
public:
    static constexpr const char* toolName = "orvane-shortcuts";
    static constexpr double timeout = 8;
    static constexpr double killGrace = 2;
    static constexpr std::string_view inputFilePrefix = "orvane-shortcut-input-";

    struct Options {
        // Null: the program's own process runner.
        platform::ProcessRunning* processes = nullptr;
        // Null: the main run loop.
        platform::RunLoop* loop = nullptr;
        // Empty: the tool beside the running executable.
        std::filesystem::path tool{};
        // Where input files go. Empty: $XDG_RUNTIME_DIR, else a private folder made for each run.
        std::filesystem::path inputDirectory{};
        // Runs the blocking child off the main thread. Empty: a thread for each child. Tests pass
        // one that runs it at once.
        std::function<void(std::function<void()>)> background{};
    };

    SystemShortcutRunner();
    explicit SystemShortcutRunner(Options options);

    void run(const std::string& name, const std::optional<std::string>& input,
             std::function<void(std::optional<ShortcutRunError>)> done) override;
    void listShortcuts(std::function<void(std::vector<std::string>, std::optional<ShortcutRunError>)> done) override;
    // The tool's "focus-available": status 0 is yes, 1 no, anything else unknown.
    void checkDoNotDisturb(std::function<void(std::optional<bool>)> done) override;

    // The tool's names from its output: split at line breaks (CR LF counts as one), trimmed of
    // horizontal white space, blank lines dropped, in order. Output that is not UTF-8 lists nothing.
    static std::vector<std::string> parseListing(std::string_view output);

    struct Shared;

private:
    std::shared_ptr<const Shared> shared_;
};

} // namespace orvane
