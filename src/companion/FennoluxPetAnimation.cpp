/*
 * Turns a pose into timed sprite cells and a loop point. The frames method lists the pose's own
 * cells with scaled durations; playback starts from that list, then repeats it or appends other
 * cells and picks where looping resumes. Nothing is stored between calls.
 */
#include "companion/FennoluxPetAnimation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

namespace {

using Case = FennoluxPetAnimation::Case;

// A row's frames: `count` columns from 0, each `step` seconds long, the last `last`.
void appendRow(std::vector<FennoluxPetAnimationFrame>& out, int row, int count, double step, double last, double factor) {
    for (int column = 0; column < count; ++column)
        out.push_back({row, column, (column + 1 == count ? last : step) * factor});
}

void appendIdle(std::vector<FennoluxPetAnimationFrame>& out, double factor) {
    static constexpr double idle[] = {0.28, 0.11, 0.11, 0.14, 0.14, 0.32};
    // The table adds up to 1.1 seconds; times 6, one idle round lasts 6.6 seconds, or 13.2 at
    // factor 2.
    for (int column = 0; column < 6; ++column) out.push_back({0, column, idle[column] * 6 * factor});
}

void repeat(std::vector<FennoluxPetAnimationFrame>& out, const std::vector<FennoluxPetAnimationFrame>& frames, int times) {
    for (int i = 0; i < times; ++i) out.insert(out.end(), frames.begin(), frames.end());
}

} // namespace

std::vector<FennoluxPetAnimationFrame> FennoluxPetAnimation::frames(double factor) const {
    std::vector<FennoluxPetAnimationFrame> out;
    switch (value) {
    case Case::idle: appendIdle(out, factor); break;
    case Case::running: appendRow(out, 7, 6, 0.12, 0.22, factor); break;
    case Case::runningRight: appendRow(out, 1, 8, 0.12, 0.22, factor); break;
    case Case::runningLeft: appendRow(out, 2, 8, 0.12, 0.22, factor); break;
    case Case::waving: appendRow(out, 3, 4, 0.14, 0.28, factor); break;
    case Case::jumping: appendRow(out, 4, 5, 0.14, 0.28, factor); break;
    case Case::waiting: appendRow(out, 6, 6, 0.15, 0.26, factor); break;
    case Case::review: appendRow(out, 8, 6, 0.15, 0.28, factor); break;
    case Case::look: {
        // The row is chosen before clamping, so far-out indices land on the first or last cell.
        int column = std::clamp(directionIndex, 0, 15) & 7;
        // Index 11 gives row 10, column 3; 20 gives row 10, column 7; -4 gives row 9, column 0.
        out.push_back({directionIndex < 8 ? 9 : 10, column, 0});
        break;
    }
    }
    return out;
}

FennoluxPetAnimationPlayback FennoluxPetAnimation::playback(bool reducesMotion, bool reducesPerformance) const {
    double factor = reducesPerformance ? 2.0 : 1.0;
    auto own = frames(factor);
    // A single frame has nothing to loop, so it is held like the still frame of reduced motion.
    if (reducesMotion || own.size() < 2) {
        if (own.size() >= 2) own.resize(1);
        return {std::move(own), std::nullopt};
    }
    FennoluxPetAnimationPlayback p;
    switch (value) {
    case Case::idle:
    case Case::runningRight:
    case Case::runningLeft:
        p.frames = std::move(own);
        p.loopStartIndex = 0;
        break;
    case Case::running:
        p.frames = std::move(own);
        appendIdle(p.frames, factor);
        // Skips the 6 running cells, so the run plays once and then idles.
        p.loopStartIndex = 6;
        break;
    case Case::waving:
        repeat(p.frames, own, 3);
        // Three rounds of 4 cells make 12, so looping starts at the first idle cell; the 6-cell
        // poses below use 18 likewise.
        p.loopStartIndex = 12;
        appendIdle(p.frames, factor);
        break;
    case Case::waiting:
    case Case::review:
        repeat(p.frames, own, 3);
        p.loopStartIndex = 18;
        appendIdle(p.frames, factor);
        break;
    case Case::jumping:
        // After the jump it keeps the celebration going with the row-8 frames.
        p.frames = std::move(own);
        appendRow(p.frames, 8, 6, 0.15, 0.28, factor);
        p.loopStartIndex = 5;
        break;
    case Case::look: p.frames = std::move(own); break;
    }
    return p;
}

// Passing dx first to atan2 puts 0° at +dy and turns clockwise. Adding half a sector centres each
// direction on its angle: (1, 0) is 90°, and 101.25 / 22.5 floors to 4. At 350° the result is 16,
// which the remainder wraps to 0. NaN offsets give 0.
int mouseLookDirectionIndex(double dx, double dy) {
    if (dx == 0 && dy == 0) return 0;
    double angle = std::atan2(dx, dy) * 180.0 / std::numbers::pi;
    if (angle < 0) angle += 360;
    double sector = std::floor((angle + 11.25) / 22.5);
    if (!std::isfinite(sector)) return 0;
    return static_cast<int>(static_cast<long long>(sector) % 16);
}

} // namespace orvane
