#pragma once

// Empties every image and texture cache of the forest at once: on the system's memory-pressure
// warnings, whenever the wallpaper windows all go away, and when the dashboard closes. Whatever is
// drawn next is loaded or made again.

#include "platform/observe/Subscription.h"

namespace orvane::platform::system {
struct SystemEvents;
}

namespace orvane {

class ForestRenderingCacheCoordinator {
public:
    // The one coordinator of the process, made on first use.
    static ForestRenderingCacheCoordinator& shared();

    // Purges on every memory-pressure warning of `events` (warning or critical alike) from now on,
    // the tinted copies that shown scenes draw included.
    void watch(platform::system::SystemEvents& events);
    // Empties, in this order: "ORVANE forest UI images", "ORVANE SpriteKit assets", "ORVANE
    // gradients", "ORVANE vignettes", "ORVANE forest contact masks" and "ORVANE sun rays", then lets
    // go of the tinted copies no open scene's last frame drew.
    static void purgeAll();

private:
    platform::Subscription memoryPressureSubscription_;
};

} // namespace orvane
