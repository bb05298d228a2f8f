#include "wallpaper/ForestRenderingCacheCoordinator.h"

#include "platform/scene/Texture.h"
#include "platform/system/SystemEvents.h"
#include "wallpaper/AssetSpriteView.h"
#include "wallpaper/scene/ForestWallpaperScene.h"

namespace orvane {

ForestRenderingCacheCoordinator& ForestRenderingCacheCoordinator::shared() {
    static ForestRenderingCacheCoordinator coordinator;
    return coordinator;
}

void ForestRenderingCacheCoordinator::watch(platform::system::SystemEvents& events) {
    memoryPressureSubscription_ = events.memoryPressure.connect([](platform::system::MemoryPressure) {
        purgeAll();
        // Short of memory, the copies the wallpaper shows go too: its frame stays as it is.
        platform::scene::Texture::releaseAllTintedCopies();
    });
}

void ForestRenderingCacheCoordinator::purgeAll() {
    AssetSpriteView::imageCache().removeAllObjects();
    ForestWallpaperScene::purgeAll();
    // A shown scene makes the tinted copies it still draws again at its next frame.
    platform::scene::Texture::releaseTintedCopies();
}

} // namespace orvane
