#pragma once

// What the forest tests share: a forest of planted trees on the slots of the standard layout, the
// running session's preview and the planting effect of a tree, and a few look-ups in a scene.

#include "LandscapeTestSupport.h"

#include "platform/scene/Scene.h"
#include "platform/scene/ShapeNode.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <vector>

namespace orvane::testing {

// The tree slots of a layout on the standard grid of a scene of `size`, as the scene places them.
inline std::vector<ForestSpawnPoint> standardSlots(platform::RunLoop& loop, scene::Size size = {1920, 1080},
                                                   const std::string& layoutID = "forest-edge") {
    auto probe = ForestWallpaperScene::make(size, loop);
    WallpaperRenderState state = stateWith({});
    state.forestLayoutID = layoutID;
    probe->update(state);
    return probe->landscape()->rendererSlots;
}

inline ForestSpawnPoint slot(const std::string& id, double x, double y, double widthScale = 1) {
    ForestSpawnPoint point;
    point.id = id;
    point.x = x;
    point.y = y;
    point.treeWidthScale = widthScale;
    return point;
}

// Four slots of the scene's own, given as the state's override.
inline std::vector<ForestSpawnPoint> fourSlots() {
    return {slot("a", 0.3, 0.3), slot("b", 0.5, 0.5), slot("c", 0.7, 0.4), slot("d", 0.2, 0.8, 1.1)};
}

inline WorldObject treeOn(const std::string& slotID, double x, double y, const std::string& species = "oak") {
    WorldObject object = tree(x, y);
    object.placementId = slotID;
    object.treeSpeciesID = species;
    return object;
}

// `count` trees spread over the slots, planted 30 minutes apart, in three species.
inline std::vector<WorldObject> plantedTrees(const std::vector<ForestSpawnPoint>& slots, int count,
                                             platform::Date firstPlanted = platform::Date(800000000)) {
    std::vector<WorldObject> trees;
    std::size_t step = std::max<std::size_t>(slots.size() / std::max(count, 1), 1);
    const char* species[] = {"oak", "birch", "blossom", "ginkgo", "sugi"};
    for (int i = 0; i < count && std::size_t(i) * step < slots.size(); ++i) {
        const ForestSpawnPoint& slot = slots[std::size_t(i) * step];
        WorldObject object = tree(slot.x, slot.y);
        object.placementId = slot.id;
        object.createdAt = firstPlanted + 1800.0 * i;
        object.treeSpeciesID = species[i % 5];
        object.plannedDurationSeconds = 1500 + 600.0 * (i % 4);
        trees.push_back(object);
    }
    return trees;
}

inline WallpaperTreePreview previewIn(const ForestSpawnPoint& slot, double progress, bool paused = false) {
    WallpaperTreePreview preview;
    preview.placementId = slot.id;
    preview.positionX = slot.x;
    preview.positionY = slot.y;
    preview.treeSpeciesID = "oak";
    preview.progress = progress;
    preview.isPaused = paused;
    preview.plannedDurationSeconds = 1500;
    preview.forestLayoutID = "forest-edge";
    return preview;
}

inline WallpaperCompletionEffect plantingOf(const WorldObject& object, platform::Date startedAt) {
    WallpaperCompletionEffect effect;
    effect.id = platform::UUID::random();
    effect.objectId = object.id;
    effect.placementId = object.placementId;
    effect.positionX = object.positionX;
    effect.positionY = object.positionY;
    effect.treeSpeciesID = object.treeSpeciesID;
    effect.startedAt = startedAt;
    effect.duration = WallpaperCompletionEffect::standardDuration;
    return effect;
}

// Moves the scene's actions to `seconds` of its own clock.
inline void runActions(ForestWallpaperScene& forest, double seconds) {
    static_cast<scene::Scene&>(forest).update(seconds);
}

inline std::vector<scene::SpriteNodePtr> spritesNamed(const scene::Node& parent, const std::string& name) {
    std::vector<scene::SpriteNodePtr> found;
    for (const auto& child : parent.children())
        if (child->name() == name)
            if (auto sprite = std::dynamic_pointer_cast<scene::SpriteNode>(child)) found.push_back(sprite);
    return found;
}

// The world tree of an object, if the scene drew one.
inline scene::SpriteNodePtr worldTree(const scene::Node& forest, const WorldObject& object) {
    for (const auto& tree : spritesNamed(forest, "world-tree")) {
        const auto* id = tree->userValue("worldObjectID");
        if (id && id->string() && *id->string() == object.id.string()) return tree;
    }
    return nullptr;
}

} // namespace orvane::testing
