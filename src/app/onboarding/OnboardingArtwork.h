#pragma once

#include "app/onboarding/OnboardingStep.h"
#include "model/species/TreeSpecies.h"
#include "platform/ui/View.h"

#include <string>

namespace orvane {

// The left column of the first-run setup: a small illustration of the program's own trees that
// follows the step (three trees to welcome, a display with the user's tree, then a young tree of
// the user's species). Decoration only: hidden from assistive technology.
struct OnboardingArtwork {
    OnboardingStep step = OnboardingStep::welcome;
    TreeSpecies species;

    platform::ui::View body() const;

    // The grown tree: the mature picture, else the main one; the young tree: the sapling picture,
    // else the main one.
    static const std::string& maturePicture(const TreeSpecies& species);
    static const std::string& youngPicture(const TreeSpecies& species);
};

} // namespace orvane
