#include "wallpaper/scene/ForestWallpaperScene.h"

namespace orvane {

// The focus rim and dimmer are not drawn yet.
void ForestWallpaperScene::updateFocusRim(const WallpaperRenderState&, const WallpaperBackgroundPalette&,
                                          std::optional<bool>) {}

// No marker is drawn yet, so there is none to touch up: a full render follows.
bool ForestWallpaperScene::updatePreviewProgress(const WallpaperTreePreview&) { return false; }

} // namespace orvane
