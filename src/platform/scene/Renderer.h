#pragma once

#include "platform/scene/CairoFwd.h"
#include "platform/scene/Rect.h"
#include "platform/scene/Scene.h"

#include <memory>

namespace orvane::platform::scene {

// What the last render did; for tests and diagnostics.
struct RenderStats {
    int items = 0;          // drawable items in view
    int itemsPainted = 0;   // items drawn afresh (into cached runs or live)
    int runsRendered = 0;   // runs drawn afresh
    int runsReused = 0;     // runs taken from the cache
    int liveItems = 0;      // animating items drawn straight into the frame
    bool frameReused = false; // nothing changed: the last frame was shown again
};

// Draws scenes with Cairo. A renderer keeps caches between frames, so one renderer serves one
// view (or one frame ticker):
// - the frame itself: when nothing in the scene changed, the last frame is painted again;
// - runs: the sorted draw list is cut into runs of neighbouring items with one blend mode, each
//   kept as a surface the size of its items' bounds. A change of any property of an item (or of
//   its ancestors) redraws only its run. Items of nodes that are animating (a running fade,
//   scale or move, on them or an ancestor) are not cached; they are drawn into the frame directly
//   each time, between the cached runs.
// Items entirely outside the drawn rectangle are culled by their frames.
class Renderer {
public:
    struct Options {
        // How many items a run holds on average. Run boundaries depend only on the items
        // themselves, so adding or removing one item leaves the other runs as they were.
        int averageRunLength = 1024;
    };

    Renderer();
    explicit Renderer(Options options);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the scene over the whole surface, replacing what it held (transparent where the
    // scene draws nothing).
    void render(const Scene& scene, cairo_surface_t* target);
    // Draws the scene into `viewport` (user space of `cr`, y down), over what is there, at the
    // resolution of the device under `cr`.
    void render(const Scene& scene, cairo_t* cr, const Rect& viewport);
    // Drops every cached surface.
    void purge();
    const RenderStats& lastStats() const;

    // Where a scene of `sceneSize` lands inside a view of `viewSize` under `mode`, in the view's
    // coordinates (origin at the lower left).
    static Rect contentRect(ScaleMode mode, Size sceneSize, Size viewSize);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::platform::scene
