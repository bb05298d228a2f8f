/*
 * Measures and paints file images and named symbols through cairo. Image pixels are fetched from
 * the shared cache by path both when measuring and when drawing, while a symbol takes its natural
 * size from the font in its environment. The draw signatures fold in the node's own inputs to
 * drawing, so an input added to `draw` belongs in the matching signature too.
 */
#include "platform/ui/nodes/ImageNode.h"
#include "platform/ui/detail/DrawSignature.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/IconPainter.h"
#include "platform/ui/detail/ImageCache.h"
#include "platform/ui/detail/SymbolImages.h"

#include <cairo.h>

#include <cmath>

namespace orvane::platform::ui {

ImageNode::ImageNode(std::filesystem::path path, std::string name, bool resizable)
    : path_(std::move(path)), name_(std::move(name)), resizable_(resizable) {}

Size ImageNode::intrinsicSize() const {
    cairo_surface_t* s = detail::ImageCache::shared().surface(path_);
    // An image without a surface measures 0 by 0, and `draw` skips it as well.
    if (!s) return {};
    return {static_cast<double>(cairo_image_surface_get_width(s)), static_cast<double>(cairo_image_surface_get_height(s))};
}

Size ImageNode::measure(ProposedSize p) {
    Size intrinsic = intrinsicSize();
    if (!resizable_) return intrinsic;
    // Each axis is chosen separately, so proportions are not kept: a 200 by 100 image offered
    // width 50 and no height measures 50 by 100.
    auto pick = [](std::optional<double> v, double fallback) { return v && std::isfinite(*v) ? *v : fallback; };
    return {pick(p.width, intrinsic.width), pick(p.height, intrinsic.height)};
}

void ImageNode::draw(DrawContext& context) const {
    cairo_surface_t* s = detail::ImageCache::shared().surface(path_);
    if (!s || frame().isEmpty()) return;
    double w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Keeps the scale below from dividing by zero.
    if (w <= 0 || h <= 0) return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_rectangle(cr, frame().x, frame().y, frame().width, frame().height);
    // The clip is set before the translate and scale because its rectangle is in the frame's
    // coordinates, not in image pixels.
    cairo_clip(cr);
    cairo_translate(cr, frame().x, frame().y);
    // Stretches to fill the frame: 200 by 100 pixels in a 50 by 50 frame scale by 0.25 and 0.5.
    cairo_scale(cr, frame().width / w, frame().height / h);
    cairo_set_source_surface(cr, s, 0, 0);
    // The filter belongs to the current source pattern, so it has to be set after the surface
    // becomes the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, context.alpha());
    cairo_restore(cr);
}

namespace {
double symbolHeight(const Font& font) { return font.size * 1.2; }
} // namespace

Size SymbolNode::measure(ProposedSize p) {
    const Font& font = environment().font;
    // The aspect is width over height: at font size 20 and aspect 1.5 the symbol is 36 by 24.
    Size natural{symbolHeight(font) * IconPainter::aspect(name_), symbolHeight(font)};
    if (!resizable_) return natural;
    auto pick = [](std::optional<double> v, double fallback) { return v && std::isfinite(*v) ? *v : fallback; };
    return {pick(p.width, natural.width), pick(p.height, natural.height)};
}

// Measured from the top, and the same for both baselines: a symbol 24 high at font size 20 gives
// 12 + 7 = 19.
std::optional<double> SymbolNode::explicitGuide(VerticalAlignment a, Size s) {
    if (a != VerticalAlignment::firstTextBaseline && a != VerticalAlignment::lastTextBaseline) return std::nullopt;
    // The glyph's middle sits at the middle of a capital letter of the same font.
    return s.height / 2 + environment().font.size * 0.35;
}

void SymbolNode::draw(DrawContext& context) const {
    const Environment& env = environment();
    Rect box = frame();
    double aspect = IconPainter::aspect(name_);
    // Shrinks the box to the symbol's aspect and centres it: 100 by 20 at aspect 1.5 becomes 30
    // wide, starting 35 in. The tiny lower bound avoids dividing by a zero height.
    if (box.width / std::max(box.height, 1e-9) > aspect) {
        double w = box.height * aspect;
        box = Rect(box.midX() - w / 2, box.y, w, box.height);
    } else {
        double h = box.width / aspect;
        box = Rect(box.x, box.midY() - h / 2, box.width, h);
    }
    if (box.isEmpty()) return;
    FontWeight weight = env.font.weightOverride.value_or(FontWeight::regular);
    // A plain colour draws from the symbol's kept pixels: a symbol drawn again and again (under a
    // fade) draws its paths once.
    if (const Color* color = env.foreground.color();
        color && detail::SymbolImages::shared().paint(context, name_, box, weight, color->resolve(env.colorScheme)))
        return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    // The foreground is set up over the whole frame, not over the shrunken box the glyph is
    // painted in.
    context.setSource(env.foreground, env.colorScheme, frame());
    IconPainter::paint(context, name_, box, weight);
    cairo_restore(cr);
}

// `name_` is left out because drawing does not depend on it.
std::optional<std::uint64_t> ImageNode::drawSignature() const {
    return detail::DrawSignature().add(std::string_view(path_.native())).add(resizable_).value();
}

std::optional<std::uint64_t> SymbolNode::drawSignature() const {
    const Environment& env = environment();
    detail::DrawSignature signature;
    signature.add(std::string_view(name_)).add(resizable_).add(env.font).add(static_cast<int>(env.colorScheme));
    // A foreground that cannot be added yields no signature at all, rather than one that ignores
    // it.
    if (!signature.add(env.foreground, env.colorScheme)) return std::nullopt;
    return signature.value();
}

} // namespace orvane::platform::ui
