// What stands on the island: the layout's decorations and landmark, one tree per world object,
// the running session's growing tree, their ground shadows and the ring under a selected tree.

#include "wallpaper/scene/ForestWallpaperScene.h"

#include "model/species/TreeSpecies.h"
#include "platform/scene/ShapeNode.h"
#include "wallpaper/scene/ForestSceneColors.h"
#include "world/layout/ForestLayoutCatalog.h"
#include "world/render/TreeWidthScale.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace orvane {

using platform::scene::Color;
using platform::scene::Path;
using platform::scene::Point;
using platform::scene::Rect;
using platform::scene::ShapeNode;
using platform::scene::SpriteNodePtr;

namespace {

// Share of the reference forest width that a tree takes at scale 1. With a reference of 1000 that
// is 48, and the two scale limits below hold a full-width tree between 39.36 and 68.16.
constexpr double treeWidthFactor = 0.048;
constexpr double minimumTreeScale = 0.82;
constexpr double maximumTreeScale = 1.42;
// Base depths to which x + y is added. With x and y between 0 and 1, standing things fall in 30 to
// 32 and flat ones in 18 to 20, so the two groups cannot mix.
constexpr double standingDepth = 30;
constexpr double groundDepth = 18;
// Small enough that a priority settles near ties in x + y and does not override real distance. A
// priority of 1000 already adds 0.001, the gap between a tree and its selection marker.
constexpr double priorityStep = 1e-6;
constexpr double shadowWidthShare = 0.76;
constexpr double landmarkShadowWidthShare = 0.78;

// Enters treeScale before the limits are applied, so a large factor on an already large tree is
// cut off there. Ids not named here are neutral.
double speciesFactor(std::string_view id) {
    if (id == "blossom") return 1.03;
    if (id == "ancient-oak") return 1.12;
    return 1;
}

// The slot a world object stands on: one of the landscape's, else a spawn point of the theme.
const ForestSpawnPoint* knownSlot(const std::optional<std::string>& slotID, const ForestWallpaperRendererMetrics& metrics) {
    // Null makes worldPosition keep the coordinates its caller passed in.
    if (!slotID) return nullptr;
    // The pointer refers to an entry inside the metrics' own map, so it must not outlive the
    // metrics or a change to that map.
    if (auto found = metrics.spawnPointsByID.find(*slotID); found != metrics.spawnPointsByID.end()) return &found->second;
    return metrics.mapVariant.spawnPoint(*slotID);
}

// Drawing order: back to front by x + y, then by slot (or id text) and id, so that equal sums
// always draw alike. A sum that is not a number draws last.
double drawingSum(const WorldObject& object) {
    double sum = object.positionX + object.positionY;
    // std::sort needs a consistent order, and a NaN compares false with everything, which would
    // break it. Infinity gives such objects a definite place after the finite sums.
    return std::isnan(sum) ? INFINITY : sum;
}

// Decides the order in which trees are added and listed, not their z, which worldDepth takes from
// the assigned slot. The final comparison by id settles objects that share both sum and key.
bool drawsBefore(const WorldObject& a, const WorldObject& b) {
    double sa = drawingSum(a), sb = drawingSum(b);
    if (sa != sb) return sa < sb;
    std::string ka = a.placementId.value_or(a.id.string()), kb = b.placementId.value_or(b.id.string());
    if (ka != kb) return ka < kb;
    return a.id < b.id;
}

// Progress 0.49 gives a sprout, 0.5 a sapling and 1 or more a mature tree. A NaN fails both
// comparisons and stays a sprout.
TreeGrowthStage growthStage(double progress) {
    if (progress >= 1) return TreeGrowthStage::mature;
    if (progress >= 0.5) return TreeGrowthStage::sapling;
    return TreeGrowthStage::sprout;
}

} // namespace

// MARK: placement

