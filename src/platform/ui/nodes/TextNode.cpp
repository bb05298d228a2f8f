/*
 * Turns a node's styled runs into text layout requests for the shared TextEngine, then measures,
 * places and draws them. A proposed size goes through requestAt(), which returns a kept request or
 * has requestFor() work out wrapping, line count and scale. measure() reports the resulting size,
 * and placeContent() stores the request for the final proposal in placed_. Drawing, signatures,
 * character positions and the truncation check read placed_, so they do nothing useful until
 * placement has run. Kept requests and sizes hold for one environment, and takeOver() can carry
 * them from an earlier node when only digits changed.
 */
#include "platform/ui/nodes/TextNode.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/detail/DrawSignature.h"
#include "platform/ui/detail/TextEngine.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane::platform::ui {

using detail::TextEngine;
using detail::TextLayoutRequest;

TextNode::TextNode(std::vector<TextRun> runs) : runs_(std::move(runs)) {}

// Copies the base and the runs only. Kept requests, kept sizes and placed_ start out at their
// defaults, so a copy has to be measured and placed itself before it draws.
TextNode::TextNode(const TextNode& other) : NodeBase(other), runs_(other.runs_) {}

TextNode::~TextNode() = default;

std::string TextNode::string() const {
    std::string s;
    for (auto& r : runs_) s += r.string;
    return s;
}

// Builds one layout run per text run, in the same order, which draw() and takeOver() rely on when
// they index both lists together. The foreground is left out of the request; draw() and
// addDrawing() take it from the runs instead.
TextLayoutRequest TextNode::requestFor(ProposedSize p) const {
    const Environment& env = environment();
    TextLayoutRequest base;
    for (auto& run : runs_) {
        detail::TextLayoutRun r;
        r.string = run.string;
        r.font = run.font.value_or(env.font);
        // Assigned only when the run sets one, so a weight override already in the font survives.
        if (run.weight) r.font.weightOverride = run.weight;
        if (run.italic) r.font.italic = *run.italic;
        if (run.monospacedDigits) r.font.monospacedDigits = *run.monospacedDigits;
        r.tracking = run.tracking.value_or(0);
        r.strikethrough = run.strikethrough;
        if (run.strikethroughColor) r.strikethroughColor = run.strikethroughColor->resolve(env.colorScheme);
        r.underline = run.underline;
        base.runs.push_back(std::move(r));
    }
    base.alignment = env.multilineTextAlignment;
    base.truncation = env.truncationMode;
    base.lineSpacing = finiteOr(env.lineSpacing, 0);
    // Zero stands for no limit from here on. A limit below one is raised to one, so it can't be
    // mistaken for unlimited.
    int lineLimit = env.lineLimit ? std::max(1, *env.lineLimit) : 0;
    base.maxLines = lineLimit;

    std::optional<double> width;
    // A missing or infinite width leaves the text unwrapped, and a negative one counts as zero.
    if (p.width && std::isfinite(*p.width)) width = std::max(0.0, *p.width);
    std::optional<double> height;
    if (p.height && std::isfinite(*p.height)) height = std::max(0.0, *p.height);

    auto& engine = TextEngine::shared();
    const double minimum = std::clamp(finiteOr(env.minimumScaleFactor, 1), 0.01, 1.0);
    const TextEngine::FittingProposal fittingProposal{width, height, minimum};
    auto fitted = [&](const TextEngine::Fitting& fitting) {
        TextLayoutRequest r = base;
        r.scale = fitting.scale;
        r.width = fitting.width;
        r.maxLines = fitting.maxLines;
        r.ellipsize = true;
        return r;
    };
    // The search below measures the text many times, so its outcome is looked up first by the
    // unfitted request and the proposal. Only scale, width and line count are stored; fitted()
    // puts them back on the base and turns the ellipsis on, as the final build() does.
    if (auto kept = engine.keptFitting(base, fittingProposal)) return fitted(*kept);
    // The request at a scale: wrapped only when the text is wider than the proposal, and held to
    // the lines that fit the proposed height (at least one).
    auto build = [&](double scale, bool ellipsize) {
        TextLayoutRequest r = base;
        r.scale = scale;
        r.ellipsize = false;
        // Measured without a line limit first, so that the full height and the number of lines are
        // known before deciding how many may stay.
        r.maxLines = 0;
        if (width && engine.measure(r).size.width > *width + 0.01) r.width = width;
        auto full = engine.measure(r);
        r.maxLines = lineLimit;
        if (height && full.size.height > *height + 0.5 && full.lines > 0) {
            double lineHeight = full.size.height / full.lines;
            int allowed = std::max(1, static_cast<int>(std::floor((*height + 0.5) / lineHeight)));
            r.maxLines = lineLimit ? std::min(lineLimit, allowed) : allowed;
        }
        r.ellipsize = ellipsize;
        return r;
    };
    auto fits = [&](double scale) {
        TextLayoutRequest r = build(scale, false);
        auto m = engine.measure(r);
        if (lineLimit && m.lines > lineLimit) return false;
        // Text of a single line passes however tall it is, so a low height alone doesn't shrink
        // it.
        if (height && m.size.height > *height + 0.5 && m.lines > 1) return false;
        return true;
    };

    double scale = 1;
    // Shrinking is tried only when the environment allows a scale below 1 and full size doesn't
    // fit. If even the minimum fails, the minimum is used and the line limit and ellipsis deal
    // with the rest.
    if (minimum < 1 && !fits(1)) {
        if (!fits(minimum)) {
            scale = minimum;
        } else {
            // Bisection in which lo is a scale that fits and hi one that doesn't. From 0.5 to 1
            // the first try is 0.75, and ten halvings leave a gap of about 0.0005. Taking lo at
            // the end gives a scale that was tested and found to fit.
            double lo = minimum, hi = 1;
            for (int i = 0; i < 10; ++i) {
                double mid = (lo + hi) / 2;
                if (fits(mid)) lo = mid; else hi = mid;
            }
            scale = lo;
        }
    }
    TextLayoutRequest request = build(scale, true);
    engine.keepFitting(base, fittingProposal, {request.scale, request.width, request.maxLines});
    return request;
}

