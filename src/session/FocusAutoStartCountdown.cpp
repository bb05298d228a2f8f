/*
 * Joins the intent's title and the seconds left, unclamped, into one line.
 */
#include "session/FocusAutoStartCountdown.h"

namespace orvane {

std::string FocusAutoStartCountdown::statusText() const {
    return intent.title() + " starts in " + std::to_string(remainingSeconds) + "s";
}

} // namespace orvane
