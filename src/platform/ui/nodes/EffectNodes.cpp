#include "platform/ui/nodes/EffectNodes.h"
#include "platform/ui/detail/DrawSignature.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/detail/Blur.h"
#include "platform/ui/nodes/BasicNodes.h"
#include "platform/ui/nodes/ModifierNodes.h"
#include "platform/ui/nodes/ShapeNode.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace orvane::platform::ui {

namespace {

// The one leaf a subtree paints, through wrappers that draw nothing of their own; none when it
// paints more (or none).
const Node* onlyLeaf(const Node& node) {
    if (node.children().empty()) return &node;
    if (node.children().size() != 1) return nullptr;
    bool passive = node.kind() == NodeKind::component || dynamic_cast<const EnvironmentNode*>(&node) ||
                   dynamic_cast<const PaddingNode*>(&node) || dynamic_cast<const FrameNode*>(&node) ||
                   dynamic_cast<const FlexibleFrameNode*>(&node) || dynamic_cast<const FixedSizeNode*>(&node) ||
                   dynamic_cast<const AlignmentGuideNode*>(&node) || dynamic_cast<const SizeReaderNode*>(&node) ||
                   dynamic_cast<const RootNode*>(&node);
    return passive ? onlyLeaf(*node.children().front()) : nullptr;
}

// A subtree that paints one leaf only can be faded by fading its paint; anything else needs a
// group.
bool paintsOneLeaf(const Node& node) {
    const Node* leaf = onlyLeaf(node);
    if (!leaf) return false;
    auto* shape = dynamic_cast<const ShapeNode*>(leaf);
    return !(shape && shape->fill() && shape->stroke());
}

struct Layer {
    cairo_surface_t* surface = nullptr;
    double x = 0, y = 0;  // device position
    // The device pixels the layer covers when nothing clips it: left, top, right, bottom.
    std::array<double, 4> reach{};
    ~Layer() {
        if (surface) cairo_surface_destroy(surface);
    }
};

// The device box of `rect` in user space under `cr`'s transform: left, top, right, bottom.
std::array<double, 4> deviceBox(cairo_t* cr, const Rect& rect) {
    std::array<double, 4> box{infinity, infinity, -infinity, -infinity};
    for (auto [x, y] : {std::pair{rect.minX(), rect.minY()}, std::pair{rect.maxX(), rect.minY()}, std::pair{rect.minX(), rect.maxY()},
                        std::pair{rect.maxX(), rect.maxY()}}) {
        cairo_user_to_device(cr, &x, &y);
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
    return box;
}

// The device box of what `cr` may draw on now.
std::array<double, 4> clipBox(cairo_t* cr) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    return deviceBox(cr, Rect(x0, y0, x1 - x0, y1 - y0));
}

// Where a layer for `frame` grown by `margin` device pixels lies: `reach` unclipped, `box` the
// whole device pixels of it the clip leaves; none when nothing is left or it is too large.
struct LayerBounds {
    std::array<double, 4> reach;
    std::array<double, 4> box;
};

std::optional<LayerBounds> layerBounds(cairo_t* cr, const Rect& frame, double margin, bool unclipped = false) {
    auto [lx0, ly0, lx1, ly1] = deviceBox(cr, frame);
    auto [cx0, cy0, cx1, cy1] = unclipped ? std::array<double, 4>{lx0, ly0, lx1, ly1} : clipBox(cr);
    LayerBounds bounds;
    bounds.reach = {std::floor(lx0 - margin), std::floor(ly0 - margin), std::ceil(lx1 + margin), std::ceil(ly1 + margin)};
    double x0 = std::floor(std::max(lx0 - margin, cx0 - margin)), y0 = std::floor(std::max(ly0 - margin, cy0 - margin));
    double x1 = std::ceil(std::min(lx1 + margin, cx1 + margin)), y1 = std::ceil(std::min(ly1 + margin, cy1 + margin));
    if (!(x1 > x0) || !(y1 > y0) || (x1 - x0) * (y1 - y0) > 64e6) return std::nullopt;
    bounds.box = {x0, y0, x1, y1};
    return bounds;
}

// Draws `node` into an image in device space covering `frame` grown by `margin` device pixels,
// clipped to what the target can show unless `unclipped`.
bool renderLayer(DrawContext& context, const Node& node, const Rect& frame, double margin, Layer& layer, bool unclipped = false) {
    cairo_t* cr = context.cairo();
    auto bounds = layerBounds(cr, frame, margin, unclipped);
    if (!bounds) return false;
    auto [x0, y0, x1, y1] = bounds->box;
    layer.reach = bounds->reach;
    layer.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    layer.x = x0;
    layer.y = y0;
    cairo_t* lc = cairo_create(layer.surface);
    cairo_translate(lc, -x0, -y0);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_transform(lc, &m);
    DrawContext inner(lc, context.scale());
    inner.setAlpha(context.alpha());
    inner.drawNode(node);
    cairo_destroy(lc);
    cairo_surface_flush(layer.surface);
    return true;
}

// Ends the clip where `area` ends (on whole device pixels), keeping where it begins: a group
// takes its origin from the clip, and an image drawn into it is placed relative to that origin
// (so rounded the same only from the same origin). Under a rotation or a skew the clip stays.
void clipEndsToPixels(cairo_t* cr, const Rect& area) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0 || area.isEmpty()) return;
    double x0, y0, ignoredRight, ignoredBottom;
    cairo_clip_extents(cr, &x0, &y0, &ignoredRight, &ignoredBottom);
    double x1 = area.maxX(), y1 = area.maxY();
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    double left = std::floor(x0), top = std::floor(y0), right = std::ceil(x1), bottom = std::ceil(y1);
    if (!(right > left) || !(bottom > top)) return;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_restore(cr);
    cairo_clip(cr);
}

