#pragma once

#include "platform/ui/Button.h"

namespace orvane {

// The buttons of the focus card's running look: cream Figtree SemiBold 13 on a faint cream fill
// (stronger while pressed), 36 points high, as wide as the label; compact buttons (the icon
// buttons) sit closer to their label. No hover or disabled look of its own.
struct DashboardFocusCardButtonStyle {
    bool isCompact = false;

    platform::ui::View makeBody(const platform::ui::ButtonConfiguration& configuration) const;
    operator platform::ui::ButtonStyle() const;
};

} // namespace orvane
