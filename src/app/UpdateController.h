#pragma once

// The program's updates. There is no update framework on this desktop, so updates are unavailable
// in every build: the controller says so, can never check and has nothing waiting to install. The
// update settings page, the main menu and first-run setup show its published state.

#include "platform/observe/Published.h"

#include <string>

namespace orvane {

class UpdateController {
public:
    platform::Published<bool> isAvailable{false};
    platform::Published<std::string> status{"Updates are unavailable in this build."};
    // An update is ready and waits until no session, routine run or pending break is active.
    platform::Published<bool> hasDeferredInstallation{false};
    platform::Published<bool> canCheckForUpdates{false};
    // Whether the updater checks in the background.
    platform::Published<bool> automaticallyChecksForUpdates{false};

    // Runs a waiting installation, else asks the updater to check now.
    void checkForUpdates();
};

} // namespace orvane
