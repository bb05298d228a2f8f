#pragma once

// The one view through which a window shows the forest: the desktop windows, the dashboard's
// world page and the chapter overview. It keeps one scene per view identity, hands it every
// changed render state while active, pauses it while not, passes the selection and its handler,
// and, when asked, empties the scene when it disappears.
//
// The reactions are plain members so that a host without a view tree (the desktop window's
// `WallpaperView`) drives a scene exactly as the view tree does.

#include "platform/foundation/UUID.h"
#include "platform/ui/View.h"
#include "wallpaper/scene/ForestWallpaperScene.h"
#include "world/render/WallpaperRenderState.h"

#include <optional>

namespace orvane {

struct SpriteKitWallpaperView {
    WallpaperRenderState renderState;
    std::optional<UUID> selectedWorldObjectID;
    ForestWallpaperScene::SelectionHandler onSelectWorldObject;
    bool releasesSceneOnDisappear = false;
    bool isActive = true;

    platform::ui::View body(platform::ui::Context& context) const;

    // ---- The reactions, in the order a view runs them.

    // Unpauses the scene, passes selection and activity, and, while active, the render state.
    void didAppear(ForestWallpaperScene& scene) const;
    // The render state changed: handed on while active (else the scene keeps its last one).
    void renderStateDidChange(ForestWallpaperScene& scene) const;
    // Activity changed: a view that became active hands over its current state at once.
    void activeDidChange(ForestWallpaperScene& scene) const;
    void selectionDidChange(ForestWallpaperScene& scene) const;
    // Runs the change reactions for what differs from `previous`, in the order above.
    void didChange(ForestWallpaperScene& scene, const SpriteKitWallpaperView& previous) const;
    void didDisappear(ForestWallpaperScene& scene) const;
};

} // namespace orvane
