#pragma once

#include "focusmode/ShortcutRunning.h"
#include "platform/runloop/RunLoop.h"

namespace orvane {

// Runs nothing: every run succeeds, the list is empty and whether Do Not Disturb can be switched
// is not known. The answers still come on a later turn
// of the run loop, as every runner's do, so a caller never hears back inside its own call.
class NoopShortcutRunner final : public ShortcutRunning {
public:
    // Null: the main run loop.
    explicit NoopShortcutRunner(platform::RunLoop* loop = nullptr) : loop_(loop) {}

    void run(const std::string&, const std::optional<std::string>&,
             std::function<void(std::optional<ShortcutRunError>)> done) override {
        loop().post([done = std::move(done)] {
            if (done) done(std::nullopt);
        });
    }
    void listShortcuts(std::function<void(std::vector<std::string>, std::optional<ShortcutRunError>)> done) override {
        loop().post([done = std::move(done)] {
            if (done) done({}, std::nullopt);
        });
    }

    void checkDoNotDisturb(std::function<void(std::optional<bool>)> done) override {
        loop().post([done = std::move(done)] {
            if (done) done(std::nullopt);
        });
    }

private:
    platform::RunLoop& loop() const { return loop_ ? *loop_ : platform::RunLoop::main(); }
    platform::RunLoop* loop_;
};

} // namespace orvane
