#pragma once

#include "platform/ui/View.h"

namespace orvane {

// What each optional integration reads, keeps and sends. Text only, and one link to the privacy
// notice's part about YouTube.
struct PrivacySettingsView {
    platform::ui::View body() const;
};

} // namespace orvane