// Drops what was worked out under another environment, since requests contain its fonts, alignment
// and limits. Resetting the count is enough for requests: requestAt() searches only that many
// slots and overwrites the old ones as it goes.
void TextNode::keepToEnvironment() {
    if (requestsEnvironment_ == sharedEnvironment()) return;
    requestsEnvironment_ = sharedEnvironment();
    requestCount_ = 0;
    requestNext_ = 0;
    sizes_.clear();
}

// Looks through the kept requests and, on a miss, overwrites the oldest slot in turn. The returned
// reference points into that slot, so a later call may change what it refers to; copy the shared
// pointer to hold on to a request, as placeContent() does.
const std::shared_ptr<const TextLayoutRequest>& TextNode::requestAt(ProposedSize proposal) {
    keepToEnvironment();
    for (std::uint8_t i = 0; i < requestCount_; ++i)
        if (requests_[i].proposal == proposal) return requests_[i].request;
    KeptRequest& kept = requests_[requestNext_];
    kept = {proposal, std::make_shared<const TextLayoutRequest>(requestFor(proposal))};
    requestNext_ = static_cast<std::uint8_t>((requestNext_ + 1) % requests_.size());
    if (requestCount_ < requests_.size()) ++requestCount_;
    return kept.request;
}

Size TextNode::measure(ProposedSize proposal) {
    keepToEnvironment();
    // Sizes hold for the layout epoch and the fonts they were measured with.
    const std::uint64_t fonts = FontLibrary::shared().generation();
    // Cleared before the lookup, so a size from an earlier epoch or set of fonts can't be
    // returned.
    if (sizesEpoch_ != layoutEpoch() || sizesFonts_ != fonts) {
        sizes_.clear();
        sizesEpoch_ = layoutEpoch();
        sizesFonts_ = fonts;
    }
    for (const auto& kept : sizes_)
        if (kept.proposal == proposal) return kept.size;
    const auto& request = *requestAt(proposal);
    // For a request wrapped at 100 that measures 100.01, the reported width is 100.
    Size size = TextEngine::shared().measure(request).size;
    // Wrapping keeps a hair of slack; the text never reports more than it was offered.
    if (request.width) size.width = std::min(size.width, *request.width);
    constexpr std::size_t maximumKeptSizes = 32;
    // Once 32 sizes are kept, further proposals are measured each time until the list is next
    // cleared.
    if (sizes_.size() < maximumKeptSizes) sizes_.push_back({proposal, size});
    return size;
}

