/*
 * Turns a node tree into a list of draw items and paints them with cairo. flattenNode walks the
 * tree and gives each item its world transform, alpha, z and hashes; sortDrawList then orders the
 * list, computeBounds finds the pixels each item can touch, and paintItem draws it. Bounds must be
 * computed before painting, because masked crop nodes are clipped to them. A crop node becomes a
 * single item that holds its children and mask as nested lists, so most steps recurse into those.
 * Items point at their nodes, which must outlive the list.
 */
#include "platform/scene/DrawList.h"

#include "platform/scene/CropNode.h"
#include "platform/scene/ShapeNode.h"
#include "platform/scene/SpriteNode.h"
#include "platform/scene/TextureImpl.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace orvane::platform::scene {

namespace {

// Spreads a change in any input bit over the whole result; the addition keeps 0 from mapping to 0,
// and unsigned overflow simply wraps.
std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// The explicit test is needed because std::clamp would hand a NaN straight back.
double unitClamp(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

cairo_operator_t cairoOperator(BlendMode mode) {
    switch (mode) {
    case BlendMode::alpha: return CAIRO_OPERATOR_OVER;
    case BlendMode::add: return CAIRO_OPERATOR_ADD;
    case BlendMode::screen: return CAIRO_OPERATOR_SCREEN;
    }
    return CAIRO_OPERATOR_OVER;
}

// A singular matrix would put the cairo context into a lasting error state and stop all later
// drawing, so it is refused here. The matrix replaces the current one, so callers pass the
// complete path to device pixels.
bool setMatrix(cairo_t* cr, const AffineTransform& m) {
    if (!m.isInvertible()) return false;
    cairo_matrix_t matrix{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_set_matrix(cr, &matrix);
    return true;
}

// The upper edges are exclusive: x from 3.2 to 7.5 becomes 2 to 9 before clipping. Non-finite
// rectangles and those outside the clip give an empty box.
PixelBox toPixels(const Rect& r, const PixelBox& clip) {
    if (!std::isfinite(r.minX()) || !std::isfinite(r.minY()) || !std::isfinite(r.maxX()) || !std::isfinite(r.maxY()))
        return {};
    // One pixel of slack for antialiased edges; clamping before the conversion keeps it in range.
    double x0 = std::max(std::floor(r.minX()) - 1, double(clip.x0));
    double y0 = std::max(std::floor(r.minY()) - 1, double(clip.y0));
    double x1 = std::min(std::ceil(r.maxX()) + 1, double(clip.x1));
    double y1 = std::min(std::ceil(r.maxY()) + 1, double(clip.y1));
    if (x1 <= x0 || y1 <= y0) return {};
    return {int(x0), int(y0), int(x1), int(y1)};
}

// The sprite's texture corners in its own coordinates: origin and the two edge vectors.
std::optional<AffineTransform> spriteUnitTransform(const SpriteNode& sprite) {
    Size size = sprite.size();
    // A zero size would collapse the unit square and leave no invertible matrix; a negative size
    // passes and mirrors the sprite.
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width == 0 || size.height == 0)
        return std::nullopt;
    Point anchor = sprite.anchorPoint();
    // The anchor is a fraction of the size that lands on the node's origin: width 100 with anchor
    // 0.5 puts the left edge at -50.
    double minX = -anchor.x * size.width, minY = -anchor.y * size.height;
    ParallelogramWarp warp = sprite.warp().value_or(ParallelogramWarp{});
    auto local = [&](Point u) { return Point{minX + u.x * size.width, minY + u.y * size.height}; };
    // Three corners are enough, since the fourth follows as lower right plus upper left minus
    // lower left.
    Point origin = local(warp.lowerLeft);
    Point ex = local(warp.lowerRight) - origin;
    Point ey = local(warp.upperLeft) - origin;
    return AffineTransform{ex.x, ex.y, ey.x, ey.y, origin.x, origin.y};
}

// A single bad coordinate rejects the whole path, and paintShape then draws nothing for it.
bool pathIsFinite(const Path& path) {
    for (const auto& e : path.elements())
        for (const Point& p : e.points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

void paintSprite(cairo_t* cr, const SpriteNode& sprite, const DrawItem& item, const AffineTransform& dfs) {
    auto unit = spriteUnitTransform(sprite);
    // Read right to left: unit square to sprite, sprite to scene, scene to device pixels. The
    // rectangle below can therefore always be 0 to 1.
    if (!unit || !setMatrix(cr, dfs * item.world * *unit)) return;
    cairo_rectangle(cr, 0, 0, 1, 1);
    const TexturePtr& texture = sprite.texture();
    if (!texture) {
        Color c = sprite.color();
        cairo_set_source_rgba(cr, unitClamp(c.red), unitClamp(c.green), unitClamp(c.blue),
                              unitClamp(c.alpha) * item.alpha);
        cairo_fill(cr);
        return;
    }
    const Texture::Impl& tex = texture->impl();
    cairo_surface_t* surface = tex.storage->surface();
    // Only red, green and blue take part in a tint; with a texture, the alpha of the sprite's
    // colour has no effect.
    if (auto tint = spriteTint(sprite)) surface = tex.storage->tinted((*tint)[0], (*tint)[1], (*tint)[2]);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    // The unit square (y up) onto the texture's pixels (rows from the top).
    const Rect& px = tex.pixelRect;
    cairo_matrix_t toPixels;
    // For a pixel rectangle at (10, 20) of 64 by 32, (0, 0) maps to (10, 52) and (1, 1) to (74,
    // 20), which turns y over.
    cairo_matrix_init(&toPixels, px.width(), 0, 0, -px.height(), px.minX(), px.minY() + px.height());
    cairo_pattern_set_matrix(pattern, &toPixels);
    cairo_pattern_set_filter(pattern, tex.filtering == FilteringMode::nearest ? CAIRO_FILTER_NEAREST
                                                                             : CAIRO_FILTER_BILINEAR);
    // Filtering at the border of the surface reads repeated edge pixels instead of transparent
    // ones, which would leave faint edges.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    // The context holds its own reference since cairo_set_source, so this gives up only the local
    // one.
    cairo_pattern_destroy(pattern);
    if (item.alpha >= 1) {
        cairo_fill(cr);
    } else {
        // A fill takes no separate opacity, so the square becomes a clip and the texture is
        // painted through it. The clip lasts until paintItem restores the context.
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, item.alpha);
    }
}

void paintShape(cairo_t* cr, const ShapeNode& shape, const DrawItem& item, const AffineTransform& dfs) {
    const Path& path = shape.path();
    if (path.isEmpty() || !pathIsFinite(path) || !setMatrix(cr, dfs * item.world)) return;
    cairo_new_path(cr);
    // Quad elements do not carry their starting point, so the pen position is tracked alongside
    // cairo's own.
    Point current, start;
    for (const auto& e : path.elements()) {
        switch (e.verb) {
        case Path::Verb::move:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            current = start = e.points[0];
            break;
        case Path::Verb::line:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            current = e.points[0];
            break;
        case Path::Verb::quad: {
            // The same curve as a cubic: control points two thirds of the way to the quad's.
            Point c = e.points[0], end = e.points[1];
            // From (0, 0) through (3, 3) to (6, 0), the cubic's control points come out as (2, 2)
            // and (4, 2).
            Point c1 = current + (c - current) * (2.0 / 3.0);
            Point c2 = end + (c - end) * (2.0 / 3.0);
            cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
            current = end;
            break;
        }
        case Path::Verb::cubic:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                           e.points[2].y);
            current = e.points[2];
            break;
        case Path::Verb::close:
            cairo_close_path(cr);
            // Closing moves the pen back to where the subpath began, and a quad that follows
            // without a move starts there.
            current = start;
            break;
        }
    }
    Color fill = shape.fillColor();
    if (fill.alpha > 0) {
        cairo_set_source_rgba(cr, unitClamp(fill.red), unitClamp(fill.green), unitClamp(fill.blue),
                              unitClamp(fill.alpha) * item.alpha);
        // The path is kept because the stroke below uses it again.
        cairo_fill_preserve(cr);
    }
    if (shape.isStroked()) {
        Color stroke = shape.strokeColor();
        // The width is measured under the matrix set above, so strokes grow and shrink with the
        // node's scale.
        cairo_set_line_width(cr, shape.lineWidth());
        switch (shape.lineCap()) {
        case LineCap::butt: cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT); break;
        case LineCap::round: cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND); break;
        case LineCap::square: cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); break;
        }
        switch (shape.lineJoin()) {
        case LineJoin::miter: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
        case LineJoin::round: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
        case LineJoin::bevel: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
        }
        cairo_set_source_rgba(cr, unitClamp(stroke.red), unitClamp(stroke.green), unitClamp(stroke.blue),
                              unitClamp(stroke.alpha) * item.alpha);
        cairo_stroke_preserve(cr);
    }
    // cairo_restore does not bring back an earlier path, so a leftover one would be joined to the
    // rectangle that the next sprite adds.
    cairo_new_path(cr);
}

