// What tells the user what the timer is doing: the diamond under the running session's tree with
// its progress line, the glow, rings and settle of a tree just planted, and the warm rim and dimmed
// sky of a focus session.

#include "wallpaper/scene/ForestWallpaperScene.h"

#include "model/species/TreeSpecies.h"
#include "platform/scene/ShapeNode.h"
#include "wallpaper/scene/ForestSceneColors.h"

#include <algorithm>
#include <cmath>

namespace orvane {

using platform::scene::Action;
using platform::scene::Color;
using platform::scene::LineCap;
using platform::scene::LineJoin;
using platform::scene::Node;
using platform::scene::Path;
using platform::scene::Point;
using platform::scene::Rect;
using platform::scene::ShapeNode;
using platform::scene::ShapeNodePtr;
using platform::scene::SpriteNode;
using platform::scene::SpriteNodePtr;
using platform::scene::TimingMode;

namespace {

// Shared by the track, progress and ring outlines, whose order comes from tiny offsets added to
// it. It doesn't depend on the tree's depth, unlike the filled diamonds.
constexpr double outlineDepth = 93.003;
// Used by both the full build and the progress-only update, so a paused marker looks the same
// whichever ran last.
constexpr double pausedMarkerAlpha = 0.52;
constexpr double appearanceDuration = 0.52;

// Either the wallpaper's own setting or the system's is enough to turn motion off.
bool reducesMotion(const WallpaperRenderState& state) {
    return state.wallpaperSettings.reduceMotion || state.systemReduceMotionEnabled;
}

ShapeNodePtr diamondShape(const char* name, Path path, double z) {
    auto shape = ShapeNode::make(std::move(path));
    shape->setName(name);
    shape->setZPosition(z);
    return shape;
}

// The fill is cleared so that only the line shows, even for a partial progress path, and the
// diamond's field stays visible inside it.
ShapeNodePtr outline(const char* name, Path path, Color stroke, double lineWidth, double z) {
    auto shape = diamondShape(name, std::move(path), z);
    shape->setFillColor(Color::clear());
    shape->setStrokeColor(stroke);
    shape->setLineWidth(lineWidth);
    shape->setLineJoin(LineJoin::round);
    return shape;
}

} // namespace

// MARK: geometry

ForestWallpaperProgressDiamondGeometry ForestWallpaperScene::markerGeometry(const ForestWallpaperRendererMetrics& metrics,
                                                                            double treeWidth) {
    // The floors keep the division below valid for an empty grid.
    double columns = double(std::max<std::int64_t>(metrics.gridGeometry.columns, 1));
    double rows = double(std::max<std::int64_t>(metrics.gridGeometry.rows, 1));
    double cell = metrics.mapFrame.width * 2 / (columns + rows) * 0.72;
    // The largest of three candidates wins. A 1000-wide map on a 10x10 grid gives 1000 * 2 / 20 *
    // 0.72 = 72, a sprite scale of 1 gives 29 and a 120-wide tree gives 88.8, so the diamond is
    // 88.8 wide and 44.4 high.
    double w = std::max({cell, metrics.spriteScale * 29, treeWidth * 0.74});
    return {{std::max(w, 1.0), std::max(w * 0.5, 1.0)}};
}

// Traces the part of the diamond's outline already completed, clockwise from the top corner. Each
// side stands for a quarter of the progress, which is proportional to length because the four
// sides are equally long.
Path ForestWallpaperScene::progressPath(double progress, double width, double height) {
    Path path;
    // Written as a negation so that NaN also gives an empty path, along with zero and negative
    // progress.
    if (!(progress > 0)) return path;
    double s = std::min(progress, 1.0) * 4;
    const Point corners[5] = {{0, height / 2}, {width / 2, 0}, {0, -height / 2}, {-width / 2, 0}, {0, height / 2}};
    // Splits progress into finished sides and a remainder: 0.625 gives 2.5, so two whole sides and
    // half of the third. On an 80x40 diamond the line then ends at (-20, -10), midway from the
    // bottom corner to the left one.
    int whole = int(std::floor(s));
    path.moveTo(corners[0]);
    for (int i = 1; i <= whole; ++i) path.lineTo(corners[i]);
    // Closing joins the line's two ends at the top corner. The early return also keeps the lookup
    // of the next corner below within the array.
    if (whole >= 4) {
        path.close();
        return path;
    }
    double f = s - whole;
    // Progress that stops exactly on a corner adds no zero-length segment.
    if (f > 0) {
        Point a = corners[whole], b = corners[whole + 1];
        path.lineTo({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
    }
    return path;
}

// MARK: the active-tree marker

Rect ForestWallpaperScene::addActiveTreeMarker(const WallpaperTreePreview& preview, const std::string& slotID,
                                               const ForestWallpaperRendererMetrics& metrics,
                                               const WallpaperRenderState& state, bool animated) {
    std::optional<std::string> slot = slotID;
    Point at = worldPosition(slot, preview.positionX, preview.positionY, metrics);
    double depth = worldDepth(slot, preview.positionX, preview.positionY, metrics);
    const TreeSpecies& kind = species(preview.treeSpeciesID);
    double scale = treeScale(preview.plannedDurationSeconds, slotWidthScale(slot, metrics), kind.id);
    ForestWallpaperProgressDiamondGeometry geometry = markerGeometry(metrics, treeWidth(metrics, kind, scale));
    // Kept for updatePreviewProgress, which redraws the line at this size without working out the
    // layout again.
    currentPreviewGeometry_ = geometry;
    double w = geometry.size.width, h = geometry.size.height;
    Path diamond = diamondPath(w, h);

    // The marker keeps its default z position, so the depths given to its children act as scene
    // depths. Giving the marker a z of its own would shift them all.
    auto marker = Node::make("active-tree-marker");
    marker->setPosition(at);

    // Slightly behind the tree's depth, so the tree stands on the filled diamond while the
    // outlines use their own fixed depth.
    auto field = diamondShape("active-tree-field", diamond, depth - 0.004);
    field->setFillColor(ForestSceneColors::amber().withAlpha(0.075));
    field->setStrokeColor(Color::clear());
    field->setLineWidth(0);
    marker->addChild(field);

    // Scales with the sprites but never gets thinner than 1.25, a floor that takes effect below a
    // scale of about 0.71.
    double line = std::max(metrics.spriteScale * 1.75, 1.25);
    marker->addChild(outline("active-tree-track", diamond, ForestSceneColors::markerTrack().withAlpha(0.3), line,
                             outlineDepth));

    Path progress = progressPath(preview.progress, w, h);
    // Uses the same path as the bar at three times its width and just beneath it, so it shows as a
    // soft border on both sides of the line.
    auto glow = outline("active-tree-progress-glow", progress, ForestSceneColors::amber().withAlpha(0.2), line * 3,
                        outlineDepth + 0.0001);
    glow->setLineCap(LineCap::round);
    glow->setBlendMode(platform::scene::BlendMode::screen);
    marker->addChild(glow);
    auto bar = outline("active-tree-progress", progress, ForestSceneColors::amber().withAlpha(0.94), line,
                       outlineDepth + 0.0002);
    bar->setLineCap(LineCap::round);
    marker->addChild(bar);

    // A paused session takes its dimmed look at once and skips the appearance, whose fade would
    // end at full alpha.
    if (preview.isPaused) {
        marker->setAlpha(pausedMarkerAlpha);
    } else if (animated && !reducesMotion(state) && !state.isRenderingThrottled) {
        // A session in a new slot: the marker grows into place.
        marker->setAlpha(0);
        marker->setScale(0.86);
        marker->run(Action::group({Action::fadeAlphaTo(1, appearanceDuration), Action::scaleTo(1, appearanceDuration)})
                        .withTiming(TimingMode::easeOut));
        holdTransitionCadence(appearanceDuration);
    }
    addChild(marker);
    // The diamond's bounds in scene coordinates; the marker's position is their centre, hence the
    // half sizes.
    return {at.x - w / 2, at.y - h / 2, w, h};
}

// Updates a marker already on screen without rebuilding it. Each node it needs is checked before
// anything changes, so false means that the scene was left as it was.
bool ForestWallpaperScene::updatePreviewProgress(const WallpaperTreePreview& preview) {
    if (!currentPreviewGeometry_) return false;
    auto marker = childNamed("active-tree-marker");
    auto tree = std::dynamic_pointer_cast<SpriteNode>(childNamed("preview-tree"));
    if (!marker || !tree) return false;
    auto glow = std::dynamic_pointer_cast<ShapeNode>(marker->childNamed("active-tree-progress-glow"));
    auto bar = std::dynamic_pointer_cast<ShapeNode>(marker->childNamed("active-tree-progress"));
    if (!glow || !bar) return false;

    Path progress = progressPath(preview.progress, currentPreviewGeometry_->size.width, currentPreviewGeometry_->size.height);
    glow->setPath(progress);
    bar->setPath(std::move(progress));
    // An appearance still under way ends here: the marker simply shows.
    marker->removeAllActions();
    // Removing the actions freezes scale and alpha wherever they had got to, so both are set
    // outright.
    marker->setScale(1);
    marker->setAlpha(preview.isPaused ? pausedMarkerAlpha : 1);
    tree->setAlpha(preview.isPaused ? 0.44 : 0.86);
    return true;
}

// MARK: the completion effect

void ForestWallpaperScene::addCompletionEffect(const WallpaperCompletionEffect& effect,
                                               const std::optional<std::string>& slotID,
                                               const ForestWallpaperRendererMetrics& metrics, const SpriteNodePtr& tree,
                                               const std::vector<SpriteNodePtr>& trees, bool fadesOccluders) {
    // A full render during the effect draws it again: every part runs on what time is left, so
    // the effect still ends when the first one would have.
    double e = std::max(0.0, loop_.clock().now() - effect.startedAt);
    // Both clamps matter: a start time ahead of the clock counts as zero elapsed, and an overdue
    // effect still gets 0.1 seconds. An effect of 2.4 seconds redrawn after 1 second has 1.4 left.
    double r = std::max(effect.duration - e, 0.1);

    Point at = worldPosition(slotID, effect.positionX, effect.positionY, metrics);
    // The tree's current z is preferred over a computed one, and it is read before the focus
    // visibility is applied, as restoring a natural z later implies that it may change.
    double depth = tree ? tree->zPosition() : worldDepth(slotID, effect.positionX, effect.positionY, metrics);
    double width = 0;
    if (tree) {
        width = tree->size().width;
    } else {
        const TreeSpecies& kind = species(effect.treeSpeciesID);
        width = treeWidth(metrics, kind, treeScale(std::nullopt, slotWidthScale(slotID, metrics), kind.id));
    }
    ForestWallpaperProgressDiamondGeometry geometry = markerGeometry(metrics, width);
    double w = geometry.size.width, h = geometry.size.height;
    Path diamond = diamondPath(w, h);

    std::optional<ForestWallpaperFocusVisibilityState> visibility;
    if (tree && fadesOccluders)
        visibility = ForestWallpaperFocusVisibilityState::apply(tree, trees, {at.x - w / 2, at.y - h / 2, w, h});

    auto marker = Node::make("completion-marker");
    marker->setPosition(at);
    addChild(marker);

    auto glow = diamondShape("completion-glow", diamond, depth - 0.004);
    glow->setFillColor(ForestSceneColors::completionGlow().withAlpha(0.28));
    glow->setStrokeColor(Color::clear());
    glow->setLineWidth(0);
    glow->setAlpha(0);
    // Delay, fade-in and fade-out are fitted into the remaining time. At the start of a 2-second
    // effect they are 0.1, 0.2 and 0.22, which leaves a hold of 1.48. On a redraw after 0.1
    // seconds the delay is already spent and drops to 0.
    double k = std::max(0.1 - e, 0.0);
    double n = std::min(r, 0.2);
    double o = std::min(std::max(r - k - n, 0.05), 0.22);
    glow->run(Action::sequence({Action::wait(k), Action::fadeAlphaTo(1, n), Action::wait(std::max(r - k - n - o, 0.0)),
                                Action::fadeOut(o), Action::removeFromParent()}));
    marker->addChild(glow);

    double ringLine = std::max(metrics.spriteScale * 1.8, 1.2);
    // The second ring starts 0.08 later, is fainter and spreads wider: 0.60 alpha and a scale of
    // 2.06 against 0.78 and 1.72. In a fresh effect of 2 seconds they end at 0.92 and 1.0.
    for (int i = 0; i < 2; ++i) {
        auto ring = outline("completion-ring", diamond, ForestSceneColors::amber().withAlpha(0.78 - 0.18 * i), ringLine,
                            outlineDepth + 0.0001 * i);
        double a = std::max(0.2 + 0.08 * i - e, 0.0);
        double d = std::min(std::max(r - a, 0.08), 0.72);
        ring->run(Action::sequence({Action::wait(a), Action::group({Action::fadeOut(d), Action::scaleTo(1.72 + 0.34 * i, d)}),
                                    Action::removeFromParent()}));
        marker->addChild(ring);
    }

    if (tree) {
        // The new tree bounces into place and ends where it started.
        double lift = std::max(metrics.spriteScale * 4, 2.0);
        // The moves are relative and must add up to zero: with a lift of 4 they are +4, -5 and +1.
        // The scales are absolute, so the last one has to be 1.
        tree->run(Action::sequence(
                      {Action::wait(std::max(0.3 - e, 0.0)),
                       Action::group({Action::moveBy(0, lift, 0.12), Action::scaleTo(1.035, 0.12)}).withTiming(TimingMode::easeOut),
                       Action::group({Action::moveBy(0, -(lift + 1), 0.18), Action::scaleTo(0.992, 0.18)})
                           .withTiming(TimingMode::easeInEaseOut),
                       Action::group({Action::moveBy(0, 1, 0.10), Action::scaleTo(1.0, 0.10)}).withTiming(TimingMode::easeOut)}),
                  "completion-tree-settle");
    }

    // The faded trees come back during the effect's last moments.
    if (visibility) ForestWallpaperFocusVisibilityState::scheduleRestoration(visibility->occluders, std::max(r - n, 0.0), n);

    // The scene owns the marker and the marker owns this action, so a strong reference to the
    // scene would form a cycle and keep all three alive.
    std::weak_ptr<ForestWallpaperScene> weak = self();
    // Runs when the scheduled fade-back is due to finish and writes the exact original values, so
    // no rounding or late action leaves a tree dimmed. The visibility record is captured by value
    // because the local is gone by then.
    marker->run(Action::sequence({Action::wait(r), Action::run([weak, visibility] {
                                      if (visibility)
                                          restoreFocusVisibility(visibility->subjectTree,
                                                                 visibility->subjectNaturalZPosition,
                                                                 visibility->occluders);
                                      if (auto scene = weak.lock()) scene->refreshTargetFrameRate();
                                  }),
                                  Action::removeFromParent()}),
                "completion-marker-lifetime");
}

// Puts back the tree's z position and the alphas of the trees that were faded for it. It has to
// stay static, since the completion action calls it without a scene.
void ForestWallpaperScene::restoreFocusVisibility(const SpriteNodePtr& tree, double zPosition,
                                                  const std::vector<ForestWallpaperFocusVisibilityState::Occluder>& records) {
    if (tree) tree->setZPosition(zPosition);
    for (const auto& record : records) {
        // The fade must go before the alpha is set, or it would go on overwriting the restored
        // value.
        record.tree->removeAction("focus-visibility-restoration");
        record.tree->setAlpha(record.originalAlpha);
        // A tree may have no shadow or no recorded shadow alpha; only a complete pair is restored.
        if (record.shadow && record.originalShadowAlpha) {
            record.shadow->removeAction("focus-visibility-restoration");
            record.shadow->setAlpha(*record.originalShadowAlpha);
        }
    }
}

// MARK: focus rim and dimmer

void ForestWallpaperScene::updateFocusRim(const WallpaperRenderState& state, const WallpaperBackgroundPalette& palette,
                                          std::optional<bool> previousFocusActive) {
    // Set on each call, because a newly built landscape brings a new rim that hasn't been hidden
    // yet.
    if (auto rim = childNamed("focus-rim")) rim->setHidden(!state.isFocusActive);
    auto dimmer = childNamed("focus-dimmer");
    if (!dimmer) return;
    double target = palette.focusTint;
    // A fade needs a known earlier state that differs from the present one. Without a previous
    // value, or with reduced motion, the dimmer goes straight to its target unless a fade is still
    // running.
    if (previousFocusActive && *previousFocusActive != state.isFocusActive && !reducesMotion(state)) {
        // The sky darkens slowly as a session begins and clears a little faster when it ends.
        double duration = state.isFocusActive ? 0.8 : 0.5;
        dimmer->removeAllActions();
        // The fade starts from a fixed alpha, not from the dimmer's present one: a rebuilt dimmer
        // already holds its target value, and fading from there would show no change.
        dimmer->setAlpha(state.isFocusActive ? 0 : 0.18);
        dimmer->run(Action::fadeAlphaTo(target, duration));
        holdTransitionCadence(duration);
    } else if (!dimmer->hasActions()) {
        // A fade still under way is left to finish.
        dimmer->setAlpha(target);
    }
}

} // namespace orvane
