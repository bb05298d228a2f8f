#pragma once

#include "platform/ui/View.h"

namespace orvane {

// The product's notices and its contact address, as links the desktop opens in the browser or
// the e-mail program.
struct LegalSettingsView {
    platform::ui::View body() const;
};

} // namespace orvane