void paintCrop(cairo_t* cr, const DrawItem& item, const AffineTransform& dfs) {
    // Without a mask the children are painted straight onto the target, so their blend modes act
    // on what lies beneath the crop node. The node's alpha is already multiplied into the inner
    // items.
    if (!item.hasMask) {
        for (const DrawItem& inner : item.inner) paintItem(cr, inner, dfs);
        return;
    }
    // A mask that yields no items, such as a hidden one, has no alpha anywhere, so nothing is
    // shown.
    if (item.inner.empty() || item.mask.empty() || item.bounds.isEmpty()) return;
    const PixelBox& b = item.bounds;
    // Groups are as large as the clip, so clip to what the crop node can touch first.
    cairo_rectangle(cr, b.x0, b.y0, b.width(), b.height());
    cairo_clip(cr);
    cairo_push_group(cr);
    for (const DrawItem& inner : item.inner) paintItem(cr, inner, dfs);
    cairo_pattern_t* content = cairo_pop_group(cr);
    cairo_push_group(cr);
    for (const DrawItem& m : item.mask) paintItem(cr, m, dfs);
    cairo_pattern_t* mask = cairo_pop_group(cr);
    cairo_identity_matrix(cr);
    // The children's blend modes have been used up inside the group; the finished picture is laid
    // down as ordinary source-over.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source(cr, content);
    // Only the mask's alpha counts, not its colours: content of alpha 0.8 under mask alpha 0.5
    // lands at 0.4.
    cairo_mask(cr, mask);
    cairo_pattern_destroy(content);
    cairo_pattern_destroy(mask);
}

