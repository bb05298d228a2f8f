#pragma once

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

class UpdateController;

// The updates page: background checks, a check now (or the installation that waits), the
// updater's status, and the installed version with its changelog. It only shows the update
// controller's state and calls its command.
struct UpdateSettingsView {
    // The running program's version and build.
    struct Installed {
        std::string version;
        std::int64_t build = 0;

        // This build's, from the version information the build writes.
        static Installed current();
        // A build number as written: whole decimal digits, a leading "+" allowed; anything else
        // (empty, "abc", "1.2", out of range) is 0.
        static std::int64_t buildNumber(std::string_view text);
    };

    UpdateController* updates = nullptr;
    Installed installed;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
