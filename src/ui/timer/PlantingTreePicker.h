#pragma once

// The tree of the next focus, drawn small on the planting dial, and the picker in which the user
// chooses its species: a rounded panel over the dial with a strip of species buttons and two
// chevrons that walk it one species at a time.

#include "model/species/TreeSpecies.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane {

// The square scene of the miniature and the round landscape centred in it.
struct MiniaturePlantingLayout {
    double sceneSize = 168;
    double miniatureSize = 150;

    // The landscape's square, centred in the scene.
    platform::ui::Rect miniatureRect() const {
        double inset = (sceneSize - miniatureSize) / 2;
        return {inset, inset, miniatureSize, miniatureSize};
    }
    bool operator==(const MiniaturePlantingLayout&) const = default;
};

// The round landscape behind the tree: the dial's face with two low hills across its lower part
// and, when asked, the tree's shadow at three quarters of its height. Hidden from assistive
// technology.
struct TreeMiniatureBackdrop {
    MiniaturePlantingLayout layout;
    bool showsTreeShadow = true;

    platform::ui::View body() const;
};

// One species in the picker's strip: its tree over its name, 56 × 48.
struct PlantingTreePickerButton {
    TreeSpecies species;
    bool isSelected = false;
    platform::ui::Color accentColor;
    std::function<void()> action;

    platform::ui::View body(platform::ui::Context& context) const;
};

// The tree in the middle of the dial: a faint fill while pressed.
struct PlantingHeroTreeButtonStyle {
    platform::ui::View makeBody(const platform::ui::ButtonConfiguration& configuration) const;
    operator platform::ui::ButtonStyle() const;
};

// The species name under the dial: moss while hovered, focused or open, with a moss ring while
// focused.
struct PlantingTreeLabelButtonStyle {
    bool isHovered = false;
    bool isFocused = false;
    bool isSelected = false;

    platform::ui::View makeBody(const platform::ui::ButtonConfiguration& configuration) const;
    operator platform::ui::ButtonStyle() const;
};

// A species button of the strip: a surface tile while selected, hovered or pressed, outlined in
// moss when focused, else in the accent when selected, else faintly when hovered.
struct PlantingTreePickerButtonStyle {
    bool isSelected = false;
    bool isHovered = false;
    bool isFocused = false;
    platform::ui::Color accentColor;

    platform::ui::View makeBody(const platform::ui::ButtonConfiguration& configuration) const;
    operator platform::ui::ButtonStyle() const;
};

// The image of a species: its mature stage, else its general image.
const std::string& plantingImagePath(const TreeSpecies& species);

} // namespace orvane
