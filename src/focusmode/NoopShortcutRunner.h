#pragma once

#include "focusmode/ShortcutRunning.h"

namespace orvane {

// Runs nothing: every run succeeds at once and the list is empty.
class NoopShortcutRunner final : public ShortcutRunning {
public:
    void run(const std::string&, const std::optional<std::string>&,
             std::function<void(std::optional<ShortcutRunError>)> done) override {
        if (done) done(std::nullopt);
    }
    void listShortcuts(std::function<void(std::vector<std::string>, std::optional<ShortcutRunError>)> done) override {
        if (done) done({}, std::nullopt);
    }
};

} // namespace orvane
