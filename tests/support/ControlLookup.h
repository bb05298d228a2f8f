#pragma once

// Finding a control in a view tree as assistive technology reads it.

#include "platform/ui/ViewDriver.h"

#include <string>
#include <string_view>

namespace orvane::testing {

// The control of a kind ("Toggle", "TextField", "Stepper", "Picker", "Button", …) that assistive
// technology reads under `label`; the row titles around controls carry the same words.
inline platform::ui::Inspected control(platform::ui::ViewDriver& d, std::string_view kind, std::string_view label) {
    return d.root().find([kind, label](const platform::ui::Node& n) {
        return std::string_view(n.kindName()) == kind && n.accessibility.label && *n.accessibility.label == label;
    });
}
// What a text field shows.
inline std::string shownIn(platform::ui::ViewDriver& d, std::string_view label) {
    return control(d, "TextField", label).accessibility().value.value_or("");
}

} // namespace orvane::testing