namespace {

// Whether `now` is `before` with at most some digits turned, in runs alike in everything else and
// all set in tabular digits.
bool otherDigitsOnly(const std::vector<TextRun>& before, const std::vector<TextRun>& now, const Font& environmentFont) {
    if (before.size() != now.size()) return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const TextRun& a = before[i];
        const TextRun& b = now[i];
        // Alike in every attribute: only the strings may differ.
        TextRun alike = b;
        alike.string = a.string;
        if (!(alike == a)) return false;
        // A run whose string is unchanged needs no tabular digits, so a label in a proportional
        // font can stand beside a changing number.
        if (a.string == b.string) continue;
        const bool tabular = b.monospacedDigits ? *b.monospacedDigits : b.font.value_or(environmentFont).monospacedDigits;
        if (!tabular || a.string.size() != b.string.size()) return false;
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        for (std::size_t c = 0; c < b.string.size(); ++c)
            if (a.string[c] != b.string[c] && !(digit(a.string[c]) && digit(b.string[c]))) return false;
    }
    return true;
}

// The offset and baselines count as well as the size, because draw() and explicitGuide() position
// the text by them.
bool sameMetrics(const detail::TextMetrics& a, const detail::TextMetrics& b) {
    return a.size == b.size && a.offset == b.offset && a.firstBaseline == b.firstBaseline && a.lastBaseline == b.lastBaseline &&
           a.lines == b.lines && a.ellipsized == b.ellipsized;
}

} // namespace

// Lets a node that replaces another, such as a ticking clock, skip the fitting work. It needs the
// same environment, a placed predecessor and runs that differ only in tabular digits; otherwise it
// returns early and this node works out its own requests. It doesn't set placed_, so
// placeContent() still has to run.
void TextNode::takeOver(const Node& previous) {
    if (previous.kind() != NodeKind::text) return;
    const auto& before = static_cast<const TextNode&>(previous);
    if (!before.placed_ || before.requestsEnvironment_ != sharedEnvironment() || !otherDigitsOnly(before.runs_, runs_, environment().font))
        return;
    auto withNewStrings = [&](const TextLayoutRequest& request) {
        TextLayoutRequest copy = request;
        for (std::size_t i = 0; i < copy.runs.size() && i < runs_.size(); ++i) copy.runs[i].string = runs_[i].string;
        return std::make_shared<const TextLayoutRequest>(std::move(copy));
    };
    // Digits set tabular by name may still differ in width in a font without them: the layout it
    // was placed with must come out the same.
    auto& engine = TextEngine::shared();
    auto placed = withNewStrings(*before.placed_);
    if (!sameMetrics(engine.measure(*before.placed_), engine.measure(*placed))) return;
    requestsEnvironment_ = before.requestsEnvironment_;
    // Each request keeps its proposal, scale, width and line count and gets the new strings. The
    // one the predecessor was placed with reuses the copy already measured above.
    for (std::uint8_t i = 0; i < before.requestCount_; ++i)
        requests_[i] = {before.requests_[i].proposal,
                        before.requests_[i].request == before.placed_ ? placed : withNewStrings(*before.requests_[i].request)};
    requestCount_ = before.requestCount_;
    requestNext_ = before.requestNext_;
    sizes_ = before.sizes_;
    sizesEpoch_ = before.sizesEpoch_;
    sizesFonts_ = before.sizesFonts_;
}

void TextNode::placeContent(const Rect& frame, ProposedSize proposal) {
    (void)frame;
    // Shares ownership of the request, so it outlives its slot being overwritten in requestAt().
    placed_ = requestAt(proposal);
}

// Lays the text out at the given size to find its baselines, and returns nothing for alignments
// that aren't text baselines.
std::optional<double> TextNode::explicitGuide(VerticalAlignment a, Size s) {
    if (a != VerticalAlignment::firstTextBaseline && a != VerticalAlignment::lastTextBaseline) return std::nullopt;
    auto m = TextEngine::shared().measure(*requestAt(ProposedSize(s)));
    return a == VerticalAlignment::firstTextBaseline ? m.firstBaseline : m.lastBaseline;
}

// Takes the first run's font, falling back to the environment's, at the size drawn: 20 at a scale
// of 0.75 becomes 15. Before placement the scale counts as 1.
Font TextNode::resolvedFont() const {
    Font f = runs_.empty() || !runs_.front().font ? environment().font : *runs_.front().font;
    if (!runs_.empty()) {
        if (runs_.front().weight) f.weightOverride = runs_.front().weight;
        if (runs_.front().monospacedDigits) f.monospacedDigits = *runs_.front().monospacedDigits;
    }
    return f.sized(f.size * drawnScale());
}

Paint TextNode::resolvedForeground() const {
    if (!runs_.empty() && runs_.front().foreground) return *runs_.front().foreground;
    return environment().foreground;
}

