#include "platform/scene/Renderer.h"

#include "platform/scene/DrawList.h"
#include "platform/scene/SpriteNode.h"
#include "platform/scene/Texture.h"
#include "platform/scene/TextureImpl.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace orvane::platform::scene {

namespace {

// Where the frame's pixels come from: a change of any of these redraws the whole frame.
struct FrameConfig {
    std::uint64_t sceneSerial = 0;
    int width = 0;
    int height = 0;
    AffineTransform deviceFromScene;
    bool operator==(const FrameConfig&) const = default;
};

// What an item looked like in the last frame.
struct DrawnItem {
    std::uint64_t serial = 0; // its node's
    std::uint64_t signature = 0;
    std::uint64_t looks = 0;
    PixelBox bounds;
    size_t order = 0;
    bool seen = false;
};

// Beyond this share of the frame, clearing and drawing everything is cheaper than clipping.
constexpr double fullRedrawShare = 0.6;

cairo_rectangle_int_t toCairo(const PixelBox& box) { return {box.x0, box.y0, box.width(), box.height()}; }

// The tinted copies each live renderer's last frame drew.
std::vector<const std::vector<TintUse>*>& liveFrameTints() {
    static auto* renderers = new std::vector<const std::vector<TintUse>*>; // never destroyed: renderers may outlive statics
    return *renderers;
}

} // namespace

