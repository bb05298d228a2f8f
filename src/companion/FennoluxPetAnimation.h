#pragma once

// Every pose of the companion: a list of sprite-sheet cells, each shown for a fixed time, and
// what happens after the last one. Pure values, rebuilt whenever the pose changes.

#include <optional>
#include <vector>

namespace orvane {

struct FennoluxPetAnimationFrame {
    int row = 0;
    int column = 0;
    double duration = 0;  // seconds
    bool operator==(const FennoluxPetAnimationFrame&) const = default;
};

struct FennoluxPetAnimationPlayback {
    std::vector<FennoluxPetAnimationFrame> frames;
    // Where playback goes on after the last frame; none holds the last frame.
    std::optional<int> loopStartIndex;
    bool operator==(const FennoluxPetAnimationPlayback&) const = default;
};

struct FennoluxPetAnimation {
    enum class Case { look, idle, running, runningRight, runningLeft, waving, jumping, waiting, review };
    Case value = Case::idle;
    // `look` only: one of 16 directions, clockwise from straight up.
    int directionIndex = 0;

    bool operator==(const FennoluxPetAnimation& other) const {
        return value == other.value && (value != Case::look || directionIndex == other.directionIndex);
    }

    static FennoluxPetAnimation look(int directionIndex) { return {Case::look, directionIndex}; }
    static FennoluxPetAnimation idle() { return {Case::idle}; }
    static FennoluxPetAnimation running() { return {Case::running}; }
    static FennoluxPetAnimation runningRight() { return {Case::runningRight}; }
    static FennoluxPetAnimation runningLeft() { return {Case::runningLeft}; }
    static FennoluxPetAnimation waving() { return {Case::waving}; }
    static FennoluxPetAnimation jumping() { return {Case::jumping}; }
    static FennoluxPetAnimation waiting() { return {Case::waiting}; }
    static FennoluxPetAnimation review() { return {Case::review}; }

    // The pose's own frames, every duration multiplied by `durationFactor` (1 or 2).
    std::vector<FennoluxPetAnimationFrame> frames(double durationFactor) const;
    // What the sprite plays: reduced performance doubles every duration (half the frame rate,
    // no frame dropped); reduced motion holds the first frame still.
    FennoluxPetAnimationPlayback playback(bool reducesMotion, bool reducesPerformance) const;
};

// The direction (0…15, clockwise from +dy in sectors of 22.5°) of the offset (dx, dy); 0 for no
// offset at all.
int mouseLookDirectionIndex(double dx, double dy);

} // namespace orvane
