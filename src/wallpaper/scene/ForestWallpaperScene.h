#pragma once

// The scene of one forest wallpaper or preview. A scene view hands it a complete render state
// whenever anything the picture depends on may have changed; the scene decides how little it can
// redraw: nothing, a touch-up of the active-tree marker's progress, the trees over the landscape
// it keeps, or everything. It asks its render host for 30 frames per second while an effect or
// transition runs and for 1 otherwise, so an idle wallpaper costs almost nothing.
//
// Its children are always the landscape's `nodeCount` nodes followed by the objects of the last
// full render. The layer passes (landscape, focus rim, world objects, marker touch-up) are
// members drawn by their own parts; a subclass may draw its own instead. Main thread only.

#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"
#include "platform/runloop/RunLoop.h"
#include "platform/scene/Color.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SpriteNode.h"
#include "wallpaper/scene/ForestWallpaperFocusVisibilityState.h"
#include "wallpaper/scene/ForestWallpaperProgressDiamondGeometry.h"
#include "wallpaper/scene/ForestWallpaperRendererMetrics.h"
#include "world/dressing/ForestBackdropStyle.h"
#include "world/dressing/ForestIslandEdgeStyle.h"
#include "world/dressing/ForestLayoutEnvironment.h"
#include "world/dressing/ForestSurfaceFeature.h"
#include "world/dressing/ForestThemeEnvironment.h"
#include "world/layout/ForestLayoutTemplate.h"
#include "world/render/WallpaperBackgroundPalette.h"
#include "world/render/WallpaperRenderState.h"
#include "world/terrain/ForestPlacementMap.h"
#include "world/terrain/ForestTerrainBlueprint.h"
#include "world/theme/ForestThemeSpriteLayer.h"
#include "world/theme/ForestThemeTile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class ForestSceneRendererView;
struct TreeSpecies;

class ForestWallpaperScene : public platform::scene::Scene {
public:
    using SelectionHandler = std::function<void(const UUID&)>;

    // The inputs a landscape is built from: a change in any of them rebuilds it, a change anywhere
    // else in the state keeps it. Sizes and numbers compare exactly.
    struct LandscapeKey {
        platform::scene::Size size;
        ForestTheme theme;
        WallpaperCanvasLayout canvasLayout;  // before normalisation
        std::string forestLayoutID;
        double saturation = 1.0;  // 0.72 while rendering is throttled
        bool showsPlacementMap = false;
        bool halloweenDecorationsEnabled = false;
        std::optional<std::vector<ForestSpawnPoint>> treeSlotsOverride;
        std::optional<double> treeEdgeInsetOverride;

        bool operator==(const LandscapeKey&) const = default;
        static LandscapeKey make(platform::scene::Size size, const WallpaperRenderState& state);
    };

    // The forest layout and grid a cached placement map was computed for.
    struct PlacementCacheKey {
        std::string layoutID;
        std::int64_t columns = 0;
        std::int64_t rows = 0;
        bool operator==(const PlacementCacheKey&) const = default;
    };

    // What a landscape build produced. The landscape occupies children 0 … nodeCount − 1.
    struct Landscape {
        LandscapeKey key;
        ForestWallpaperRendererMetrics metrics;
        std::vector<ForestSpawnPoint> rendererSlots;  // the tree slots in effect
        ForestLayoutEnvironment layoutEnvironment;
        std::size_t nodeCount = 0;
    };

    // A scene of `size` points; `loop` runs its deferred renders and tells the wall time its
    // frame rate follows.
    ForestWallpaperScene(platform::scene::Size size, platform::RunLoop& loop);
    ~ForestWallpaperScene() override;
    static std::shared_ptr<ForestWallpaperScene> make(platform::scene::Size size, platform::RunLoop& loop);

    // ---- What the scene view calls.

    // Applies a new state, redrawing as little as it can.
    void update(const WallpaperRenderState& state);
    // Stores the selection and its handler (user interaction is on exactly with a handler); a
    // changed selection redraws fully once a state is there.
    void setSelection(std::optional<UUID> selectedWorldObjectID, SelectionHandler onSelect);
    // An inactive scene and its render host are paused.
    void setActive(bool active);
    // Drops everything drawn and remembered, so that the next update renders from scratch.
    void releaseContent();
    // Calls the selection handler with the world object under a point of the scene, if any: the
    // highest z position first, then the order in which the scene lists the nodes there.
    void selectWorldObject(platform::scene::Point point);

