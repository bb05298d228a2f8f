#include "app/windows/ClosedWindowMemory.h"

#include "platform/ui/ResourceCaches.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"

#include <malloc.h>

namespace orvane {

void releaseClosedWindowMemory() {
    platform::ui::purgeResourceCaches();
    ForestRenderingCacheCoordinator::purgeAll();
    malloc_trim(0);
}

} // namespace orvane
