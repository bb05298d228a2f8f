#include "platform/scene/Renderer.h"

#include "platform/scene/DrawList.h"
#include "platform/scene/Texture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace orvane::platform::scene {

namespace {

cairo_operator_t compositeOperator(BlendMode mode) {
    switch (mode) {
    case BlendMode::alpha: return CAIRO_OPERATOR_OVER;
    case BlendMode::add: return CAIRO_OPERATOR_ADD;
    case BlendMode::screen: return CAIRO_OPERATOR_SCREEN;
    }
    return CAIRO_OPERATOR_OVER;
}

struct CachedRun {
    std::uint64_t signature = 0;
    BlendMode blend = BlendMode::alpha;
    PixelBox box;
    cairo_surface_t* surface = nullptr;
    bool used = false;
};

// Where the frame's pixels come from: a change of any of these invalidates every cache.
struct FrameConfig {
    std::uint64_t sceneSerial = 0;
    int width = 0;
    int height = 0;
    AffineTransform deviceFromScene;
    bool operator==(const FrameConfig&) const = default;
};

// A run or a live item, in drawing order.
struct Segment {
    bool live = false;
    size_t first = 0; // index into the draw list
    size_t count = 0;
};

} // namespace

struct Renderer::Impl {
    Options options;
    FrameConfig config;
    std::uint64_t composedVersion = 0;
    cairo_surface_t* frame = nullptr;
    std::unordered_map<std::uint64_t, CachedRun> runs; // by the serial of a run's first node
    RenderStats stats;

    ~Impl() { purge(); }

    void purge() {
        for (auto& [key, run] : runs) cairo_surface_destroy(run.surface);
        runs.clear();
        if (frame) cairo_surface_destroy(frame);
        frame = nullptr;
        config = {};
    }

    bool compose(const Scene& scene, int width, int height);
    void paintRun(cairo_t* frameCr, const std::vector<DrawItem>& items, const Segment& segment);
};

Renderer::Renderer() : Renderer(Options{}) {}

Renderer::Renderer(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    impl_->options.averageRunLength = std::max(1, options.averageRunLength);
}

Renderer::~Renderer() = default;

void Renderer::purge() { impl_->purge(); }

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

void Renderer::render(const Scene& scene, cairo_surface_t* target) {
    cairo_t* cr = cairo_create(target);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    if (x1 > x0 && y1 > y0 && impl_->compose(scene, int(x1 - x0), int(y1 - y0))) {
        cairo_set_source_surface(cr, impl_->frame, x0, y0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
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
    if (!(next == config)) {
        purge();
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
        // The content rectangle in frame pixels (rows down).
        Rect deviceContent(content.minX(), height - content.maxY(), content.width(), content.height());
        PixelBox clip{0, 0, width, height};
        PixelBox contentBox{int(std::max(0.0, std::floor(deviceContent.minX()))),
                            int(std::max(0.0, std::floor(deviceContent.minY()))),
                            int(std::min(double(width), std::ceil(deviceContent.maxX()))),
                            int(std::min(double(height), std::ceil(deviceContent.maxY())))};
        clip = clip.intersection(contentBox);
        computeBounds(items, dfs, clip);
        std::erase_if(items, [](const DrawItem& item) { return item.bounds.isEmpty(); });
    }
    stats.items = int(items.size());

    // Cut the list into runs: one blend mode per run, animating items on their own, and a run
    // ends after an item whose serial says so, which keeps run boundaries where they were when
    // other items come and go.
    std::vector<Segment> segments;
    const std::uint64_t runLength = std::uint64_t(options.averageRunLength);
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        if (item.animating) {
            segments.push_back({true, i, 1});
            continue;
        }
        bool extend = !segments.empty() && !segments.back().live && items[segments.back().first].blend == item.blend &&
                      segments.back().count > 0;
        if (extend && segments.back().first + segments.back().count == i) {
            ++segments.back().count;
        } else {
            segments.push_back({false, i, 1});
        }
        if (mixHash(0, item.node->serial()) % runLength == 0) segments.push_back({false, i + 1, 0});
    }

    cairo_t* cr = cairo_create(frame);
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
    for (auto& [key, run] : runs) run.used = false;
    for (const Segment& segment : segments) {
        if (segment.count == 0) continue;
        if (segment.live) {
            paintItem(cr, items[segment.first], dfs);
            ++stats.liveItems;
            ++stats.itemsPainted;
        } else {
            paintRun(cr, items, segment);
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(frame);
    std::erase_if(runs, [](auto& entry) {
        if (entry.second.used) return false;
        cairo_surface_destroy(entry.second.surface);
        return true;
    });
    composedVersion = scene.subtreeVersion();
    return true;
}

void Renderer::Impl::paintRun(cairo_t* frameCr, const std::vector<DrawItem>& items, const Segment& segment) {
    std::uint64_t signature = segment.count;
    PixelBox box;
    for (size_t i = segment.first; i < segment.first + segment.count; ++i) {
        signature = mixHash(signature, items[i].signature);
        box = box.united(items[i].bounds);
    }
    const DrawItem& first = items[segment.first];
    CachedRun& run = runs[first.node->serial()];
    if (run.surface && run.signature == signature && run.blend == first.blend && run.box == box) {
        ++stats.runsReused;
    } else {
        if (run.surface) cairo_surface_destroy(run.surface);
        run = CachedRun{signature, first.blend, box, nullptr, false};
        run.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.width(), box.height());
        // Drawing in frame pixels lands in the run's own corner of the frame.
        cairo_surface_set_device_offset(run.surface, -box.x0, -box.y0);
        cairo_t* cr = cairo_create(run.surface);
        for (size_t i = segment.first; i < segment.first + segment.count; ++i) paintItem(cr, items[i], config.deviceFromScene);
        cairo_destroy(cr);
        cairo_surface_flush(run.surface);
        ++stats.runsRendered;
        stats.itemsPainted += int(segment.count);
    }
    run.used = true;
    cairo_save(frameCr);
    cairo_set_operator(frameCr, compositeOperator(run.blend));
    cairo_set_source_surface(frameCr, run.surface, 0, 0);
    cairo_rectangle(frameCr, box.x0, box.y0, box.width(), box.height());
    cairo_fill(frameCr);
    cairo_restore(frameCr);
}

} // namespace orvane::platform::scene