double TextNode::drawnScale() const { return placed_ ? placed_->scale : 1; }

bool TextNode::isTruncated() const { return placed_ && TextEngine::shared().measure(*placed_).ellipsized; }

// Text of one paint is drawn with that paint as the cairo source, so a gradient can span the
// frame. With differing paints, each run's colour goes into a copy of the request, and placed_
// stays unchanged.
void TextNode::draw(DrawContext& context) const {
    if (!placed_ || runs_.empty()) return;
    auto& engine = TextEngine::shared();
    const Environment& env = environment();
    TextLayoutRequest request = *placed_;
    auto paintOf = [&](const TextRun& r) { return r.foreground.value_or(env.foreground); };
    Paint first = paintOf(runs_.front());
    bool uniform = std::all_of(runs_.begin(), runs_.end(), [&](const TextRun& r) { return paintOf(r) == first; });
    if (!uniform) {
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            Paint p = paintOf(runs_[i]);
            // A layout run holds a plain colour, so a gradient is reduced to its first stop; a
            // paint that offers neither is drawn black. The context's alpha is multiplied in here
            // because setSource() isn't called on this path.
            RGBA c{0, 0, 0, 1};
            if (auto* color = p.color()) c = color->resolve(env.colorScheme);
            else if (auto* linear = std::get_if<LinearGradient>(&p.value()); linear && !linear->gradient.stops.empty())
                c = linear->gradient.stops.front().color.resolve(env.colorScheme);
            c.a *= context.alpha();
            request.runs[i].color = c;
        }
    }
    auto metrics = engine.measure(request);
    PangoLayout* layout = engine.layout(request);
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    if (uniform) context.setSource(first, env.colorScheme, frame());
    // The layout's offset is subtracted so that the measured box, not the layout's own origin,
    // lands on the frame's corner.
    cairo_move_to(cr, frame().x - metrics.offset.x, frame().y - metrics.offset.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

Node* TextNode::hitTest(Point point) { return frame().contains(point) ? this : nullptr; }

// Adds what the placed layout and its paints depend on, and returns false when a paint can't be
// expressed in a signature. Requires placed_ to be set; the callers check it. Without strings, the
// result stays equal while only the characters change.
bool TextNode::addDrawing(detail::DrawSignature& signature, bool strings) const {
    const Environment& env = environment();
    const auto& request = *placed_;
    for (const auto& run : request.runs) {
        if (strings) signature.add(std::string_view(run.string));
        signature.add(run.font).add(run.tracking).add(run.strikethrough).add(run.underline);
        if (run.strikethroughColor) signature.add(*run.strikethroughColor);
    }
    // Widths are never negative, so -1 can't collide with a real one.
    signature.add(request.width.value_or(-1)).add(request.maxLines).add(request.ellipsize).add(static_cast<int>(request.truncation));
    signature.add(static_cast<int>(request.alignment)).add(request.lineSpacing).add(request.scale).add(static_cast<int>(env.colorScheme));
    for (const auto& run : runs_)
        if (!signature.add(run.foreground.value_or(env.foreground), env.colorScheme)) return false;
    return true;
}

std::optional<std::uint64_t> TextNode::drawSignature() const {
    // Nothing is drawn before placement, so a constant will do.
    if (!placed_) return 0;
    detail::DrawSignature signature;
    if (!addDrawing(signature, true)) return std::nullopt;
    return signature.value();
}

// Splits the text into one cell per glyph, each with its ink rectangle and a signature, so that
// two drawings can be compared glyph by glyph. What the cells have in common, including the frame,
// goes into the shared signature. Returns nothing when a glyph's cell couldn't account for the
// whole drawing.
std::optional<Node::DrawCells> TextNode::drawCells() const {
    if (!placed_ || runs_.empty()) return std::nullopt;
    // Lines under or through the text run across the cells; runs of their own colours may change
    // where a colour starts without changing a glyph.
    for (const auto& run : placed_->runs)
        if (!run.font.monospacedDigits || run.strikethrough || run.underline) return std::nullopt;
    const Environment& env = environment();
    const Paint first = runs_.front().foreground.value_or(env.foreground);
    for (const auto& run : runs_)
        if (run.foreground.value_or(env.foreground) != first) return std::nullopt;
    detail::DrawSignature shared;
    if (!addDrawing(shared, false)) return std::nullopt;
    shared.add(frame().x).add(frame().y).add(frame().width).add(frame().height);

    auto& engine = TextEngine::shared();
    const auto metrics = engine.measure(*placed_);
    const double originX = frame().x - metrics.offset.x, originY = frame().y - metrics.offset.y;
    auto points = [](int units) { return static_cast<double>(units) / PANGO_SCALE; };
    DrawCells drawn{shared.value(), {}};
    constexpr double inkMargin = 1;
    PangoLayoutIter* iter = pango_layout_get_iter(engine.layout(*placed_));
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        // Pango ends a line with a null run; continue still goes through the loop condition, so
        // the iterator advances.
        if (!run) continue;
        PangoRectangle logical;
        pango_layout_iter_get_run_extents(iter, nullptr, &logical);
        const int baseline = pango_layout_iter_get_baseline(iter);
        // Positions stay in Pango's integer units while advancing and are converted only for the
        // rectangle: 1536 units are 1.5 points.
        int x = logical.x;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& glyph = run->glyphs->glyphs[i];
            PangoRectangle ink;
            pango_font_get_glyph_extents(run->item->analysis.font, glyph.glyph, &ink, nullptr);
            const int gx = x + glyph.geometry.x_offset, gy = baseline + glyph.geometry.y_offset;
            // Where its ink lies, with a margin for a glyph the rasteriser places on a whole pixel.
            Rect inked(originX + points(gx + ink.x), originY + points(gy + ink.y), points(ink.width), points(ink.height));
            // A glyph without ink, such as a space, keeps its empty rectangle but still gets a
            // cell, so the later cells keep their index.
            if (!inked.isEmpty()) inked = inked.insetBy(-inkMargin, -inkMargin);
            detail::DrawSignature cell;
            // The font is told apart by its address, so signatures match only while the same font
            // object is in use.
            cell.add(static_cast<std::uint64_t>(glyph.glyph)).add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(run->item->analysis.font)));
            drawn.cells.push_back({inked, cell.value()});
            x += glyph.geometry.width;
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return drawn;
}

