#pragma once

// A scene inside a view tree (the dashboard's world page, the chapter overview): a renderer view
// drawing into a buffer of its own, shown by a canvas that asks its window to draw again only
// when a frame changed. Appearing puts the renderer view in a window; disappearing takes its
// scene away, which stops its frames.

#include "platform/scene/Scene.h"
#include "platform/ui/View.h"
#include "wallpaper/ForestSceneRendererView.h"

namespace orvane {

struct ForestSceneView {
    platform::scene::ScenePtr scene;
    bool isPaused = false;
    ForestSceneRendererView::SizingMode sizingMode = ForestSceneRendererView::SizingMode::matchesView;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
