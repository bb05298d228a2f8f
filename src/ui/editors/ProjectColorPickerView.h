#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

#include <string>

namespace orvane {

// The "Color" block of the project editor: the seven preset swatches and a custom colour well,
// marking the one that matches. It reads the caller's colour text (anything: lower case, no "#",
// no colour at all, which reads as #4F8EF7) and writes it only when the user chooses: a swatch
// writes its hex as listed, the well the picked colour's "#RRGGBB". It never normalises the text
// on its own.
struct ProjectColorPickerView {
    platform::ui::Binding<std::string> selectedHex;

    platform::ui::View body() const;
};

} // namespace orvane
