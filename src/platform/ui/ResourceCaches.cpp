#include "platform/ui/ResourceCaches.h"

#include "platform/ui/detail/ImageCache.h"
#include "platform/ui/detail/TextEngine.h"

#include <glib.h>

namespace orvane::platform::ui {

void purgeResourceCaches() {
    detail::TextEngine::shared().purge();
    detail::ImageCache::shared().clear();
}

void takeGLibSlicesFromMalloc(int, char**, char**) {
    // Only sets GLib's configuration, so calling it before GLib's initializer is sound. The G_SLICE
    // variable would do the same, but the C library sets the environment up again after this runs.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    g_slice_set_config(G_SLICE_CONFIG_ALWAYS_MALLOC, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

} // namespace orvane::platform::ui
