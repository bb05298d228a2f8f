/*
 * Builds completion texts by joining strings; delivering them is left to the caller. The returned
 * values follow the order of the struct's fields, and as all three are strings, reordering those
 * fields would swap texts without a compile error.
 */
#include "session/FocusCompletionCopy.h"

namespace orvane {

FocusCompletionCopy FocusCompletionCopy::focusComplete(std::string_view treeName, std::string_view nextBreak) {
    std::string line = std::string(treeName) + " planted. " + std::string(nextBreak) + " is ready.";
    return {line, "Focus complete", line};
}

FocusCompletionCopy FocusCompletionCopy::presetComplete(std::string_view presetName, std::int64_t roundCount) {
    std::string name(presetName);
    return {name + " complete", "Preset complete",
            name + " finished after " + std::to_string(roundCount) + " focus rounds."};
}

FocusCompletionCopy FocusCompletionCopy::nextFocusReady(std::string_view presetName, std::int64_t round,
                                                        std::int64_t roundCount) {
    // The round is printed as passed, so callers count from 1.
    std::string focus = "Focus " + std::to_string(round) + " of " + std::to_string(roundCount);
    return {focus + " ready", "Next focus ready", std::string(presetName) + ": " + focus + " is ready when you are."};
}

} // namespace orvane