    // ---- What the layer parts use.

    // Keeps 30 frames per second for at least `seconds` from now.
    void holdTransitionCadence(double seconds);
    // Recomputes the frame rate from the state and the cadence deadline and applies it.
    void refreshTargetFrameRate();
    void applyTargetFrameRate();
    // The scale to bake at: the render host's; none while no host shows the scene.
    std::optional<double> renderBackingScale() const;
    bool isRenderHostPaused() const;
    // The full render of a state, in the layers' order.
    void render(const WallpaperRenderState& state);
    // Replaces the masked layers (crop nodes among the direct children) by sprites showing the
    // same pixels, once after each landscape build; waits while nothing shows the scene.
    void bakeMaskedLayersIfNeeded();

    // A colour from "#RRGGBB" or "#AARRGGBB" (the hash optional).
    static platform::scene::Color color(std::string_view hex);
    // 0.72 while rendering is throttled, else 1: throttled landscapes are drawn greyer.
    static double saturation(const WallpaperRenderState& state);
    // Empties the scene's five named caches.
    static void purgeAll();
    // Drops the entries of those caches that no scene node shows: the cache's reference is the
    // texture's last. What a scene still shows stays (and is found again through the weak table).
    static void releaseUnshownTextures();
    // Whether the state's completion effect is to be drawn now: effects allowed, no reduced motion
    // (the wallpaper's or the system's), and its time started and not yet over.
    static bool isCompletionEffectPlaying(const WallpaperRenderState& state, platform::Date now);
    // 30 while a completion effect may play and runs, or before the cadence deadline; else 1.
    static int framesPerSecond(const WallpaperRenderState& state, platform::Date now,
                               std::optional<platform::Date> cadenceDeadline);
    // Only the preview's progress (within its growth band) or pause changed.
    static bool isPreviewProgressOnlyChange(const WallpaperRenderState& old, const WallpaperRenderState& now);

    // ---- The layer passes of a full render.

    // Adds every landscape layer and returns what it built.
    virtual Landscape buildLandscape(const WallpaperRenderState& state, const LandscapeKey& key,
                                     const WallpaperBackgroundPalette& palette);
    // Shows or hides the focus rim and sets or animates the focus dimmer.
    virtual void updateFocusRim(const WallpaperRenderState& state, const WallpaperBackgroundPalette& palette,
                                std::optional<bool> previousFocusActive);
    // Draws the things that stand on the island; returns the slot id of the preview tree.
    virtual std::optional<std::string> renderWorldObjects(const WallpaperRenderState& state, const Landscape& landscape,
                                                          const WallpaperBackgroundPalette& palette);
    // Touches up the active-tree marker's progress; false when a node it needs is missing.
    virtual bool updatePreviewProgress(const WallpaperTreePreview& preview);

    // ---- World objects: trees, decorations, shadows.

    // Where a world object stands: its slot's point when the slot is one of the landscape's (else
    // a spawn point of the map variant), otherwise its own fractions on the island's surface.
    static platform::scene::Point worldPosition(const std::optional<std::string>& slotID, double x, double y,
                                                const ForestWallpaperRendererMetrics& metrics);
    // Its z position: a larger x + y stands in front; a slot's priority breaks ties.
    static double worldDepth(const std::optional<std::string>& slotID, double x, double y,
                             const ForestWallpaperRendererMetrics& metrics);
    // The width factor of a landscape slot (1 for a slot the landscape does not know).
    static double slotWidthScale(const std::optional<std::string>& slotID, const ForestWallpaperRendererMetrics& metrics);
    // A tree's combined scale: from the session's planned length (left out when absent), the
    // slot and the species, brought into 0.82 … 1.42.
    static double treeScale(std::optional<double> plannedDurationSeconds, double slotWidthScale,
                            std::string_view speciesID);
    // The width of a species' tree at a scale and a stage width (its mature width by default).
    static double treeWidth(const ForestWallpaperRendererMetrics& metrics, const TreeSpecies& species, double scale,
                            std::optional<double> stageWidth = std::nullopt);
    // A closed diamond of that width and height centred on the origin, top corner first.
    static platform::scene::Path diamondPath(double width, double height);
    // Adds an "object-shadow" of the environment's shadow art under a standing thing; none when
    // the art cannot be had.
    platform::scene::SpriteNodePtr makeObjectShadow(const ForestThemeEnvironment& environment,
                                                    platform::scene::Point at, double width, double z);
    // Adds the flat shadow a lily pad casts on the water.
    void addLilyPadShadow(platform::scene::Point at, double width, double z);