Rect shapeDeviceRect(const ShapeNode& shape, const AffineTransform& m) {
    Rect local = shape.localBounds();
    if (shape.isStroked()) {
        // Miter joins may reach out up to the miter limit (10) times half the width; round and
        // bevel joins and square caps stay within the width.
        double extra = shape.lineJoin() == LineJoin::miter ? 4.5 * shape.lineWidth() : 0.5 * shape.lineWidth();
        // Widening before the transform lets the margin scale and turn together with the stroke.
        local = local.outset(extra, extra);
    }
    return m.apply(local);
}

// Hashing the bit pattern means 0.0 and -0.0 count as different, which can report a change where
// none is visible but does not hide one.
std::uint64_t mixDouble(std::uint64_t seed, double value) { return mixHash(seed, std::bit_cast<std::uint64_t>(value)); }

std::uint64_t mixPoint(std::uint64_t seed, Point p) { return mixDouble(mixDouble(seed, p.x), p.y); }

std::uint64_t mixColor(std::uint64_t seed, const Color& c) {
    return mixDouble(mixDouble(mixDouble(mixDouble(seed, c.red), c.green), c.blue), c.alpha);
}

std::uint64_t mixRect(std::uint64_t seed, const Rect& r) {
    return mixDouble(mixDouble(mixDouble(mixDouble(seed, r.minX()), r.minY()), r.width()), r.height());
}

// Everything a sprite or shape paints in its own coordinates (crop nodes are summed up from their
// insides by `flattenNode`).
std::uint64_t ownLooks(const Node& node) {
    // Starting from the kind keeps a sprite and a shape with similar fields apart.
    std::uint64_t h = mixHash(0, std::uint64_t(node.kind()));
    switch (node.kind()) {
    case NodeKind::sprite: {
        const auto& sprite = static_cast<const SpriteNode&>(node);
        if (const TexturePtr& texture = sprite.texture()) {
            const Texture::Impl& tex = texture->impl();
            // The storage serial stands for the image itself; the pixel rectangle mixed in next
            // separates textures that share one storage.
            h = mixHash(h, tex.storage->serial());
            h = mixRect(h, tex.pixelRect);
            h = mixHash(h, std::uint64_t(tex.filtering));
        }
        h = mixDouble(mixDouble(h, sprite.size().width), sprite.size().height);
        h = mixPoint(h, sprite.anchorPoint());
        h = mixColor(h, sprite.color());
        h = mixDouble(h, sprite.colorBlendFactor());
        h = mixHash(h, std::uint64_t(sprite.blendMode()));
        // The extra 1 is mixed in only when a warp is set, so having one always adds to the hash,
        // whatever its corners are.
        if (const auto& warp = sprite.warp())
            h = mixPoint(mixPoint(mixPoint(mixHash(h, 1), warp->lowerLeft), warp->lowerRight), warp->upperLeft);
        return h;
    }
    case NodeKind::shape: {
        const auto& shape = static_cast<const ShapeNode&>(node);
        for (const auto& e : shape.path().elements()) {
            h = mixHash(h, std::uint64_t(e.verb));
            for (const Point& p : e.points) h = mixPoint(h, p);
        }
        h = mixColor(mixColor(h, shape.fillColor()), shape.strokeColor());
        h = mixDouble(h, shape.lineWidth());
        h = mixHash(mixHash(h, std::uint64_t(shape.lineCap())), std::uint64_t(shape.lineJoin()));
        return mixHash(h, std::uint64_t(shape.blendMode()));
    }
    case NodeKind::crop:
    case NodeKind::plain:
    case NodeKind::scene:
        return h;
    }
    return h;
}