double deviceLength(cairo_t* cr, double length) {
    double dx = length, dy = 0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    return std::hypot(dx, dy);
}

} // namespace

// --- Transform

TransformNode::TransformNode(NodePtr child, double dx, double dy, Angle angle, double scale, UnitPoint anchor)
    : NodeBase(std::move(child)), anchor_(anchor) {
    auto finite = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };
    animated_ = detail::AnimatedValue({finite(dx, 0), finite(dy, 0), finite(angle.radians, 0), finite(scale, 1)}, 4);
}

void TransformNode::resolveContent(ResolveContext& context) {
    animated_.bind(context, identity(), 1);
    Node::resolveContent(context);
}

TransformNode::Parts TransformNode::parts() const {
    auto v = animated_.value();
    return {v[0], v[1], v[2], v[3]};
}

Point TransformNode::map(Point p) const {
    Parts t = parts();
    Point a = anchor_.in(frame());
    double x = (p.x - a.x) * t.scale, y = (p.y - a.y) * t.scale;
    double c = std::cos(t.radians), s = std::sin(t.radians);
    return {a.x + x * c - y * s + t.dx, a.y + x * s + y * c + t.dy};
}

Point TransformNode::unmap(Point p) const {
    Parts t = parts();
    Point a = anchor_.in(frame());
    double x = p.x - t.dx - a.x, y = p.y - t.dy - a.y;
    double c = std::cos(t.radians), s = std::sin(t.radians);
    double rx = x * c + y * s, ry = -x * s + y * c;
    double k = t.scale != 0 ? 1 / t.scale : 0;
    return {a.x + rx * k, a.y + ry * k};
}

Rect TransformNode::mapRect(const Rect& r) const {
    Point corners[4] = {map({r.minX(), r.minY()}), map({r.maxX(), r.minY()}), map({r.minX(), r.maxY()}), map({r.maxX(), r.maxY()})};
    double l = corners[0].x, t = corners[0].y, rr = l, b = t;
    for (auto& c : corners) {
        l = std::min(l, c.x); rr = std::max(rr, c.x);
        t = std::min(t, c.y); b = std::max(b, c.y);
    }
    return {l, t, rr - l, b - t};
}

void TransformNode::draw(DrawContext& context) const {
    Parts t = parts();
    if (t.scale == 0) return;
    cairo_t* cr = context.cairo();
    Point a = anchor_.in(frame());
    cairo_save(cr);
    cairo_translate(cr, a.x + t.dx, a.y + t.dy);
    cairo_rotate(cr, t.radians);
    cairo_scale(cr, t.scale, t.scale);
    cairo_translate(cr, -a.x, -a.y);
    context.beginTransform();
    context.drawNode(child());
    context.endTransform();
    cairo_restore(cr);
}

Node* TransformNode::hitTest(Point point) {
    if (parts().scale == 0) return nullptr;
    return child().hitTest(unmap(point));
}

// --- Opacity

OpacityNode::OpacityNode(NodePtr child, double opacity)
    : NodeBase(std::move(child)), animated_({std::clamp(finiteOr(opacity, 1), 0.0, 1.0)}, 1) {}

void OpacityNode::resolveContent(ResolveContext& context) {
    animated_.bind(context, identity(), 1);
    Node::resolveContent(context);
}

double OpacityNode::opacity() const { return std::clamp(animated_.first(), 0.0, 1.0); }

