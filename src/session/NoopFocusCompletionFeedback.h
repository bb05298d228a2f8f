#pragma once

#include "session/FocusCompletionFeedback.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

// Feedback without effects that only counts what it was asked: for tests and for a program
// without notifications or sound.
class NoopFocusCompletionFeedback final : public FocusCompletionFeedback {
public:
    struct Completion {
        std::string treeName;
        std::string nextBreak;
        bool operator==(const Completion&) const = default;
    };

    void prepare() override { ++prepareCount; }
    FocusCompletionCopy focusCompleted(std::string_view treeName, std::string_view nextBreak, bool playsSound) override;
    FocusCompletionCopy deliver(const FocusCompletionCopy& copy, bool) override { return copy; }
    void playChime() override { ++chimeCount; }
    void playNagAlarm() override { ++nagCount; }

    std::int64_t prepareCount = 0;
    std::vector<Completion> completions;
    std::int64_t chimeCount = 0;
    std::int64_t nagCount = 0;
    std::int64_t completionSoundCount = 0;
};

} // namespace orvane