Point ForestWallpaperScene::worldPosition(const std::optional<std::string>& slotID, double x, double y,
                                          const ForestWallpaperRendererMetrics& metrics) {
    // Surface is the assumption for coordinates that come from the object itself. A known slot
    // replaces both the coordinates and the space they are read in.
    ForestSpawnCoordinateSpace space = ForestSpawnCoordinateSpace::surface;
    if (const ForestSpawnPoint* slot = knownSlot(slotID, metrics)) {
        x = slot->x;
        y = slot->y;
        space = slot->coordinateSpace;
    }
    // Map coordinates are already in the map's plane, so they skip both the inset and the diamond
    // projection.
    if (space == ForestSpawnCoordinateSpace::map) return metrics.mapPoint({x, y});
    // Keeps trunks off the island's rim: with an inset of 0.1, an x of 0.02 becomes 0.1 and an x
    // of 0.97 becomes 0.9. std::clamp requires its lower bound not to exceed the upper, so the
    // inset may be at most 0.5.
    double inset = metrics.treeSurfaceInset;
    return metrics.mapPoint(metrics.gridGeometry.diamondPoint(std::clamp(x, inset, 1 - inset), std::clamp(y, inset, 1 - inset)));
}

// Gives the z of whatever stands at a slot, larger meaning nearer the viewer. Shadows and markers
// are placed by small offsets below this value, so they follow it.
double ForestWallpaperScene::worldDepth(const std::optional<std::string>& slotID, double x, double y,
                                        const ForestWallpaperRendererMetrics& metrics) {
    if (slotID) {
        if (auto found = metrics.spawnPointsByID.find(*slotID); found != metrics.spawnPointsByID.end()) {
            const ForestSpawnPoint& slot = found->second;
            // A slot at 0.4, 0.7 with priority 3 gives 31.100003. A missing priority counts as 0.
            return standingDepth + slot.x + slot.y + double(slot.priority.value_or(0)) * priorityStep;
        }
    }
    return standingDepth + x + y;
}

// The neutral factor 1 stands in for no slot or an unlisted one. The result is multiplied into
// treeScale, whose limits also cover it.
double ForestWallpaperScene::slotWidthScale(const std::optional<std::string>& slotID,
                                            const ForestWallpaperRendererMetrics& metrics) {
    if (!slotID) return 1;
    auto found = metrics.spawnPointsByID.find(*slotID);
    return found == metrics.spawnPointsByID.end() ? 1 : found->second.treeWidthScale;
}

double ForestWallpaperScene::treeScale(std::optional<double> plannedDurationSeconds, double slotWidthScale,
                                       std::string_view speciesID) {
    // An ancient oak without a duration on a slot of scale 1.3 gives 1.456, which is cut to 1.42.
    // The argument order in the limits matters: std::min hands a NaN first argument through, and
    // std::max then returns its first argument, the minimum.
    double scale = (plannedDurationSeconds ? treeWidthScale(*plannedDurationSeconds) : 1.0) * slotWidthScale *
                   speciesFactor(speciesID);
    // Written so that a scale that is not a number (a broken slot) takes the lower bound.
    return std::max(minimumTreeScale, std::min(scale, maximumTreeScale));
}

// The ratio at the end shrinks young stages. For a reference of 1000, scale 1.2 and a stage width
// of 24 against a mature 48, the result is 57.6 times 0.5, or 28.8. Without a stage width the
// ratio is 1 for mature widths of at least 1, and the lower bound of 1 prevents a division by
// zero.
double ForestWallpaperScene::treeWidth(const ForestWallpaperRendererMetrics& metrics, const TreeSpecies& species,
                                       double scale, std::optional<double> stageWidth) {
    // Species narrower than the reference tree draw proportionally narrower; none draws wider.
    return metrics.referenceForestWidth * treeWidthFactor * scale *
           (stageWidth.value_or(species.matureWidth) / std::max(species.matureWidth, 1.0));
}

const TreeSpecies& ForestWallpaperScene::species(std::string_view id) const {
    return renderState_ ? TreeSpecies::resolve(id, renderState_->theme) : TreeSpecies::resolve(id);
}

// Width and height are full extents and the origin is the centre: 40 by 20 gives corners at (0,
// 10), (20, 0), (0, -10) and (-20, 0). A node using it is therefore positioned by the diamond's
// middle.
Path ForestWallpaperScene::diamondPath(double width, double height) {
    return Path::polygon({{0, height / 2}, {width / 2, 0}, {0, -height / 2}, {-width / 2, 0}}, true);
}