    // ---- The active-tree marker, the completion effect and focus visibility.

    // The marker's diamond for a tree `treeWidth` wide: never smaller than a grid cell.
    static ForestWallpaperProgressDiamondGeometry markerGeometry(const ForestWallpaperRendererMetrics& metrics,
                                                                 double treeWidth);
    // The progress line, clockwise from the top corner of a diamond; closed at 1, empty at 0.
    static platform::scene::Path progressPath(double progress, double width, double height);
    // Draws the marker under the running session's tree; returns the diamond's rectangle.
    platform::scene::Rect addActiveTreeMarker(const WallpaperTreePreview& preview, const std::string& slotID,
                                              const ForestWallpaperRendererMetrics& metrics,
                                              const WallpaperRenderState& state, bool animated);
    // Starts (or, after a full render, continues) the glow, rings and settle of a planted tree.
    void addCompletionEffect(const WallpaperCompletionEffect& effect, const std::optional<std::string>& slotID,
                             const ForestWallpaperRendererMetrics& metrics, const platform::scene::SpriteNodePtr& tree,
                             const std::vector<platform::scene::SpriteNodePtr>& trees, bool fadesOccluders);
    // Puts a lifted tree back to its depth and the faded trees back to their alphas at once.
    static void restoreFocusVisibility(const platform::scene::SpriteNodePtr& tree, double zPosition,
                                       const std::vector<ForestWallpaperFocusVisibilityState::Occluder>& records);

    // ---- The landscape's own layers (each adds nodes to the scene).

    // Background gradient, warm glow, canopy, the sun rays (or the Halloween mist and moon),
    // vignette and focus dimmer, over the whole scene.
    void addBackdrop(const WallpaperRenderState& state, const WallpaperBackgroundPalette& palette);
    // The forest canopy behind the island, greyed by 1 − saturation.
    void addCanopy(const ForestBackdropStyle& backdrop, double saturation);
    // A dark, lifted copy of the canopy seen only in a soft band under the island's front edges.
    void addCanopyContact(const ForestBackdropStyle& backdrop, const ForestIslandEdgeStyle& edgeStyle,
                          const ForestWallpaperRendererMetrics& metrics, bool halloween, double saturation);
    // The island's shadow and contact shadow around it, and the focus rim.
    void addIslandShadows(const ForestIslandEdgeStyle& edgeStyle, const ForestWallpaperRendererMetrics& metrics,
                          const WallpaperBackgroundPalette& palette);
    // The glow colour laid over the island's top.
    void addAtmosphereTint(const WallpaperBackgroundPalette& palette, const ForestWallpaperRendererMetrics& metrics,
                           const WallpaperCanvasLayout& grid);
    // Two light shafts and twelve pollen motes, lit against the sky's top colour.
    void addSunRayLayer(platform::scene::Color referenceColor);
    // The island: shape, tile and sprite layers of the map variant (the reference variant's where
    // it has none), with the island's sides, light zones and pond surface under a one-tile layer.
    void addTerrain(const ForestThemeMapVariant& mapVariant, const ForestThemeMapVariant& referenceVariant,
                    const ForestWallpaperRendererMetrics& metrics, const WallpaperCanvasLayout& grid,
                    const std::string& layoutID, const ForestIslandEdgeStyle& edgeStyle,
                    const WallpaperBackgroundPalette& palette);
    // The island's two soil sides with their shade bands and grass lip, and the underlay, for a
    // tile layer of `opacity` at base z `zPosition`.
    void addTerrainEdge(const ForestWallpaperRendererMetrics& metrics, const WallpaperCanvasLayout& grid,
                        const ForestIslandEdgeStyle& edgeStyle, const WallpaperBackgroundPalette& palette,
                        double opacity, double zPosition);

