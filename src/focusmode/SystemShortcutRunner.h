#pragma once

#include "focusmode/ShortcutRunning.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/runloop/RunLoop.h"

namespace orvane {

// Runs shortcuts through the command-line tool "/usr/bin/shortcuts" as a child process, with a
// time limit of 8 seconds. Where the tool is missing every run fails.
class SystemShortcutRunner final : public ShortcutRunning {
public:
    static constexpr const char* toolPath = "/usr/bin/shortcuts";
    static constexpr double timeout = 8;

    // Null arguments take the program's own process runner and the main run loop.
    explicit SystemShortcutRunner(platform::ProcessRunning* processes = nullptr, platform::RunLoop* loop = nullptr);

    void run(const std::string& name, const std::optional<std::string>& input,
             std::function<void(std::optional<ShortcutRunError>)> done) override;
    void listShortcuts(std::function<void(std::vector<std::string>, std::optional<ShortcutRunError>)> done) override;

private:
    void execute(std::vector<std::string> arguments, std::function<void(platform::ProcessResult)> done);

    platform::ProcessRunning& processes_;
    platform::RunLoop& loop_;
};

} // namespace orvane