void OpacityNode::draw(DrawContext& context) const {
    double shown = opacity();
    if (shown <= 0) return;
    if (shown >= 1) return context.drawNode(child());
    double saved = context.alpha();
    if (paintsOneLeaf(child())) {
        context.setAlpha(saved * shown);
        context.drawNode(child());
        context.setAlpha(saved);
        return;
    }
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    // The group is as large as the clip: ending it where the subtree's drawing ends leaves every
    // pixel as it was, and a faded row near the top of a long list composites far less than the
    // whole list.
    if (auto reach = context.reachOf(child())) clipEndsToPixels(cr, *reach);
    cairo_push_group(cr);
    context.setAlpha(1);
    context.drawNode(child());
    context.setAlpha(saved);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, shown * saved);
    cairo_restore(cr);
}

Node* OpacityNode::hitTest(Point point) { return opacity() > 0 ? child().hitTest(point) : nullptr; }

// --- Clip

Path ClipNode::clipPath() const {
    if (shape_) return shape_->path(frame());
    Path p;
    p.addRect(frame());
    return p;
}

void ClipNode::draw(DrawContext& context) const {
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_new_path(cr);
    context.appendPath(clipPath());
    cairo_clip(cr);
    context.drawNode(child());
    cairo_restore(cr);
}

Node* ClipNode::hitTest(Point point) { return clipPath().contains(point) ? child().hitTest(point) : nullptr; }

// --- Shadow

struct ShadowNode::KeptBlur {
    double sigma = 0;
    double contextAlpha = 1;                  // the context's, drawn into the layer
    // The drawing of the shape it was blurred from, when one leaf that can tell whether its
    // drawing changed: the same signature in the same frame draws the same.
    mutable std::optional<std::uint64_t> shapeSignature;
    mutable Rect shapeFrame;
    std::array<double, 4> reach{};
    int x = 0, y = 0, width = 0, height = 0;  // device pixels
    std::vector<std::uint8_t> alpha;          // the drawing's alpha, row by row
    std::shared_ptr<cairo_surface_t> mask;    // its blur (A8)
    // The part of the mask the blur left any alpha in (left, top, right, bottom, in its pixels):
    // the layer is cut with a margin that the blur seldom fills.
    std::array<int, 4> inked{};

    // Whether `layer`, blurred, shows the same as this wherever it is drawn: the same blur of a
    // layer cut from the same unclipped area, lying within it with the same alpha. What the
    // layer shows (its clip) lies further than the blur reaches from where it was cut, so the
    // alpha there is all the blur reads.
    bool serves(const Layer& layer, double layerSigma) const {
        if (sigma != layerSigma || reach != layer.reach) return false;
        int lx = static_cast<int>(layer.x) - x, ly = static_cast<int>(layer.y) - y;
        int w = cairo_image_surface_get_width(layer.surface), h = cairo_image_surface_get_height(layer.surface);
        if (lx < 0 || ly < 0 || lx + w > width || ly + h > height) return false;
        int stride = cairo_image_surface_get_stride(layer.surface);
        const unsigned char* data = cairo_image_surface_get_data(layer.surface);
        for (int row = 0; row < h; ++row) {
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
            const std::uint8_t* kept = alpha.data() + static_cast<std::ptrdiff_t>(ly + row) * width + lx;
            for (int col = 0; col < w; ++col)
                if ((pixels[col] >> 24) != kept[col]) return false;
        }
        return true;
    }

    void takeShape(const Node& shadowed) const {
        const Node* leaf = onlyLeaf(shadowed);
        shapeSignature = leaf ? leaf->drawSignature() : std::nullopt;
        shapeFrame = leaf ? leaf->frame() : Rect();
    }

    // Whether it covers the device pixels `box` (left, top, right, bottom).
    bool covers(const std::array<double, 4>& box) const {
        return box[0] >= x && box[1] >= y && box[2] <= x + width && box[3] <= y + height;
    }

    // Whether the shadow, its mask placed `ox`, `oy` device pixels from where it was cut, shows
    // any alpha within the device box `clip`. A fractional offset spreads it a pixel further.
    bool shows(const std::array<double, 4>& clip, double ox, double oy) const {
        if (inked[2] <= inked[0] || inked[3] <= inked[1]) return false;
        double left = x + ox + inked[0] - 1, top = y + oy + inked[1] - 1;
        double right = x + ox + inked[2] + 1, bottom = y + oy + inked[3] + 1;
        return left < clip[2] && clip[0] < right && top < clip[3] && clip[1] < bottom;
    }
};

namespace {

// Larger drawings are blurred each time rather than kept (two bytes a pixel).
constexpr long keptBlurPixels = 512 * 512;

} // namespace

