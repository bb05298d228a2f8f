#pragma once

// A runner for the System Focus controller's tests: records what it is asked and answers on the
// test's loop, at once or after a delay, with the answers the test chooses.

#include "focusmode/ShortcutRunning.h"
#include "platform/runloop/ManualRunLoop.h"

#include <memory>

namespace orvane::testing {

struct ShortcutRunnerLog {
    explicit ShortcutRunnerLog(platform::ManualRunLoop& l) : loop(l) {}

    struct Run {
        std::string name;
        std::optional<std::string> input;
        bool operator==(const Run&) const = default;
    };

    platform::ManualRunLoop& loop;
    std::vector<Run> runs;
    int listings = 0;

    // How runs end, and after how many seconds (0: on the next turn).
    std::optional<ShortcutRunError> runError;
    double runSeconds = 0;
    // What listings answer.
    std::vector<std::string> shortcuts;
    std::optional<ShortcutRunError> listError;
    double listSeconds = 0;
    // What a check of Do Not Disturb answers.
    std::optional<bool> doNotDisturbAvailable = true;
    int checks = 0;

    std::vector<platform::Timer> pending;

    void answerLater(double seconds, std::function<void()> answer) {
        if (seconds <= 0) return loop.post(std::move(answer));
        pending.push_back(loop.oneShot(seconds, std::move(answer)));
    }
};

class RecordingShortcutRunner final : public ShortcutRunning {
public:
    explicit RecordingShortcutRunner(std::shared_ptr<ShortcutRunnerLog> log) : log_(std::move(log)) {}

    void run(const std::string& name, const std::optional<std::string>& input,
             std::function<void(std::optional<ShortcutRunError>)> done) override {
        log_->runs.push_back({name, input});
        log_->answerLater(log_->runSeconds, [error = log_->runError, done = std::move(done)] { done(error); });
    }
    void listShortcuts(std::function<void(std::vector<std::string>, std::optional<ShortcutRunError>)> done) override {
        ++log_->listings;
        auto names = log_->listError ? std::vector<std::string>{} : log_->shortcuts;
        log_->answerLater(log_->listSeconds,
                          [names, error = log_->listError, done = std::move(done)] { done(names, error); });
    }

    void checkDoNotDisturb(std::function<void(std::optional<bool>)> done) override {
        ++log_->checks;
        log_->answerLater(0, [available = log_->doNotDisturbAvailable, done = std::move(done)] { done(available); });
    }

private:
    std::shared_ptr<ShortcutRunnerLog> log_;
};

} // namespace orvane::testing
