#pragma once

#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "updates/ReleaseNotice.h"

namespace orvane {

class UpdateController;

// The updates page: background checks, a check now (or the installation that waits), the
// updater's status, and the installed version with its changelog. It only shows the update
// controller's state and calls its command.
struct UpdateSettingsView {
    UpdateController* updates = nullptr;
    // The running program's version and build: `ReleaseNotice::bundleVersion(BundleVersionInfo::main())`.
    ReleaseNotice::BundleVersion installed;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
