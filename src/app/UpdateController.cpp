#include "app/UpdateController.h"

namespace orvane {

void UpdateController::checkForUpdates() {
    // Without an updater nothing can be waiting or checked; a flag set anyway is cleared, as
    // running the installation would.
    hasDeferredInstallation.set(false);
}

} // namespace orvane