// The item's own looks placed in the scene: where it lands and how faint it is.
std::uint64_t placedLooks(const DrawItem& item, std::uint64_t own) {
    const AffineTransform& m = item.world;
    // z is left out, because its effect shows in the order of the items and not in how one item
    // looks.
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) own = mixDouble(own, v);
    return mixDouble(own, item.alpha);
}

} // namespace

// Boxes that do not meet would give crossed edges, so the default box is returned instead.
PixelBox PixelBox::intersection(const PixelBox& o) const {
    PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.isEmpty() ? PixelBox{} : r;
}

// The coordinates of an empty box carry no meaning and must not pull on the minimum and maximum.
PixelBox PixelBox::united(const PixelBox& o) const {
    if (o.isEmpty()) return *this;
    if (isEmpty()) return o;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

// The value is scrambled before it meets the seed, so small neighbouring numbers spread widely;
// chained calls depend on their order.
std::uint64_t mixHash(std::uint64_t seed, std::uint64_t value) { return splitmix(seed ^ splitmix(value)); }

// Appends in depth-first order, a node before its children, with `parent` supplying the inherited
// state. A hidden or fully faded node drops its entire subtree.
void flattenNode(const Node& node, const DrawItem& parent, std::vector<DrawItem>& out) {
    if (node.isHidden()) return;
    DrawItem item;
    item.node = &node;
    item.alpha = parent.alpha * unitClamp(node.alpha());
    if (item.alpha <= 0) return;
    item.world = parent.world * node.transform();
    item.z = parent.z + node.zPosition();
    // Opposite infinities add up to NaN, which would break the strict ordering that the sort
    // relies on.
    if (std::isnan(item.z)) item.z = 0;
    // The parent's signature is folded in, so a new version of an ancestor changes the signature
    // of everything below it. Unlike `looks`, this depends on which node it is, not only on what
    // is painted.
    item.signature = mixHash(mixHash(parent.signature, node.serial()), node.version());
    item.animating = parent.animating || node.isAnimating();

    switch (node.kind()) {
    case NodeKind::sprite:
        item.blend = static_cast<const SpriteNode&>(node).blendMode();
        item.looks = placedLooks(item, ownLooks(node));
        // A copy is stored because `item` is still needed as the parent for the children at the
        // end.
        out.push_back(item);
        break;
    case NodeKind::shape:
        item.blend = static_cast<const ShapeNode&>(node).blendMode();
        item.looks = placedLooks(item, ownLooks(node));
        out.push_back(item);
        break;
    case NodeKind::crop: {
        const auto& crop = static_cast<const CropNode&>(node);
        DrawItem base = item;
        base.inner.clear();
        // Children go into the crop node's own list, so their z can reorder them only among
        // themselves.
        for (const auto& child : node.children()) flattenNode(*child, base, item.inner);
        sortDrawList(item.inner);
        if (const auto& mask = crop.maskNode()) {
            item.hasMask = true;
            // The mask is placed in the crop node's coordinates but keeps its own alpha.
            DrawItem maskBase = base;
            // The children already carry the crop node's alpha. At 0.5, passing it to the mask as
            // well would leave them at 0.25.
            maskBase.alpha = 1;
            flattenNode(*mask, maskBase, item.mask);
            sortDrawList(item.mask);
        }
        // Anything changing inside (children or mask) changes the crop node's picture.
        item.signature = mixHash(item.signature, node.subtreeVersion());
        // The insides already carry their places; their order inside matters too.
        std::uint64_t looks = mixHash(ownLooks(node), item.hasMask);
        for (const auto* list : {&item.inner, &item.mask}) {
            // The sizes mark where one list ends, so moving an item from the children to the mask
            // changes the hash.
            looks = mixHash(looks, list->size());
            for (const DrawItem& inner : *list) {
                item.animating = item.animating || inner.animating;
                looks = mixHash(looks, inner.looks);
            }
        }
        item.looks = looks;
        out.push_back(std::move(item));
        return; // the children are drawn inside the crop node
    }
    case NodeKind::plain:
    case NodeKind::scene:
        break;
    }
    // Plain and scene nodes add no item of their own but still pass on their transform, alpha and
    // z.
    for (const auto& child : node.children()) flattenNode(*child, item, out);
}

// Stability matters: items of equal z keep their tree order, so a later sibling is drawn over an
// earlier one.
void sortDrawList(std::vector<DrawItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) { return a.z < b.z; });
}

