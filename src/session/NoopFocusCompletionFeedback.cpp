/*
 * Records the names of each planted session and counts requested sounds, while returning the texts
 * FocusCompletionCopy builds, so callers still get full wording.
 */
#include "session/NoopFocusCompletionFeedback.h"

namespace orvane {

FocusCompletionCopy NoopFocusCompletionFeedback::focusCompleted(std::string_view treeName, std::string_view nextBreak,
                                                                bool playsSound) {
    completions.push_back({std::string(treeName), std::string(nextBreak)});
    if (playsSound) ++completionSoundCount;
    return FocusCompletionCopy::focusComplete(treeName, nextBreak);
}

} // namespace orvane