// Gives a rectangle per character, relative to the frame's corner, and the index of the character
// that starts each line. Without a placed layout or runs, both lists are empty.
TextNode::CharacterLayout TextNode::characterLayout() const {
    CharacterLayout out;
    if (!placed_ || runs_.empty()) return out;
    auto& engine = TextEngine::shared();
    const auto metrics = engine.measure(*placed_);
    PangoLayout* layout = engine.layout(*placed_);
    const char* text = pango_layout_get_text(layout);
    const int length = static_cast<int>(std::strlen(text));
    auto points = [](int units) { return static_cast<double>(units) / PANGO_SCALE; };
    // The line each byte starts in, by the lines' first bytes.
    std::vector<int> lineFirstBytes;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next)
        lineFirstBytes.push_back(static_cast<PangoLayoutLine*>(l->data)->start_index);
    std::size_t line = 0;
    for (const char* c = text; *c; c = g_utf8_next_char(c)) {
        const int index = static_cast<int>(c - text);
        // Pango counts lines in bytes, the result in characters. For "é\nb" the lines start at
        // bytes 0 and 3, which become characters 0 and 2, since é takes two bytes and the line
        // break is a character too.
        while (line < lineFirstBytes.size() && lineFirstBytes[line] <= index) {
            out.lineStarts.push_back(out.characters.size());
            ++line;
        }
        PangoRectangle at;
        pango_layout_index_to_pos(layout, index, &at);
        // A right-to-left character has its width to the left.
        double x = points(std::min(at.x, at.x + at.width)), width = points(std::abs(at.width));
        out.characters.push_back(Rect(x - metrics.offset.x, points(at.y) - metrics.offset.y, width, points(at.height)));
        if (index >= length) break;
    }
    // An empty string doesn't enter the loop but still has one line.
    if (out.lineStarts.empty()) out.lineStarts.push_back(0);
    return out;
}

Rect TextNode::drawExtent() const {
    if (!placed_ || runs_.empty()) return frame();
    // Glyphs may reach past the text's logical box (display faces, italics): the ink counts.
    auto& engine = detail::TextEngine::shared();
    auto metrics = engine.measure(*placed_);
    PangoRectangle ink, logical;
    // These extents come in whole pixels, so unlike the others they aren't divided by PANGO_SCALE.
    pango_layout_get_pixel_extents(engine.layout(*placed_), &ink, &logical);
    Rect inked(frame().x - metrics.offset.x + ink.x, frame().y - metrics.offset.y + ink.y, ink.width, ink.height);
    return frame().united(inked);
}

} // namespace orvane::platform::ui
