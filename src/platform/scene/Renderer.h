#pragma once

#include "platform/scene/CairoFwd.h"
#include "platform/scene/Rect.h"
#include "platform/scene/Scene.h"

#include <memory>

namespace orvane::platform::scene {

// What the last render did; for tests and diagnostics.
struct RenderStats {
    int items = 0;              // drawable items in view
    int itemsPainted = 0;       // items drawn this time
    long long damagedPixels = 0; // frame pixels drawn again
    bool frameReused = false;   // nothing changed: the last frame was shown again
    bool fullRedraw = false;    // the whole frame was drawn afresh
    // The frame pixels drawn again (origin at the top left, rows down); empty when the frame was
    // reused.
    Rect damagedRect;
};

// Draws scenes with Cairo. A renderer keeps the last frame, so one renderer serves one view (or
// one frame ticker). The frame is the cache of everything that did not change:
// - when nothing in the scene changed (no property, no node added or removed), the last frame is
//   painted again as it is;
// - otherwise the sorted draw list is compared with the last one, item by item: the pixels that a
//   changed, added, removed or reordered item covered before or covers now are cleared and drawn
//   again, with every item that touches them, in drawing order. Items that kept their place
//   and looks are not drawn at all, whatever their blend mode. A running fade, scale or move
//   changes its node every frame, so only the animating nodes' surroundings are drawn again.
//   An item is first its node's; a new node that draws exactly what a node gone from the list
//   drew (same picture, colours, place and alpha) counts as that one, so a tree of nodes rebuilt
//   from the same state costs nothing where it came out the same.
// Items entirely outside the drawn rectangle are culled by their frames.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the scene over the whole surface, replacing what it held (transparent where the
    // scene draws nothing). When the surface still holds the last frame this renderer drew into
    // it (`targetHoldsLastFrame`), only the pixels that changed are copied, and nothing at all for
    // an unchanged scene.
    void render(const Scene& scene, cairo_surface_t* target, bool targetHoldsLastFrame = false);
    // Takes an ARGB32 image surface as the kept frame itself (held by reference until another
    // target or `purge`), so no second copy of the frame is kept: what changed is drawn straight
    // into it when it holds the last frame, else the whole frame. False (and nothing drawn) for
    // another kind of surface or one that cannot be drawn.
    bool renderInPlace(const Scene& scene, cairo_surface_t* target, bool targetHoldsLastFrame);
    // Draws the scene into `viewport` (user space of `cr`, y down), over what is there, at the
    // resolution of the device under `cr`.
    void render(const Scene& scene, cairo_t* cr, const Rect& viewport);
    // Drops the kept frame.
    void purge();
    // Lets go of the tinted copies of images its last frame drew (and every other copy no live
    // frame drew): a later frame that draws one of those sprites makes its copy again.
    void releaseTintedCopies();
    const RenderStats& lastStats() const;

    // Where a scene of `sceneSize` lands inside a view of `viewSize` under `mode`, in the view's
    // coordinates (origin at the lower left).
    static Rect contentRect(ScaleMode mode, Size sceneSize, Size viewSize);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::platform::scene
