#pragma once

#include "platform/ui/View.h"

namespace orvane {

// The editors' card look (`roundedCardBackground`): the content on a radius-18 `surface` card
// outlined 1 point in `border`, without adding any space around it.
//   content.padding(24).modifier(RoundedCardBackground{})
struct RoundedCardBackground {
    platform::ui::View body(const platform::ui::View& content) const;
};

} // namespace orvane
