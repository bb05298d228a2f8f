#pragma once

// The two-segment switch of the World page: the live world or its chapters. Over the live
// picture it keeps light text on a dark translucent track; on the chapters page it follows the
// appearance.

#include "platform/ui/Binding.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"
#include "ui/dashboard/DashboardWorldSection.h"

namespace orvane {

struct WorldSectionSwitch {
    platform::ui::Binding<DashboardWorldSection> selection;
    bool onMap = false;

    platform::ui::View body() const;

    struct SegmentColors {
        platform::ui::Color text;
        platform::ui::Color background;
    };
    static SegmentColors segmentColors(bool onMap, bool isSelected);
    static platform::ui::Color trackColor(bool onMap);
};

} // namespace orvane