ShadowNode::ShadowNode(NodePtr child, Color color, double radius, double x, double y)
    : NodeBase(std::move(child)), color_(color), radius_(std::max(0.0, finiteOr(radius, 0))), x_(finiteOr(x, 0)), y_(finiteOr(y, 0)) {}

void ShadowNode::draw(DrawContext& context) const {
    RGBA c = color_.resolve(environment().colorScheme);
    if (c.a <= 0) return context.drawNode(child());
    cairo_t* cr = context.cairo();
    double sigma = deviceLength(cr, radius_) / 2;
    double ox = x_, oy = y_;
    cairo_user_to_device_distance(cr, &ox, &oy);
    // Every shadow pixel shown reads alpha from within the blur's reach of it only.
    double margin = std::ceil(std::max(3 * sigma, double(detail::blurReach(sigma))) + std::hypot(ox, oy)) + 2;
    if (showsOnlyKeptShadow(context, sigma, margin)) {
        // The clip lies in the margin the blur left clear (the pet's eyes redrawn just above
        // its foot bar): masking there changes no pixel.
        if (!kept_->shows(clipBox(cr), ox, oy)) return;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * context.alpha());
        cairo_mask_surface(cr, kept_->mask.get(), kept_->x + ox, kept_->y + oy);
        cairo_restore(cr);
        return;
    }
    Layer layer;
    if (!renderLayer(context, child(), frame(), margin, layer)) return context.drawNode(child());
    std::shared_ptr<const KeptBlur> blur = kept_;
    if (blur && blur->serves(layer, sigma)) {
        // Compared over its whole reach, it is as good as made now.
        int w = cairo_image_surface_get_width(layer.surface), h = cairo_image_surface_get_height(layer.surface);
        if (layer.x <= layer.reach[0] && layer.y <= layer.reach[1] && layer.x + w >= layer.reach[2] && layer.y + h >= layer.reach[3])
            blur->takeShape(child());
    } else {
        // A blur small enough to keep is made of the whole drawing, not just the part this pass
        // shows: the next pass, clipped elsewhere around it, takes it as it is instead of blurring
        // its own part again (the eyes following the pointer and the chips above them take turns).
        const Layer* from = &layer;
        Layer whole;
        const auto& r = layer.reach;
        if ((r[2] - r[0]) * (r[3] - r[1]) <= double(keptBlurPixels) && renderLayer(context, child(), frame(), margin, whole, true))
            from = &whole;
        int w = cairo_image_surface_get_width(from->surface), h = cairo_image_surface_get_height(from->surface);
        int stride = cairo_image_surface_get_stride(from->surface);
        std::vector<std::uint8_t> blurred(static_cast<std::size_t>(stride) * h);
        std::memcpy(blurred.data(), cairo_image_surface_get_data(from->surface), blurred.size());
        detail::blurPixels(blurred.data(), w, h, stride, sigma, true);
        auto kept = std::make_shared<KeptBlur>();
        kept->sigma = sigma;
        kept->contextAlpha = context.alpha();
        if (from == &whole) kept->takeShape(child());
        kept->reach = from->reach;
        kept->x = static_cast<int>(from->x);
        kept->y = static_cast<int>(from->y);
        kept->width = w;
        kept->height = h;
        kept->mask.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h), cairo_surface_destroy);
        cairo_surface_flush(kept->mask.get());
        unsigned char* maskData = cairo_image_surface_get_data(kept->mask.get());
        int maskStride = cairo_image_surface_get_stride(kept->mask.get());
        const unsigned char* source = cairo_image_surface_get_data(from->surface);
        kept->alpha.resize(static_cast<std::size_t>(w) * h);
        auto& inked = kept->inked;
        inked = {w, h, 0, 0};
        for (int row = 0; row < h; ++row) {
            const auto* drawn = reinterpret_cast<const std::uint32_t*>(source + static_cast<std::ptrdiff_t>(row) * stride);
            const auto* spread = reinterpret_cast<const std::uint32_t*>(blurred.data() + static_cast<std::ptrdiff_t>(row) * stride);
            std::uint8_t* alphaRow = kept->alpha.data() + static_cast<std::ptrdiff_t>(row) * w;
            std::uint8_t* maskRow = maskData + static_cast<std::ptrdiff_t>(row) * maskStride;
            for (int col = 0; col < w; ++col) {
                alphaRow[col] = static_cast<std::uint8_t>(drawn[col] >> 24);
                maskRow[col] = static_cast<std::uint8_t>(spread[col] >> 24);
                if (maskRow[col] == 0) continue;
                inked = {std::min(inked[0], col), std::min(inked[1], row), std::max(inked[2], col + 1), std::max(inked[3], row + 1)};
            }
        }
        cairo_surface_mark_dirty(kept->mask.get());
        blur = kept;
        kept_ = static_cast<long>(w) * h <= keptBlurPixels ? blur : nullptr;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * context.alpha());
    cairo_mask_surface(cr, blur->mask.get(), blur->x + ox, blur->y + oy);
    cairo_set_source_surface(cr, layer.surface, layer.x, layer.y);
    cairo_paint(cr);
    cairo_restore(cr);
}