    // A sprite of art by the rule every art sprite of the scene follows: the Halloween variant of
    // the path while Halloween props are on; the terrain surface for "map-layer" sprites (top
    // centre anchor, one point wider), else the asset texture with its footprint anchor for the
    // names that stand on the ground; `width` wide in the art's proportions. Named, with its
    // "assetPath", not yet placed or added; none without a texture.
    platform::scene::SpriteNodePtr makeAssetSprite(const std::string& assetPath, const std::string& name,
                                                   double width) const;
    // The same with the footprint anchor asked for by the caller rather than by the name.
    platform::scene::SpriteNodePtr makeAssetSprite(const std::string& assetPath, const std::string& name, double width,
                                                   bool footprintAnchored) const;

    // The island edge and backdrop a theme draws with: its environment's, else the built-in
    // ones; the edge's depth brought into range.
    static ForestIslandEdgeStyle islandEdgeStyle(const ForestTheme& theme);
    static ForestBackdropStyle backdropStyle(const ForestTheme& theme);

    // ---- Layers on the island's surface, the Halloween atmosphere and the placement map.

    // The layout's painted clearing, water and path shapes (layouts without terrain blueprint).
    virtual void addSurfaceFeatures(const std::vector<ForestSurfaceFeature>& features,
                                    const ForestWallpaperRendererMetrics& metrics);
    // The layout's path image (layouts without blueprint and without a path feature).
    virtual void addPathArt(const std::string& assetPath, const ForestWallpaperRendererMetrics& metrics,
                            const WallpaperBackgroundPalette& palette);
    // The blueprint's path over a one-tile layer of `opacity` at z `zPosition`.
    virtual void addModularPath(const ForestTerrainBlueprint& blueprint, const ForestThemeTile& tile,
                                const ForestWallpaperRendererMetrics& metrics, std::int64_t columns,
                                std::int64_t rows, double opacity, double zPosition);
    // The seven grass and stone sprites along a path line, alternating sides, into `clip`.
    void addPathDressing(platform::scene::Node& clip, const std::vector<platform::scene::Point>& points,
                         double pathWidth, double opacity);
    // The props around the blueprint's pond.
    virtual void addPondDecorations(const ForestTerrainBlueprint& blueprint,
                                    const ForestWallpaperRendererMetrics& metrics, std::int64_t columns,
                                    std::int64_t rows, const WallpaperBackgroundPalette& palette);
    // The map variant's detail sprites, the terrain's last step.
    virtual void addSurfaceDetails(const std::vector<ForestThemeSpriteLayer>& layers,
                                   const ForestWallpaperRendererMetrics& metrics);
    // The Halloween sky in place of the sun rays: mist banks, and the moon around a scene point.
    virtual void addHalloweenMist();
    virtual void addHalloweenMoon(platform::scene::Point center);
    // Leaves, lantern posts and the scarecrow on the island.
    virtual void addHalloweenProps(const WallpaperRenderState& state, const ForestWallpaperRendererMetrics& metrics,
                                   const WallpaperCanvasLayout& grid);
    // One coloured diamond per cell of the placement map, saying what may stand there.
    virtual void addPlacementMapOverlay(const ForestPlacementMap& map, const ForestWallpaperRendererMetrics& metrics);

    // ---- State.

