/*
 * Picks one screen from a list by scanning it in order, and returns a copy, or none.
 */
#include "platform/display/Screen.h"

namespace orvane::platform::display {

std::optional<Screen> primaryScreen(const std::vector<Screen>& screens) {
    for (const auto& s : screens)
        if (s.isPrimary) return s;
    // Calling front() on an empty vector is undefined, so this check comes first.
    if (screens.empty()) return std::nullopt;
    return screens.front();
}

std::optional<Screen> screenContaining(const std::vector<Screen>& screens, Point p) {
    for (const auto& s : screens)
        if (s.frame.contains(p)) return s;
    return std::nullopt;
}

std::optional<Screen> screenOverlapping(const std::vector<Screen>& screens, const Rect& frame) {
    std::optional<Screen> best;
    // Starting at 0 with a strict comparison leaves out screens whose overlap has no area.
    double bestArea = 0;
    for (const auto& s : screens) {
        double area = s.frame.intersection(frame).area();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    return best;
}

} // namespace orvane::platform::display
