/*
 * Picks out the trees that hide a subject, dims them with their shadows and raises the subject,
 * recording the earlier values on the way. apply() first collects the covering trees, because the
 * alpha depends on how many there are, and only then changes nodes. It reads alpha and z as the
 * nodes stand, so an earlier state has to be undone before the next call, or faded values would be
 * recorded as the originals.
 */
#include "wallpaper/scene/ForestWallpaperFocusVisibilityState.h"

#include <algorithm>
#include <cmath>

namespace orvane {

using platform::scene::Action;
using platform::scene::Rect;
using platform::scene::SpriteNode;
using platform::scene::SpriteNodePtr;

namespace {

const char* const restorationKey = "focus-visibility-restoration";

// The shadow a tree keeps in its user data; a value of another kind is no shadow.
SpriteNodePtr shadowOf(const SpriteNode& tree) {
    const auto* value = tree.userValue("focusVisibilityShadow");
    return value ? std::dynamic_pointer_cast<SpriteNode>(value->node()) : nullptr;
}

bool hasArea(const Rect& rect) { return rect.width() > 0 && rect.height() > 0; }

} // namespace

double ForestWallpaperFocusVisibilityState::occluderAlpha(std::size_t count) {
    // Layers of alpha a let (1 − a)^n through, which this solves for 0.72: one tree gets 0.28, two
    // get about 0.15 each. A count of 0 is treated as 1, which avoids dividing by zero.
    return 1 - std::pow(combinedTransparency, 1.0 / double(std::max<std::size_t>(count, 1)));
}

ForestWallpaperFocusVisibilityState ForestWallpaperFocusVisibilityState::apply(const SpriteNodePtr& subject,
                                                                               const std::vector<SpriteNodePtr>& trees,
                                                                               const Rect& focusRect) {
    ForestWallpaperFocusVisibilityState state;
    state.subjectTree = subject;
    state.subjectNaturalZPosition = subject->zPosition();
    double z0 = state.subjectNaturalZPosition;

    // The margin is measured on the given rectangle, so a large tree does not widen it.
    Rect area = subject->frame().united(focusRect).outset(std::max(0.08 * focusRect.width(), 4.0),
                                                          std::max(0.08 * focusRect.height(), 3.0));
    // Slight overlaps are ignored: an area of 200 × 100 needs at least 16 × 8 covered, and a side
    // below 25 falls back to the floor of 2.
    double minimumWidth = std::max(0.08 * area.width(), 2.0);
    double minimumHeight = std::max(0.08 * area.height(), 2.0);

    std::vector<SpriteNodePtr> covering;
    for (const SpriteNodePtr& tree : trees) {
        // Trees level with the subject are left alone, and the negated comparison also skips a z
        // that is not a number.
        if (!tree || tree == subject || !(tree->zPosition() > z0)) continue;
        Rect frame = tree->frame();
        if (!hasArea(frame) || !hasArea(area)) continue;
        // The art's transparent margins cover nothing: only the core of the sprite counts.
        Rect core = frame.outset(-0.12 * frame.width(), -0.05 * frame.height());
        Rect overlap = core.intersection(area);
        if (overlap.isEmpty() || overlap.width() < minimumWidth || overlap.height() < minimumHeight) continue;
        covering.push_back(tree);
    }

    if (!covering.empty()) {
        double a = occluderAlpha(covering.size());
        for (const SpriteNodePtr& tree : covering) {
            Occluder occluder{tree, tree->alpha(), shadowOf(*tree), std::nullopt};
            // A tree already fainter keeps its alpha; its shadow still fades with the rest.
            tree->setAlpha(std::min(a, tree->alpha()));
            if (occluder.shadow) {
                occluder.originalShadowAlpha = occluder.shadow->alpha();
                // The shadow is scaled rather than capped: with a single occluder, a shadow at 0.5
                // drops to 0.14.
                occluder.shadow->setAlpha(occluder.shadow->alpha() * a);
            }
            state.occluders.push_back(std::move(occluder));
        }
    }
    // Raised last, after its natural z has been recorded and used to decide which trees stand in
    // front.
    subject->setZPosition(liftedZPosition);
    return state;
}

// Restores alphas only; the subject's z stays lifted until the caller puts it back from the
// recorded value. Tree and shadow get the same wait and duration so that they return together.
void ForestWallpaperFocusVisibilityState::scheduleRestoration(const std::vector<Occluder>& occluders, double delay,
                                                              double fadeDuration) {
    for (const Occluder& occluder : occluders) {
        occluder.tree->run(Action::sequence({Action::wait(delay), Action::fadeAlphaTo(occluder.originalAlpha, fadeDuration)}),
                           restorationKey);
        if (occluder.shadow && occluder.originalShadowAlpha)
            occluder.shadow->run(Action::sequence({Action::wait(delay),
                                                   Action::fadeAlphaTo(*occluder.originalShadowAlpha, fadeDuration)}),
                                 restorationKey);
    }
}

} // namespace orvane
