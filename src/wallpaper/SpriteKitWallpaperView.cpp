/*
 * Ties a view value, rebuilt at will, to a forest scene that outlives each build. The body keeps
 * the scene's holder in view state, wraps the scene in a ForestSceneView and routes appearance,
 * changes and disappearance to the reaction methods, which push the view's values into the scene.
 * A host without a view tree calls the same methods, using didChange to compare two values.
 */
#include "wallpaper/SpriteKitWallpaperView.h"

#include "wallpaper/ForestSceneView.h"
#include "wallpaper/ForestWallpaperSceneHolder.h"

namespace orvane {

namespace ui = platform::ui;

namespace {

struct HolderSlot {
    mutable std::shared_ptr<ForestWallpaperSceneHolder> holder;
};

} // namespace

void SpriteKitWallpaperView::didAppear(ForestWallpaperScene& scene) const {
    scene.setPaused(false);
    scene.setSelection(selectedWorldObjectID, onSelectWorldObject);
    scene.setActive(isActive);
    if (isActive) scene.update(renderState);
}

void SpriteKitWallpaperView::renderStateDidChange(ForestWallpaperScene& scene) const {
    if (isActive) scene.update(renderState);
}

void SpriteKitWallpaperView::activeDidChange(ForestWallpaperScene& scene) const {
    scene.setActive(isActive);
    if (isActive) scene.update(renderState);
}

void SpriteKitWallpaperView::selectionDidChange(ForestWallpaperScene& scene) const {
    scene.setSelection(selectedWorldObjectID, onSelectWorldObject);
}

// Runs on the new value, so isActive is already the new one: when state and activity change
// together towards inactive, the new state is not passed on.
void SpriteKitWallpaperView::didChange(ForestWallpaperScene& scene, const SpriteKitWallpaperView& previous) const {
    if (!(renderState == previous.renderState)) renderStateDidChange(scene);
    if (isActive != previous.isActive) activeDidChange(scene);
    if (selectedWorldObjectID != previous.selectedWorldObjectID) selectionDidChange(scene);
}

void SpriteKitWallpaperView::didDisappear(ForestWallpaperScene& scene) const {
    // Only the content goes; the holder still owns the scene object.
    if (releasesSceneOnDisappear) scene.releaseContent();
}

ui::View SpriteKitWallpaperView::body(ui::Context& context) const {
    ui::State<HolderSlot> slot = context.state(HolderSlot{});
    platform::RunLoop* loop = context.runLoop();
    // Returning before the holder is made leaves the slot empty, so a later build that has a run
    // loop can still fill it.
    if (!loop) return ui::View();
    if (!slot->holder) slot->holder = std::make_shared<ForestWallpaperSceneHolder>(*loop);
    std::shared_ptr<ForestWallpaperScene> scene = slot->holder->scene;

    // Each reaction sees the view as it was built when it fired.
    SpriteKitWallpaperView view = *this;
    // Pausing mirrors isActive, and clicks are taken only when the view is active and has a
    // selection handler.
    return ui::View(ForestSceneView{scene, !isActive, ForestSceneRendererView::SizingMode::matchesView})
        .allowsHitTesting(isActive && static_cast<bool>(onSelectWorldObject))
        .onAppear([view, scene] { view.didAppear(*scene); })
        .onChange(renderState, [view, scene] { view.renderStateDidChange(*scene); })
        .onChange(isActive, [view, scene] { view.activeDidChange(*scene); })
        .onChange(selectedWorldObjectID, [view, scene] { view.selectionDidChange(*scene); })
        .onDisappear([view, scene] { view.didDisappear(*scene); });
}

} // namespace orvane
