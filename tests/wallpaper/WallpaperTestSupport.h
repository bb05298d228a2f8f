#pragma once

// What the wallpaper tests share: a frame target that shows every frame at once, a forest scene
// whose layer passes draw plain fixture nodes (a landscape of three layers, one node per world
// object carrying its "worldObjectID"), render states, and a resource folder of small coloured
// PNGs.

#include "platform/scene/CropNode.h"
#include "platform/scene/FrameTarget.h"
#include "platform/scene/SpriteNode.h"
#include "platform/scene/Texture.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"
#include "wallpaper/scene/ForestWallpaperScene.h"
#include "world/dressing/ForestEnvironmentCatalog.h"

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvane::testing {

namespace scene = platform::scene;

// A buffer the size of `pixels` whose frames are presented as soon as they are drawn.
class ImmediateTarget final : public scene::FrameTarget {
public:
    explicit ImmediateTarget(int width = 64, int height = 64)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}
    ~ImmediateTarget() override { cairo_surface_destroy(surface_); }
    cairo_surface_t* nextFrame() override { return surface_; }
    void present(const scene::Rect& changed, std::function<void()> presented) override {
        ++presents;
        if (!changed.isEmpty()) ++changedPresents;
        presented();
    }
    int presents = 0;
    int changedPresents = 0;

private:
    cairo_surface_t* surface_;
};

// The layer passes drawn with plain nodes, so that what a full render keeps or rebuilds shows:
// a landscape of three plain layers in place of the real one.
class FixtureScene : public ForestWallpaperScene {
public:
    using ForestWallpaperScene::ForestWallpaperScene;
    static std::shared_ptr<FixtureScene> make(platform::RunLoop& loop, scene::Size size = {1440, 900}) {
        return std::make_shared<FixtureScene>(size, loop);
    }

    Landscape buildLandscape(const WallpaperRenderState& state, const LandscapeKey& key,
                             const WallpaperBackgroundPalette&) override {
        beginLandscape(key);
        std::vector<ForestSpawnPoint> slots = state.treeSlotsOverride.value_or(std::vector<ForestSpawnPoint>{});
        Landscape landscape{key, ForestWallpaperRendererMetrics::make(key.size, state, slots), slots,
                            ForestEnvironmentCatalog::environment(state.forestLayoutID), 0};
        for (const char* name : {"background", "island-shadow", "terrain"}) {
            auto layer = scene::SpriteNode::make(scene::Color{0.2, 0.4, 0.25, 1}, {40, 40});
            layer->setName(name);
            layer->setPosition({100, 100});
            addChild(layer);
        }
        landscape.nodeCount = children().size();
        return landscape;
    }
    std::optional<std::string> renderWorldObjects(const WallpaperRenderState& state, const Landscape&,
                                                  const WallpaperBackgroundPalette&) override {
        for (const auto& object : state.objects) {
            auto tree = scene::SpriteNode::make(scene::Color{0.1, 0.5, 0.2, 1}, {20, 30});
            tree->setName("world-tree");
            tree->setPosition({object.positionX * size().width, object.positionY * size().height});
            tree->setZPosition(30 + object.positionX + object.positionY);
            tree->userData().emplace("worldObjectID", object.id.string());
            addChild(tree);
        }
        return state.preview ? state.preview->placementId : std::nullopt;
    }
    bool updatePreviewProgress(const WallpaperTreePreview&) override {
        ++progressTouchUps;
        return touchUpSucceeds;
    }

    bool touchUpSucceeds = true;
    int progressTouchUps = 0;
};

// A landscape with one masked layer between two plain ones: a 60 × 40 layer around
// (200.4, 150.6) seen through a 100 × 100 mask.
class MaskedScene : public FixtureScene {
public:
    using FixtureScene::FixtureScene;
    Landscape buildLandscape(const WallpaperRenderState& state, const LandscapeKey& key,
                             const WallpaperBackgroundPalette& palette) override {
        Landscape landscape = FixtureScene::buildLandscape(state, key, palette);
        auto crop = scene::CropNode::make(scene::SpriteNode::make(scene::Color::white(), {100, 100}));
        auto content = scene::SpriteNode::make(scene::Color{0.3, 0.2, 0.1, 1}, {60, 40});
        crop->addChild(content);
        crop->setPosition({200.4, 150.6});
        crop->setZPosition(5.1);
        crop->setName("island-contact-shadow");
        crop->userData().emplace("assetPath", "assets/focus-forest-cozy-v2/shadows/island-shadow.png");
        insertChild(crop, 1);
        landscape.nodeCount = children().size();
        return landscape;
    }
};

inline WorldObject tree(double x, double y, const std::string& id = {}) {
    WorldObject object;
    object.id = id.empty() ? platform::UUID::random() : platform::UUID::fromString(id);
    object.positionX = x;
    object.positionY = y;
    object.growthStage = 5;
    object.plannedDurationSeconds = 1500;
    return object;
}

inline WallpaperRenderState stateWith(std::vector<WorldObject> objects) {
    WallpaperRenderState state;
    state.objects = std::move(objects);
    state.theme = ForestTheme::builtIn();
    state.forestLayoutID = "forest-edge";
    return state;
}

// A resource folder of its own for one test; the one before is back afterwards.
class ResourceFolder {
public:
    const std::filesystem::path& path() const { return folder_.path(); }

    // A PNG of one colour, `width` × `height` pixels, at a path relative to the folder; with
    // `transparentRowsBelow`, that many rows at the bottom stay clear (a tree's foot).
    std::filesystem::path writeImage(const std::string& relative, int width, int height, scene::Color color,
                                     int transparentRowsBelow = 0) const {
        auto file = folder_.path() / relative;
        std::filesystem::create_directories(file.parent_path());
        auto texture = scene::Texture::fromDrawing(width, height, [&](cairo_t* cr) {
            cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
            cairo_rectangle(cr, 0, 0, width, height - transparentRowsBelow);
            cairo_fill(cr);
        });
        texture->writePNG(file);
        return file;
    }

private:
    TempDirectory folder_;
    ScopedResourceFolder current_{folder_.path()};
};

} // namespace orvane::testing