std::vector<TintUse> tintsInLiveFrames() {
    std::vector<TintUse> all;
    for (const auto* tints : liveFrameTints()) all.insert(all.end(), tints->begin(), tints->end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

struct Renderer::Impl {
    FrameConfig config;
    std::uint64_t composedVersion = 0;
    std::uint64_t composedSceneVersion = 0;
    cairo_surface_t* frame = nullptr;
    // The frame is the caller's target itself (held by reference), not a copy of our own.
    bool frameIsTarget = false;
    // By node serial. Refilled in place at each frame, so that a window that stays open (the
    // wallpaper) keeps it where it was rather than scattering it through memory that others free.
    std::vector<DrawnItem> drawn;
    // The tinted copies the frame drew, sorted: they stay when other windows' copies go.
    std::vector<TintUse> tints;
    RenderStats stats;

    Impl() { liveFrameTints().push_back(&tints); }
    ~Impl() {
        purge();
        std::erase(liveFrameTints(), &tints);
    }

    void purge() {
        if (frame) cairo_surface_destroy(frame);
        frame = nullptr;
        frameIsTarget = false;
        drawn = {};
        tints.clear();
        config = {};
    }
    // Draws into `target` from now on. What it holds is unknown unless it is the frame already
    // and holds what was drawn last: otherwise the next frame is drawn whole.
    void adopt(cairo_surface_t* target, bool holdsLastFrame) {
        if (frame == target && frameIsTarget && holdsLastFrame) return;
        purge();
        frame = cairo_surface_reference(target);
        frameIsTarget = true;
    }

    bool compose(const Scene& scene, int width, int height);
    DrawnItem* drawnFor(std::uint64_t serial) {
        auto it = std::lower_bound(drawn.begin(), drawn.end(), serial,
                                   [](const DrawnItem& item, std::uint64_t s) { return item.serial < s; });
        return it != drawn.end() && it->serial == serial ? &*it : nullptr;
    }
    // The pixels to draw again, or none when the whole frame must be drawn.
    cairo_region_t* damage(const std::vector<DrawItem>& items, int width, int height);
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() = default;

void Renderer::purge() { impl_->purge(); }

void Renderer::releaseTintedCopies() {
    impl_->tints.clear();
    Texture::releaseTintedCopies();
}

const RenderStats& Renderer::lastStats() const { return impl_->stats; }

Rect Renderer::contentRect(ScaleMode mode, Size scene, Size view) {
    bool sized = scene.width > 0 && scene.height > 0 && std::isfinite(scene.width) && std::isfinite(scene.height);
    switch (mode) {
    case ScaleMode::fill:
        break;
    case ScaleMode::aspectFit:
    case ScaleMode::aspectFill: {
        if (!sized) break;
        double sx = view.width / scene.width, sy = view.height / scene.height;
        double s = mode == ScaleMode::aspectFit ? std::min(sx, sy) : std::max(sx, sy);
        double w = scene.width * s, h = scene.height * s;
        return Rect((view.width - w) / 2, (view.height - h) / 2, w, h);
    }
    case ScaleMode::resizeFill:
        if (!sized) break;
        return Rect(0, 0, scene.width, scene.height);
    }
    return Rect(0, 0, view.width, view.height);
}

void Renderer::render(const Scene& scene, cairo_surface_t* target, bool targetHoldsLastFrame) {
    cairo_t* cr = cairo_create(target);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    // Unbounded surfaces report enormous extents; check before converting.
    double w = x1 - x0, h = y1 - y0;
    bool drawable = w >= 1 && h >= 1 && w <= Texture::maxSide && h <= Texture::maxSide;
    if (impl_->frameIsTarget) impl_->purge();
    if (drawable && impl_->compose(scene, int(w), int(h))) {
        const RenderStats& stats = impl_->stats;
        // A frame the target already shows costs no copy; a partly changed one only its change.
        bool partial = targetHoldsLastFrame && !stats.fullRedraw;
        if (!partial || !stats.damagedRect.isEmpty()) {
            if (partial) {
                const Rect& r = stats.damagedRect;
                cairo_rectangle(cr, x0 + r.minX(), y0 + r.minY(), r.width(), r.height());
                cairo_clip(cr);
            }
            cairo_set_source_surface(cr, impl_->frame, x0, y0);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
        }
    }
    cairo_destroy(cr);
}

bool Renderer::renderInPlace(const Scene& scene, cairo_surface_t* target, bool targetHoldsLastFrame) {
    if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
        impl_->stats = {};
        return false;
    }
    impl_->adopt(target, targetHoldsLastFrame);
    if (impl_->compose(scene, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target))) return true;
    impl_->purge();
    return false;
}

void Renderer::render(const Scene& scene, cairo_t* cr, const Rect& viewport) {
    if (viewport.isEmpty()) return;
    // Draw at the device's resolution: a 2× surface gets twice the pixels.
    double ux = 1, uy = 0, vx = 0, vy = 1;
    cairo_user_to_device_distance(cr, &ux, &uy);
    cairo_user_to_device_distance(cr, &vx, &vy);
    double pw = std::round(viewport.width() * std::hypot(ux, uy));
    double ph = std::round(viewport.height() * std::hypot(vx, vy));
    if (!(pw >= 1 && ph >= 1 && pw <= Texture::maxSide && ph <= Texture::maxSide)) return;
    if (impl_->frameIsTarget) impl_->purge();
    int width = int(pw), height = int(ph);
    if (!impl_->compose(scene, width, height)) return;
    cairo_save(cr);
    cairo_translate(cr, viewport.minX(), viewport.minY());
    cairo_scale(cr, viewport.width() / width, viewport.height() / height);
    cairo_set_source_surface(cr, impl_->frame, 0, 0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

cairo_region_t* Renderer::Impl::damage(const std::vector<DrawItem>& items, int width, int height) {
    cairo_region_t* region = cairo_region_create();
    auto add = [&](const PixelBox& box) {
        if (box.isEmpty()) return;
        cairo_rectangle_int_t r = toCairo(box);
        cairo_region_union_rectangle(region, &r);
    };
    // Each item's own record from the last frame, if its node was drawn then.
    std::vector<DrawnItem*> own(items.size());
    for (DrawnItem& old : drawn) old.seen = false;
    for (size_t i = 0; i < items.size(); ++i)
        if ((own[i] = drawnFor(items[i].node->serial()))) own[i]->seen = true;
    // A node made anew with the looks and place of one that went (a scene rebuilt from the same
    // state keeps little but its pictures) stands for it: it is drawn again only where the
    // order around it changed. The gone ones by looks, then in drawing order, so that nodes that
    // look alike stand for them in the order they were drawn.
    std::vector<DrawnItem*> gone;
    for (DrawnItem& old : drawn)
        if (!old.seen) gone.push_back(&old);
    std::sort(gone.begin(), gone.end(), [](const DrawnItem* a, const DrawnItem* b) {
        return a->looks != b->looks ? a->looks < b->looks : a->order < b->order;
    });
    for (DrawnItem& old : drawn) old.seen = false;
    // The item's last look: its own node's, else that of a node gone with the same looks that
    // nothing stood for yet.
    auto find = [&](size_t i) -> std::pair<DrawnItem*, bool> {
        if (own[i]) return {own[i], true};
        auto it = std::lower_bound(gone.begin(), gone.end(), items[i].looks,
                                   [](const DrawnItem* old, std::uint64_t looks) { return old->looks < looks; });
        while (it != gone.end() && (*it)->looks == items[i].looks && (*it)->seen) ++it;
        if (it == gone.end() || (*it)->looks != items[i].looks) return {nullptr, false};
        return {*it, false};
    };
    // Items that kept their looks but changed places with another (a node moved in the tree)
    // are found by their order: an item drawn before one that used to come after it is damaged
    // where it lies, which covers every overlap whose stacking changed.
    size_t latestOrder = 0;
    bool anyEarlier = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        auto [found, sameNode] = find(i);
        if (!found) {
            add(item.bounds);
            continue;
        }
        DrawnItem& old = *found;
        old.seen = true;
        // A node's own record tells changes by its versions; a stand-in has the same looks.
        bool changed = sameNode && old.signature != item.signature;
        bool reordered = anyEarlier && old.order < latestOrder;
        if (changed || !(old.bounds == item.bounds) || reordered) {
            add(old.bounds);
            add(item.bounds);
        }
        latestOrder = std::max(latestOrder, old.order);
        anyEarlier = true;
    }
    for (const DrawnItem& old : drawn)
        if (!old.seen) add(old.bounds);

    long long area = 0;
    for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        area += (long long)r.width * r.height;
    }
    stats.damagedPixels = area;
    if (area > fullRedrawShare * double(width) * double(height)) {
        cairo_region_destroy(region);
        return nullptr;
    }
    return region;
}

bool Renderer::Impl::compose(const Scene& scene, int width, int height) {
    stats = {};
    if (width < 1 || height < 1 || width > Texture::maxSide || height > Texture::maxSide) return false;

    Size sceneSize = scene.size();
    Rect content = contentRect(scene.scaleMode(), sceneSize, Size{double(width), double(height)});
    bool drawable = sceneSize.width > 0 && sceneSize.height > 0 && std::isfinite(sceneSize.width) &&
                    std::isfinite(sceneSize.height);
    // Scene y points up, the frame's rows run down.
    AffineTransform dfs = drawable ? AffineTransform{content.width() / sceneSize.width, 0, 0,
                                                     -content.height() / sceneSize.height, content.minX(),
                                                     height - content.minY()}
                                   : AffineTransform{};
    FrameConfig next{scene.serial(), width, height, dfs};
    if (frame && next == config && composedVersion == scene.subtreeVersion()) {
        stats.frameReused = true;
        return true;
    }
    // The scene's own version covers its size, scale mode and background.
    bool sameFrame = frame && next == config && composedSceneVersion == scene.version();
    if (!(next == config)) {
        // A target taken as the frame stays; its pixels are drawn again whole.
        if (frameIsTarget) drawn.clear();
        else purge();
        config = next;
    }
    if (!frame) {
        frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(frame) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(frame);
            frame = nullptr;
            config = {};
            return false;
        }
    }

    std::vector<DrawItem> items;
    if (drawable) {
        DrawItem root;
        root.signature = scene.serial();
        for (const auto& child : scene.children()) flattenNode(*child, root, items);
        sortDrawList(items);
        PixelBox clip{0, 0, width, height};
        // The content rectangle in frame pixels (rows down).
        clip = clip.intersection(PixelBox{int(std::max(0.0, std::floor(content.minX()))),
                                          int(std::max(0.0, std::floor(height - content.maxY()))),
                                          int(std::min(double(width), std::ceil(content.maxX()))),
                                          int(std::min(double(height), std::ceil(height - content.minY())))});
        computeBounds(items, dfs, clip);
        std::erase_if(items, [](const DrawItem& item) { return item.bounds.isEmpty(); });
    }
    stats.items = int(items.size());

    cairo_region_t* region = sameFrame ? damage(items, width, height) : nullptr;
    cairo_t* cr = cairo_create(frame);
    if (region) {
        cairo_rectangle_int_t extents;
        cairo_region_get_extents(region, &extents);
        stats.damagedRect = Rect(extents.x, extents.y, extents.width, extents.height);
        for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(region, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        }
        cairo_clip(cr);
    } else {
        stats.fullRedraw = true;
        stats.damagedPixels = (long long)width * height;
        stats.damagedRect = Rect(0, 0, width, height);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    Color bg = scene.backgroundColor();
    if (drawable && bg.alpha > 0) {
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgba(cr, std::clamp(bg.red, 0.0, 1.0), std::clamp(bg.green, 0.0, 1.0),
                              std::clamp(bg.blue, 0.0, 1.0), std::clamp(bg.alpha, 0.0, 1.0));
        cairo_rectangle(cr, content.minX(), height - content.maxY(), content.width(), content.height());
        cairo_fill(cr);
    }
    for (const DrawItem& item : items) {
        if (region) {
            cairo_rectangle_int_t r = toCairo(item.bounds);
            if (cairo_region_contains_rectangle(region, &r) == CAIRO_REGION_OVERLAP_OUT) continue;
        }
        paintItem(cr, item, dfs);
        ++stats.itemsPainted;
    }
    cairo_destroy(cr);
    if (region) cairo_region_destroy(region);
    cairo_surface_flush(frame);

    drawn.clear();
    for (size_t i = 0; i < items.size(); ++i)
        drawn.push_back(DrawnItem{items[i].node->serial(), items[i].signature, items[i].looks, items[i].bounds, i, false});
    std::sort(drawn.begin(), drawn.end(), [](const DrawnItem& a, const DrawnItem& b) { return a.serial < b.serial; });
    tints.clear();
    forEachSprite(items, [&](const SpriteNode& sprite) {
        auto tint = sprite.texture() ? spriteTint(sprite) : std::nullopt;
        if (!tint) return;
        if (auto key = TextureStorage::tintKey((*tint)[0], (*tint)[1], (*tint)[2]))
            tints.push_back({sprite.texture()->impl().storage->serial(), *key});
    });
    std::sort(tints.begin(), tints.end());
    tints.erase(std::unique(tints.begin(), tints.end()), tints.end());
    composedVersion = scene.subtreeVersion();
    composedSceneVersion = scene.version();
    return true;
}

} // namespace orvane::platform::scene
