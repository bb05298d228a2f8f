#include "platform/ui/ResourceCaches.h"

#include "platform/ui/detail/ImageCache.h"
#include "platform/ui/detail/TextEngine.h"

namespace orvane::platform::ui {

void purgeResourceCaches() {
    detail::TextEngine::shared().purge();
    detail::ImageCache::shared().clear();
}

} // namespace orvane::platform::ui