// MARK: shadows

SpriteNodePtr ForestWallpaperScene::makeObjectShadow(const ForestThemeEnvironment& environment, Point at, double width,
                                                     double z) {
    // On success the shadow has already been added to the scene, so callers keep the returned
    // pointer for reference and must not add it again. Null means nothing was added.
    SpriteNodePtr shadow = makeAssetSprite(environment.objectShadowAssetPath, "object-shadow", width, false);
    if (!shadow) return nullptr;
    // The light comes from the upper left: the shadow falls a little to the right and below.
    shadow->setPosition({at.x + 0.1 * width, at.y - 0.03 * width});
    shadow->setAlpha(0.42);
    shadow->setZPosition(z);
    addChild(shadow);
    return shadow;
}

void ForestWallpaperScene::addLilyPadShadow(Point at, double width, double z) {
    auto shadow = ShapeNode::ellipse({width * 0.82, width * 0.22});
    shadow->setName("pond-decoration-shadow");
    shadow->setFillColor({0.08, 0.2, 0.18, 0.13});
    shadow->setStrokeColor(Color::clear());
    shadow->setLineWidth(0);
    shadow->setPosition({at.x + 0.03 * width, at.y - 0.04 * width});
    shadow->setZPosition(z);
    addChild(shadow);
}

// MARK: the pass

void ForestWallpaperScene::addDecorations(const WallpaperRenderState& state, const Landscape& landscape,
                                          const WallpaperBackgroundPalette& palette) {
    const ForestWallpaperRendererMetrics& metrics = landscape.metrics;
    const ForestLayoutEnvironment& environment = landscape.layoutEnvironment;
    const ForestThemeEnvironment& shadows = ForestThemeEnvironment::defaultEnvironment();
    double reference = metrics.referenceForestWidth;
    // Decorations and landmark take a little less of the palette's glow than the trees, which use
    // 0.55.
    double tint = palette.tintOpacity * 0.45;

    for (const ForestDecorationSlot& slot : environment.visibleDecorationSlots(state.forestTreeCount)) {
        Point at = metrics.surfacePoint({slot.x, slot.y});
        double width = reference * slot.widthScale;
        double priority = double(slot.depthPriority) * priorityStep;
        // Shrubs stand; grass, flowers, mushrooms and stones lie flat below every tree.
        bool stands = slot.kind == ForestDecorationKind::shrub;
        // A shrub at 0.3, 0.6 with priority 2 gets 30.900002, while grass at the same place gets
        // 18.900002. The shrub can thus stand in front of one tree and behind another.
        double z = (stands ? standingDepth : groundDepth) + slot.x + slot.y + priority;
        if (stands) makeObjectShadow(shadows, at, width * shadowWidthShare, z - 0.002);
        SpriteNodePtr sprite = makeAssetSprite(slot.assetPath, "forest-decoration", width);
        // An asset that yields no sprite costs its own slot and leaves the rest of the loop
        // running.
        if (!sprite) continue;
        sprite->setPosition(at);
        sprite->setZPosition(z);
        sprite->setColor(ForestSceneColors::glow(palette));
        sprite->setColorBlendFactor(tint);
        addChild(sprite);
    }

    const ForestLandmarkSlot& landmark = environment.landmark;
    // An empty path means the layout has no landmark. The return ends the method, so anything
    // added for every layout has to go above it.
    if (landmark.assetPath.empty()) return;
    Point at = metrics.surfacePoint({landmark.x, landmark.y});
    double width = reference * landmark.widthScale;
    // Uses the trees' depth range, so trees with a smaller x + y fall behind the landmark and
    // those with a larger one stand in front.
    double z = standingDepth + landmark.x + landmark.y + double(landmark.depthPriority) * priorityStep;
    makeObjectShadow(shadows, at, width * landmarkShadowWidthShare, z - 0.002);
    if (SpriteNodePtr sprite = makeAssetSprite(landmark.assetPath, "forest-landmark", width)) {
        sprite->setPosition(at);
        sprite->setZPosition(z);
        sprite->setColor(ForestSceneColors::glow(palette));
        sprite->setColorBlendFactor(tint);
        addChild(sprite);
    }
}