void ShadowNode::takeOver(const Node& previous) {
    if (auto* shadow = dynamic_cast<const ShadowNode*>(&previous); shadow && !kept_) kept_ = shadow->kept_;
}

bool ShadowNode::showsOnlyKeptShadow(DrawContext& context, double sigma, double margin) const {
    // A neighbour redrawn next to a card or a handle clips its drawing to where only the shadow
    // shows: a shape unchanged since its blur was kept need not be drawn again to be compared.
    const std::shared_ptr<const KeptBlur>& kept = kept_;
    const Node* shape = onlyLeaf(child());
    if (!kept || !kept->shapeSignature || !shape || kept->sigma != sigma || kept->contextAlpha != context.alpha() ||
        shape->drawSignature() != kept->shapeSignature || !(shape->frame() == kept->shapeFrame))
        return false;
    cairo_t* cr = context.cairo();
    auto drawn = deviceBox(cr, shape->drawExtent());
    auto clip = clipBox(cr);
    bool touches = drawn[0] < clip[2] && clip[0] < drawn[2] && drawn[1] < clip[3] && clip[1] < drawn[3];
    if (touches) return false;
    auto bounds = layerBounds(cr, frame(), margin);
    return bounds && bounds->reach == kept->reach && kept->covers(bounds->box);
}

// --- Blur

BlurNode::BlurNode(NodePtr child, double radius) : NodeBase(std::move(child)), radius_(std::max(0.0, finiteOr(radius, 0))) {}

void BlurNode::draw(DrawContext& context) const {
    cairo_t* cr = context.cairo();
    double sigma = deviceLength(cr, radius_) / 2;
    if (sigma < 0.2) return context.drawNode(child());
    Layer layer;
    if (!renderLayer(context, child(), frame(), std::ceil(3 * sigma) + 2, layer)) return;
    int w = cairo_image_surface_get_width(layer.surface), h = cairo_image_surface_get_height(layer.surface);
    detail::blurPixels(cairo_image_surface_get_data(layer.surface), w, h, cairo_image_surface_get_stride(layer.surface), sigma, false);
    cairo_surface_mark_dirty(layer.surface);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, layer.surface, layer.x, layer.y);
    cairo_paint(cr);
    cairo_restore(cr);
}

// --- Content shape

Node* ContentShapeNode::hitTest(Point point) {
    if (!shape_.path(frame()).contains(point)) return nullptr;
    if (Node* hit = child().hitTest(point)) return hit;
    return this;
}

std::optional<std::uint64_t> TransformNode::drawSignature() const {
    Parts p = parts();
    return detail::DrawSignature().add(p.dx).add(p.dy).add(p.radians).add(p.scale).add(anchor_.x).add(anchor_.y).value();
}

std::optional<std::uint64_t> OpacityNode::drawSignature() const { return detail::DrawSignature().add(opacity()).value(); }

std::optional<std::uint64_t> ClipNode::drawSignature() const {
    if (!shape_) return 0;
    if (shape_->isCustom()) return std::nullopt;
    return detail::DrawSignature()
        .add(static_cast<int>(shape_->kind()))
        .add(shape_->cornerRadius())
        .add(shape_->insetAmount())
        .add(shape_->trimFrom())
        .add(shape_->trimTo())
        .value();
}

std::optional<std::uint64_t> ShadowNode::drawSignature() const {
    return detail::DrawSignature().add(color_.resolve(environment().colorScheme)).add(radius_).add(x_).add(y_).value();
}

Rect ShadowNode::mapSubtreeRect(const Rect& r) const {
    Rect shadow = Rect(r.x + x_, r.y + y_, r.width, r.height).insetBy(-(2 * radius_ + 1), -(2 * radius_ + 1));
    return r.united(shadow);
}

std::optional<std::uint64_t> BlurNode::drawSignature() const { return detail::DrawSignature().add(radius_).value(); }

Rect BlurNode::mapSubtreeRect(const Rect& r) const { return r.insetBy(-(3 * radius_ + 1), -(3 * radius_ + 1)); }

} // namespace orvane::platform::ui
