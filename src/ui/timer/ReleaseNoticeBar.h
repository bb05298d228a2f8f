#pragma once

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

namespace orvane {

class ReleaseNotice;

// The popover's one-line strip that says the program was updated (or that a newer version is on
// offer), with What's New and a dismiss button; both end the notice for the running build.
struct ReleaseNoticeBar {
    ReleaseNotice& notice;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