// Draws in dependency order: decorations, finished trees, the completion effect, then the
// session's tree, which needs both the occupied slots and the list of drawn trees. Returns the
// slot the session's tree was given, or nothing without a preview or a free slot.
std::optional<std::string> ForestWallpaperScene::renderWorldObjects(const WallpaperRenderState& state,
                                                                    const Landscape& landscape,
                                                                    const WallpaperBackgroundPalette& palette) {
    const ForestWallpaperRendererMetrics& metrics = landscape.metrics;
    const ForestThemeEnvironment& shadows = ForestThemeEnvironment::defaultEnvironment();
    Color glow = ForestSceneColors::glow(palette);
    double treeTint = palette.tintOpacity * 0.55;

    addDecorations(state, landscape, palette);

    // Assignment runs on the catalogue's own order and not on the drawing order below, so a change
    // to drawsBefore cannot move a tree to another slot.
    std::map<UUID, std::string> assigned = ForestLayoutCatalog::placementAssignments(
        ForestLayoutCatalog::sortedObjects(state.objects), landscape.rendererSlots);
    // The state is const and sorting works in place, hence the copy.
    std::vector<WorldObject> ordered = state.objects;
    std::sort(ordered.begin(), ordered.end(), drawsBefore);

    std::vector<SpriteNodePtr> trees;
    for (const WorldObject& object : ordered) {
        auto slot = assigned.find(object.id);
        // More objects than slots: the rest are not drawn.
        if (slot == assigned.end()) continue;
        std::optional<std::string> slotID = slot->second;
        const TreeSpecies& kind = species(object.treeSpeciesID);
        Point at = worldPosition(slotID, object.positionX, object.positionY, metrics);
        double z = worldDepth(slotID, object.positionX, object.positionY, metrics);
        // Passes the resolved species' id rather than the object's text, so the size factor
        // matches the artwork actually chosen.
        double scale = treeScale(object.plannedDurationSeconds, slotWidthScale(slotID, metrics), kind.id);
        double width = treeWidth(metrics, kind, scale);

        // The ring sits between the shadow at z - 0.002 and the tree at z. A tree 60 wide gets a
        // ring of 49.2 by 10.8 with a line of 1.5; the minimums of 3 and 1 keep it visible under
        // tiny trees.
        if (selectedWorldObjectID_ == object.id) {
            auto marker = ShapeNode::ellipse({width * 0.82, std::max(width * 0.18, 3.0)});
            marker->setName("archive-selection-marker");
            marker->setPosition(at);
            marker->setZPosition(z - 0.001);
            marker->setFillColor(color("#91A86B").withAlpha(0.16));
            marker->setStrokeColor(color("#EEF1EA").withAlpha(0.84));
            marker->setLineWidth(std::max(width * 0.025, 1.0));
            addChild(marker);
        }
        SpriteNodePtr shadow = makeObjectShadow(shadows, at, width * shadowWidthShare, z - 0.002);
        SpriteNodePtr tree = makeAssetSprite(kind.assetPathForStage(TreeGrowthStage::mature), "world-tree", width);
        if (!tree) continue;
        tree->setPosition(at);
        tree->setZPosition(z);
        tree->setColor(glow);
        tree->setColorBlendFactor(treeTint);
        // The completion effect further down finds its tree by this text, so key and format must
        // stay the same in both places.
        tree->userData().insert_or_assign("worldObjectID", object.id.string());
        // Kept with the tree so that code which holds just the tree can reach its shadow too.
        if (shadow) tree->userData().insert_or_assign("focusVisibilityShadow", shadow);
        addChild(tree);
        trees.push_back(tree);
    }

    if (state.completionEffect && isCompletionEffectPlaying(state, loop_.clock().now())) {
        const WallpaperCompletionEffect& effect = *state.completionEffect;
        std::string id = effect.objectId.string();
        // Stays null when the completed object got no slot or no sprite; the effect is still
        // started and relies on the slot id instead.
        SpriteNodePtr planted;
        for (const SpriteNodePtr& tree : trees) {
            const auto* value = tree->userValue("worldObjectID");
            if (value && value->string() && *value->string() == id) {
                planted = tree;
                break;
            }
        }
        auto slot = assigned.find(effect.objectId);
        // The slot assigned in this pass wins over the one recorded in the effect, so the effect
        // appears where the tree now stands.
        std::optional<std::string> slotID = slot != assigned.end() ? std::optional(slot->second) : effect.placementId;
        addCompletionEffect(effect, slotID, metrics, planted, trees, !state.preview);
    }

    if (!state.preview) return std::nullopt;
    const WallpaperTreePreview& preview = *state.preview;
    // Built from the assignments and not from the drawn trees, so a slot stays occupied even if
    // its tree's artwork gave no sprite.
    std::set<std::string> taken;
    for (const auto& [object, slotID] : assigned) taken.insert(slotID);
    std::optional<std::string> previewSlot;
    const auto& slots = landscape.rendererSlots;
    // The requested slot is honoured if it is free and belongs to this landscape. Otherwise the
    // first free slot in list order is used: with slots a, b, c and a request for the occupied a,
    // the tree goes to b.
    if (preview.placementId && !taken.contains(*preview.placementId) &&
        std::any_of(slots.begin(), slots.end(), [&](const ForestSpawnPoint& s) { return s.id == *preview.placementId; }))
        previewSlot = preview.placementId;
    for (auto s = slots.begin(); !previewSlot && s != slots.end(); ++s)
        if (!taken.contains(s->id)) previewSlot = s->id;
    // Every slot is taken: nothing of the session shows.
    if (!previewSlot) return std::nullopt;

    // True when the tree appears or changes slot, false when the same slot is drawn again, as
    // happens while progress advances.
    bool animated = previousPreviewPlacementID_ != previewSlot;
    Rect markerRect = addActiveTreeMarker(preview, *previewSlot, metrics, state, animated);

    const TreeSpecies& kind = species(preview.treeSpeciesID);
    TreeGrowthStage stage = growthStage(preview.progress);
    double stageWidth = kind.matureWidth;
    // A missing stage width falls back to the next larger stage. With a sapling width of 30, a
    // mature width of 48 and no sprout width, a sprout draws at 30/48, or 0.625 of the full width.
    if (stage == TreeGrowthStage::sprout) stageWidth = kind.sproutWidth.value_or(kind.saplingWidth.value_or(kind.matureWidth));
    else if (stage == TreeGrowthStage::sapling) stageWidth = kind.saplingWidth.value_or(kind.matureWidth);
    double scale = treeScale(preview.plannedDurationSeconds, slotWidthScale(previewSlot, metrics), kind.id);
    double width = treeWidth(metrics, kind, scale, stageWidth);
    Point at = worldPosition(previewSlot, preview.positionX, preview.positionY, metrics);
    double z = worldDepth(previewSlot, preview.positionX, preview.positionY, metrics);

    // A growing tree casts no shadow until it is grown.
    SpriteNodePtr shadow =
        stage == TreeGrowthStage::mature ? makeObjectShadow(shadows, at, width * shadowWidthShare, z - 0.002) : nullptr;
    if (SpriteNodePtr tree = makeAssetSprite(kind.assetPathForStage(stage), "preview-tree", width)) {
        tree->setPosition(at);
        tree->setZPosition(z);
        tree->setAlpha(preview.isPaused ? 0.44 : 0.86);
        tree->setColor(glow);
        tree->setColorBlendFactor(treeTint);
        if (shadow) tree->userData().insert_or_assign("focusVisibilityShadow", shadow);
        addChild(tree);
        // Runs last because it needs the session's tree, the finished trees around it and the
        // marker's rectangle together.
        ForestWallpaperFocusVisibilityState::apply(tree, trees, markerRect);
    }
    // Returned even if the tree's artwork gave no sprite, since the marker already occupies the
    // slot.
    return previewSlot;
}

} // namespace orvane