    const std::optional<WallpaperRenderState>& renderState() const { return renderState_; }
    platform::scene::Size lastRenderedSize() const { return lastRenderedSize_; }
    const std::optional<Landscape>& landscape() const { return landscape_; }
    // The placement map of the last layout and grid built without a slot override, shared while
    // both stay the same.
    const std::shared_ptr<const ForestPlacementMap>& cachedPlacementMap() const { return cachedPlacementMap_; }
    const std::vector<ForestSpawnPoint>& cachedTreeSlots() const { return cachedTreeSlots_; }
    const std::optional<UUID>& selectedWorldObjectID() const { return selectedWorldObjectID_; }
    bool hasSelectionHandler() const { return static_cast<bool>(onSelectWorldObject_); }
    std::optional<bool> previousFocusActive() const { return previousFocusActive_; }
    const std::optional<std::string>& previousPreviewPlacementID() const { return previousPreviewPlacementID_; }
    const std::optional<ForestWallpaperProgressDiamondGeometry>& currentPreviewGeometry() const {
        return currentPreviewGeometry_;
    }
    bool hasPendingResizeRender() const { return hasPendingResizeRender_; }
    bool needsMaskedLayerBake() const { return needsMaskedLayerBake_; }
    bool usesHalloweenProps() const { return usesHalloweenProps_; }
    int targetFramesPerSecond() const { return targetFramesPerSecond_; }
    const std::optional<platform::Date>& transitionCadenceDeadline() const { return transitionCadenceDeadline_; }
    // Counters, for diagnostics and tests.
    int fullRenderCount() const { return fullRenderCount_; }
    int landscapeRenderCount() const { return landscapeRenderCount_; }
    int incrementalPreviewUpdateCount() const { return incrementalPreviewUpdateCount_; }

    // The renderer view drawing the scene, set and cleared by that view.
    ForestSceneRendererView* renderHost() const { return renderHost_; }
    void setRenderHost(ForestSceneRendererView* host) { renderHost_ = host; }

protected:
    void didChangeSize(platform::scene::Size oldSize) override;
    // The first step of every landscape build: counts it and takes the key's Halloween flag.
    void beginLandscape(const LandscapeKey& key);

private:
    struct PlacementResult {
        std::shared_ptr<const ForestPlacementMap> map;
        std::vector<ForestSpawnPoint> slots;
    };
    // The placement map of a layout on the landscape's grid and the tree slots in effect, through
    // the scene's cache unless the state overrides the slots.
    PlacementResult placement(const WallpaperRenderState& state, const WallpaperCanvasLayout& grid,
                              const ForestLayoutTemplate& layout, const ForestLayoutEnvironment& environment);
    void addTerrainLightZones(const ForestThemeTile& tile, double opacity, double zPosition,
                              const ForestWallpaperRendererMetrics& metrics, const WallpaperCanvasLayout& grid);
    void addPondSurface(const ForestTerrainBlueprint& blueprint, const ForestThemeTile& tile, double opacity,
                        double zPosition, const ForestWallpaperRendererMetrics& metrics);
    std::shared_ptr<ForestWallpaperScene> self();
    // A species by id against the theme of the state being drawn.
    const TreeSpecies& species(std::string_view id) const;
    void addDecorations(const WallpaperRenderState& state, const Landscape& landscape,
                        const WallpaperBackgroundPalette& palette);
    void runPendingResizeRender();
    int currentFramesPerSecond() const;

    platform::RunLoop& loop_;
    std::optional<WallpaperRenderState> renderState_;
    platform::scene::Size lastRenderedSize_;
    std::optional<bool> previousFocusActive_;
    std::optional<std::string> previousPreviewPlacementID_;
    std::optional<PlacementCacheKey> placementCacheKey_;
    std::shared_ptr<const ForestPlacementMap> cachedPlacementMap_;
    std::vector<ForestSpawnPoint> cachedTreeSlots_;
    std::optional<ForestWallpaperProgressDiamondGeometry> currentPreviewGeometry_;
    std::optional<UUID> selectedWorldObjectID_;
    SelectionHandler onSelectWorldObject_;
    bool hasPendingResizeRender_ = false;
    bool needsMaskedLayerBake_ = false;
    ForestSceneRendererView* renderHost_ = nullptr;
    std::optional<Landscape> landscape_;
    bool usesHalloweenProps_ = false;
    int targetFramesPerSecond_ = 1;
    std::optional<platform::Date> transitionCadenceDeadline_;
    int fullRenderCount_ = 0;
    int landscapeRenderCount_ = 0;
    int incrementalPreviewUpdateCount_ = 0;

    // Whether bakes keep their full resolution at a backing scale, learnt from the first bake.
    static std::map<double, bool> bakedLayerFidelityByScale_;
};

using ForestWallpaperScenePtr = std::shared_ptr<ForestWallpaperScene>;

} // namespace orvane