void computeBounds(std::vector<DrawItem>& items, const AffineTransform& dfs, const PixelBox& clip) {
    for (DrawItem& item : items) {
        switch (item.node->kind()) {
        case NodeKind::sprite: {
            const auto& sprite = static_cast<const SpriteNode&>(*item.node);
            auto unit = spriteUnitTransform(sprite);
            item.bounds = unit ? toPixels((dfs * item.world * *unit).apply(Rect(0, 0, 1, 1)), clip) : PixelBox{};
            break;
        }
        case NodeKind::shape: {
            const auto& shape = static_cast<const ShapeNode&>(*item.node);
            item.bounds = toPixels(shapeDeviceRect(shape, dfs * item.world), clip);
            break;
        }
        case NodeKind::crop: {
            computeBounds(item.inner, dfs, clip);
            // Outside either the children or the mask the result is transparent, so the overlap is
            // enough: children spanning 0 to 100 and a mask spanning 40 to 60 leave 40 to 60.
            PixelBox inner;
            for (const DrawItem& i : item.inner) inner = inner.united(i.bounds);
            if (item.hasMask) {
                computeBounds(item.mask, dfs, clip);
                PixelBox mask;
                for (const DrawItem& m : item.mask) mask = mask.united(m.bounds);
                inner = inner.intersection(mask);
            }
            item.bounds = inner;
            break;
        }
        case NodeKind::plain:
        case NodeKind::scene:
            item.bounds = {};
            break;
        }
    }
}

// Sprites inside crop nodes and their masks are visited too; a texture shared by several sprites
// comes up once for each.
void forEachSprite(const std::vector<DrawItem>& items, const std::function<void(const SpriteNode&)>& visit) {
    for (const DrawItem& item : items) {
        if (item.node->kind() == NodeKind::sprite) visit(static_cast<const SpriteNode&>(*item.node));
        forEachSprite(item.inner, visit);
        forEachSprite(item.mask, visit);
    }
}

// Blends from white towards the sprite's colour: factor 0.5 with red 0.2 gives 0.6. A factor of 0
// or NaN means no tint, and the untinted surface is used.
std::optional<std::array<double, 3>> spriteTint(const SpriteNode& sprite) {
    double f = unitClamp(sprite.colorBlendFactor());
    if (!(f > 0)) return std::nullopt;
    Color c = sprite.color();
    return std::array<double, 3>{1 - f + f * unitClamp(c.red), 1 - f + f * unitClamp(c.green),
                                 1 - f + f * unitClamp(c.blue)};
}

// Saving and restoring confines the operator, matrix and clip to this item, which lets paintCrop
// call back in here for nested items.
void paintItem(cairo_t* cr, const DrawItem& item, const AffineTransform& dfs) {
    cairo_save(cr);
    cairo_set_operator(cr, cairoOperator(item.blend));
    switch (item.node->kind()) {
    case NodeKind::sprite: paintSprite(cr, static_cast<const SpriteNode&>(*item.node), item, dfs); break;
    case NodeKind::shape: paintShape(cr, static_cast<const ShapeNode&>(*item.node), item, dfs); break;
    case NodeKind::crop: paintCrop(cr, item, dfs); break;
    case NodeKind::plain:
    case NodeKind::scene: break;
    }
    cairo_restore(cr);
}

} // namespace orvane::platform::scene
