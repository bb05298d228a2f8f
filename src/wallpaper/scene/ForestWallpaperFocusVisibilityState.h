#pragma once

// Keeps the tree that matters visible in the isometric forest: the growing tree of a running
// session, or the tree a session has just planted. Trees drawn in front of it that really cover
// it are faded together with their shadows, and it is lifted above every tree. What was changed
// is kept here so that it can be undone: at once, or by fading back. Main thread only.

#include "platform/scene/Rect.h"
#include "platform/scene/SpriteNode.h"

#include <optional>
#include <vector>

namespace orvane {

struct ForestWallpaperFocusVisibilityState {
    // One faded tree and what it looked like before.
    struct Occluder {
        platform::scene::SpriteNodePtr tree;
        double originalAlpha = 1;
        platform::scene::SpriteNodePtr shadow;     // its ground shadow, if it has one
        std::optional<double> originalShadowAlpha;  // present exactly with `shadow`
    };

    platform::scene::SpriteNodePtr subjectTree;
    double subjectNaturalZPosition = 0;
    std::vector<Occluder> occluders;  // in the order of the trees given

    // The z position of a lifted subject: above every tree and the marker's outlines.
    static constexpr double liftedZPosition = 94;
    // Together the occluders let this share of the subject through.
    static constexpr double combinedTransparency = 0.72;

    // Fades the trees (in front of the subject, covering the focus rectangle grown a little
    // around the subject) and lifts the subject, which may itself be among `trees`.
    static ForestWallpaperFocusVisibilityState apply(const platform::scene::SpriteNodePtr& subject,
                                                     const std::vector<platform::scene::SpriteNodePtr>& trees,
                                                     const platform::scene::Rect& focusRect);
    // The alpha each of n occluders takes: 1 − 0.72^(1/n).
    static double occluderAlpha(std::size_t count);
    // Fades every occluder and its shadow back to its recorded alpha after `delay`, over
    // `fadeDuration` seconds, under the key "focus-visibility-restoration".
    static void scheduleRestoration(const std::vector<Occluder>& occluders, double delay, double fadeDuration);
};

} // namespace orvane
