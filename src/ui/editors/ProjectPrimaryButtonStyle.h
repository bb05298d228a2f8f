#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace orvane {

// The filled button of the project editors (Create Project, Save Changes, New Project): the label
// in bold on the accent, the fill at 0.75 and the whole button at 0.9 while pressed, and the
// whole button at half while disabled.
struct ProjectPrimaryButtonStyle {
    platform::ui::View makeBody(const platform::ui::ButtonConfiguration& configuration) const;
    operator platform::ui::ButtonStyle() const;
};

} // namespace orvane
