#include "wallpaper/scene/ForestWallpaperScene.h"

namespace orvane {

// The rim shows only during a focus session, and the dimmer takes the palette's focus tint; both
// switch at once (they fade with the marker's own animations, which are not drawn yet).
void ForestWallpaperScene::updateFocusRim(const WallpaperRenderState& state, const WallpaperBackgroundPalette& palette,
                                          std::optional<bool>) {
    if (auto rim = childNamed("focus-rim")) rim->setHidden(!state.isFocusActive);
    if (auto dimmer = childNamed("focus-dimmer"); dimmer && !dimmer->hasActions()) dimmer->setAlpha(palette.focusTint);
}

// No marker is drawn yet, so there is none to touch up: a full render follows.
bool ForestWallpaperScene::updatePreviewProgress(const WallpaperTreePreview&) { return false; }

} // namespace orvane
