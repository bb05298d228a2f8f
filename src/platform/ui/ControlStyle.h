#pragma once

namespace orvane::platform::ui {

// How controls look, chosen for a subtree with `.toggleStyle(…)`, `.pickerStyle(…)` and the like.

enum class ControlSize { mini, small, regular, large };

enum class ToggleStyle {
    automatic,    // a checkbox
    switchStyle,  // a sliding switch
    checkbox,
};

enum class PickerStyle {
    automatic,  // a pop-up menu
    menu,
    segmented,
};

enum class MenuStyle {
    automatic,         // a bordered button with a chevron
    button,
    borderlessButton,  // the label alone (program-drawn menu faces)
};

enum class TextFieldStyle {
    automatic,  // a rounded border
    roundedBorder,
    plain,      // text and caret only, for fields the program frames itself
};

enum class ScrollIndicatorVisibility {
    automatic,  // shown while scrolling, when the content overflows
    visible,    // shown whenever the content overflows
    hidden,
    never,
};

} // namespace orvane::platform::ui
