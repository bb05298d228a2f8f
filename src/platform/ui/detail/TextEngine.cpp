#include "platform/ui/detail/TextEngine.h"

#include "platform/foundation/ThreadOfItsOwn.h"
#include "platform/ui/FontLibrary.h"

#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace orvane::platform::ui::detail {

namespace {

constexpr std::size_t cacheCapacity = 2048;

int weightOfStyle(const std::string& style) {
    static const std::pair<const char*, int> styles[] = {
        {"Thin", 100}, {"ExtraLight", 200}, {"Light", 300}, {"Regular", 400}, {"Medium", 500},
        {"SemiBold", 600}, {"Bold", 700}, {"ExtraBold", 800}, {"Black", 900},
    };
    for (auto& [name, weight] : styles)
        if (style == name) return weight;
    return 400;
}

int units(double points) {
    double v = points * PANGO_SCALE;
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(std::lround(v), -100000000L, 100000000L));
}

guint16 channel16(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

// A number to a ten-thousandth: requests that differ by less measure the same.
std::int64_t steps(double v) {
    if (std::isnan(v)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::clamp(std::round(v * 10000), -9.2e18, 9.2e18));
}

std::int64_t widthKey(const std::optional<double>& width) { return width ? units(*width) : std::numeric_limits<std::int64_t>::min(); }

int weightKey(const Font& font) { return font.weightOverride ? static_cast<int>(*font.weightOverride) : 0; }

bool sameColor(const std::optional<RGBA>& a, const std::optional<RGBA>& b) {
    if (!a || !b) return !a && !b;
    return steps(a->r) == steps(b->r) && steps(a->g) == steps(b->g) && steps(a->b) == steps(b->b) && steps(a->a) == steps(b->a);
}

void mix(std::size_t& hash, std::size_t value) { hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2); }

} // namespace

// Every text is measured on every layout: the cache is looked up by the request itself, hashed
// and compared field by field, without building a key.
std::size_t TextEngine::RequestHash::operator()(const TextLayoutRequest& r) const {
    std::size_t hash = r.runs.size();
    for (const auto& run : r.runs) {
        mix(hash, std::hash<std::string_view>()(run.string));
        mix(hash, std::hash<std::string_view>()(run.font.face));
        mix(hash, static_cast<std::size_t>(steps(run.font.size)));
        mix(hash, static_cast<std::size_t>(weightKey(run.font)));
        mix(hash, static_cast<std::size_t>(steps(run.tracking)));
        mix(hash, (run.font.italic ? 1u : 0u) | (run.font.monospacedDigits ? 2u : 0u) | (run.strikethrough ? 4u : 0u) |
                      (run.underline ? 8u : 0u) | (run.color ? 16u : 0u) | (run.strikethroughColor ? 32u : 0u));
        for (const auto* color : {&run.color, &run.strikethroughColor})
            if (*color)
                for (double channel : {(*color)->r, (*color)->g, (*color)->b, (*color)->a}) mix(hash, static_cast<std::size_t>(steps(channel)));
    }
    mix(hash, static_cast<std::size_t>(widthKey(r.width)));
    mix(hash, static_cast<std::size_t>(r.maxLines) * 64 + (r.ellipsize ? 32 : 0) + static_cast<std::size_t>(r.truncation) * 4 +
                  static_cast<std::size_t>(r.alignment));
    mix(hash, static_cast<std::size_t>(steps(r.lineSpacing)));
    mix(hash, static_cast<std::size_t>(steps(r.scale)));
    return hash;
}

bool TextEngine::SameLayout::operator()(const TextLayoutRequest& a, const TextLayoutRequest& b) const {
    if (a.runs.size() != b.runs.size() || widthKey(a.width) != widthKey(b.width) || a.maxLines != b.maxLines ||
        a.ellipsize != b.ellipsize || a.truncation != b.truncation || a.alignment != b.alignment ||
        steps(a.lineSpacing) != steps(b.lineSpacing) || steps(a.scale) != steps(b.scale))
        return false;
    for (std::size_t i = 0; i < a.runs.size(); ++i) {
        const auto &x = a.runs[i], &y = b.runs[i];
        if (x.string != y.string || x.font.face != y.font.face || steps(x.font.size) != steps(y.font.size) ||
            weightKey(x.font) != weightKey(y.font) || x.font.italic != y.font.italic ||
            x.font.monospacedDigits != y.font.monospacedDigits || x.strikethrough != y.strikethrough || x.underline != y.underline ||
            steps(x.tracking) != steps(y.tracking) || !sameColor(x.strikethroughColor, y.strikethroughColor) || !sameColor(x.color, y.color))
            return false;
    }
    return true;
}

TextEngine& TextEngine::shared() {
    static TextEngine engine;
    return engine;
}

TextEngine::TextEngine() {
    fontMap_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), fontConfig());
    context_ = pango_font_map_create_context(fontMap_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context_, 72);
    pango_context_set_round_glyph_positions(context_, FALSE);
    fontGeneration_ = FontLibrary::shared().generation();
}

void TextEngine::refreshFonts() {
    auto generation = FontLibrary::shared().generation();
    if (generation == fontGeneration_) return;
    fontGeneration_ = generation;
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fontMap_));
    pango_context_changed(context_);
    purge();
}

void TextEngine::purge() {
    for (auto& [key, e] : cache_) g_object_unref(e.layout);
    cache_.clear();
    ages_.clear();
    digits_.clear();
    fittings_.clear();
    // The fonts and fontsets the layouts loaded go with them; the next layout loads what it uses.
    // Emptying the font map also lists every installed family again, and that list stays until
    // the next purge. Listed on this thread, it was made among the pages a closed window had just
    // freed, a little further apart each time, and kept them resident. On a thread of its own each
    // list takes the place of the last; this thread waits, so the font map is never used by two.
    auto* map = PANGO_FC_FONT_MAP(fontMap_);
    runOnThreadOfItsOwn([map] { pango_fc_font_map_cache_clear(map); });
}

PangoContext* TextEngine::context() {
    refreshFonts();
    return context_;
}

PangoFontDescription* TextEngine::describe(const Font& font, double scale) const {
    auto& library = FontLibrary::shared();
    std::string family;
    int weight = 400;
    bool variable = false;
    if (font.face.empty()) {
        family = library.systemFamily();
        variable = !family.empty();
        if (family.empty()) family = "sans-serif";
    } else if (auto face = library.face(font.face)) {
        family = face->family;
        weight = face->weight;
        variable = face->variable;
    } else {
        // Not registered: the family from the desktop's fonts when it has it, else the system
        // face, with the style's weight.
        auto dash = font.face.rfind('-');
        family = font.face.substr(0, dash);
        if (dash != std::string::npos) weight = weightOfStyle(font.face.substr(dash + 1));
        if (std::string system = library.systemFamily(); !system.empty()) {
            family += "," + system;
            variable = true;
        }
    }
    if (font.weightOverride) weight = static_cast<int>(*font.weightOverride);
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family.c_str());
    pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, std::max(1.0, font.size * scale) * PANGO_SCALE);
    // A weight the file has a face for is that face as it stands, which fontconfig picks by the
    // weight alone; the axis is set only for a weight it has no face for. Each font that cairo
    // 1.16 makes with axis settings keeps a copy of them when it is freed: a few bytes each time
    // the fonts are made again after a purge, left among the pages of the window that used them.
    if (variable && !library.hasFaceAtWeight(family, weight)) {
        std::string axis = "wght=" + std::to_string(weight);
        pango_font_description_set_variations(d, axis.c_str());
    }
    return d;
}

TextEngine::Entry& TextEngine::entry(const TextLayoutRequest& r) {
    refreshFonts();
    if (auto it = cache_.find(r); it != cache_.end()) {
        ages_.splice(ages_.begin(), ages_, it->second.age);
        return it->second;
    }

    std::string text;
    PangoAttrList* attributes = pango_attr_list_new();
    for (auto& run : r.runs) {
        auto start = static_cast<guint>(text.size());
        gchar* valid = g_utf8_make_valid(run.string.data(), static_cast<gssize>(run.string.size()));
        text += valid;
        g_free(valid);
        auto end = static_cast<guint>(text.size());
        auto add = [&](PangoAttribute* a) {
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_insert(attributes, a);
        };
        PangoFontDescription* d = describe(run.font, r.scale);
        add(pango_attr_font_desc_new(d));
        pango_font_description_free(d);
        if (run.tracking != 0) add(pango_attr_letter_spacing_new(units(run.tracking * r.scale)));
        if (run.font.monospacedDigits) {
            // Kerning would move digits by their neighbours ("11" tighter than "00"), so a
            // counting clock would shake.
            add(pango_attr_font_features_new("tnum=1, kern=0"));
            // A face without tabular figures gets them by widening each digit to the widest.
            const auto& advances = digitAdvances(run.font, r.scale);
            double widest = *std::max_element(advances.begin(), advances.end());
            double narrowest = *std::min_element(advances.begin(), advances.end());
            if (widest - narrowest > 0.001) {
                for (guint i = start; i < end; ++i) {
                    char c = text[i];
                    if (c < '0' || c > '9') continue;
                    PangoAttribute* a = pango_attr_letter_spacing_new(units(run.tracking * r.scale + widest - advances[c - '0']));
                    a->start_index = i;
                    a->end_index = i + 1;
                    pango_attr_list_change(attributes, a);
                }
            }
        }
        if (run.strikethrough) {
            add(pango_attr_strikethrough_new(TRUE));
            if (auto& c = run.strikethroughColor) add(pango_attr_strikethrough_color_new(channel16(c->r), channel16(c->g), channel16(c->b)));
        }
        if (run.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (auto& c = run.color) {
            add(pango_attr_foreground_new(channel16(c->r), channel16(c->g), channel16(c->b)));
            add(pango_attr_foreground_alpha_new(std::max<guint16>(1, channel16(c->a))));
        }
    }

    PangoLayout* layout = pango_layout_new(context_);
    if (!r.runs.empty()) {
        PangoFontDescription* d = describe(r.runs.front().font, r.scale);
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
    }
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    if (r.width) {
        // One unit of slack so a text offered exactly its own width keeps its line breaks.
        pango_layout_set_width(layout, std::max(0, units(*r.width)) + 2);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    if (r.maxLines > 0 && r.ellipsize) {
        pango_layout_set_height(layout, -r.maxLines);
        pango_layout_set_ellipsize(layout, r.truncation == TruncationMode::head     ? PANGO_ELLIPSIZE_START
                                           : r.truncation == TruncationMode::middle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                    : PANGO_ELLIPSIZE_END);
    }
    pango_layout_set_alignment(layout, r.alignment == TextAlignment::center     ? PANGO_ALIGN_CENTER
                                       : r.alignment == TextAlignment::trailing ? PANGO_ALIGN_RIGHT
                                                                                : PANGO_ALIGN_LEFT);
    if (r.lineSpacing != 0) pango_layout_set_spacing(layout, units(r.lineSpacing * r.scale));

    TextMetrics m;
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    m.offset = {static_cast<double>(logical.x) / PANGO_SCALE, static_cast<double>(logical.y) / PANGO_SCALE};
    m.size = {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
    m.firstBaseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE - m.offset.y;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int lastBaseline = pango_layout_iter_get_baseline(iter);
    while (pango_layout_iter_next_line(iter)) lastBaseline = pango_layout_iter_get_baseline(iter);
    pango_layout_iter_free(iter);
    m.lastBaseline = static_cast<double>(lastBaseline) / PANGO_SCALE - m.offset.y;
    m.lines = pango_layout_get_line_count(layout);
    m.ellipsized = pango_layout_is_ellipsized(layout);

    if (cache_.size() >= cacheCapacity) {
        auto oldest = cache_.find(*ages_.back());
        g_object_unref(oldest->second.layout);
        ages_.pop_back();
        cache_.erase(oldest);
    }
    auto [it, inserted] = cache_.emplace(r, Entry{layout, m, {}});
    // Keys stay where the map put them until they are erased: the age list points at them.
    ages_.push_front(&it->first);
    it->second.age = ages_.begin();
    return it->second;
}

const std::array<double, 10>& TextEngine::digitAdvances(const Font& font, double scale) {
    // A clock asks for the same face at every tick, at each scale its fitting tries.
    const DigitFaceView face{font.face, font.size * scale, font.weightOverride ? static_cast<int>(*font.weightOverride) : 0, font.italic};
    if (auto it = digits_.find(face); it != digits_.end()) return it->second;
    std::array<double, 10> advances{};
    PangoLayout* layout = pango_layout_new(context_);
    PangoFontDescription* d = describe(font, scale);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_font_features_new("tnum=1"));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    for (int i = 0; i < 10; ++i) {
        char digit[2] = {static_cast<char>('0' + i), 0};
        pango_layout_set_text(layout, digit, 1);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        advances[static_cast<std::size_t>(i)] = static_cast<double>(logical.width) / PANGO_SCALE;
    }
    g_object_unref(layout);
    return digits_.emplace(DigitFace{font.face, face.size, face.weight, face.italic}, advances).first->second;
}

std::size_t TextEngine::DigitFaceHash::operator()(const DigitFaceView& key) const {
    std::size_t hash = std::hash<std::string_view>()(key.face);
    mix(hash, static_cast<std::size_t>(steps(key.size)));
    mix(hash, static_cast<std::size_t>(key.weight) * 2 + (key.italic ? 1 : 0));
    return hash;
}

std::size_t TextEngine::FittingHash::operator()(const FittingKey& key) const {
    std::size_t hash = RequestHash()(key.standIn);
    mix(hash, static_cast<std::size_t>(widthKey(key.proposal.width)));
    mix(hash, static_cast<std::size_t>(widthKey(key.proposal.height)));
    mix(hash, static_cast<std::size_t>(steps(key.proposal.minimumScale)));
    return hash;
}

bool TextEngine::SameFitting::operator()(const FittingKey& a, const FittingKey& b) const {
    // The proposal exactly: fitting compares it with measured sizes to a hundredth.
    return a.proposal.width == b.proposal.width && a.proposal.height == b.proposal.height &&
           a.proposal.minimumScale == b.proposal.minimumScale && a.standIn == b.standIn;
}

std::optional<TextEngine::Fitting> TextEngine::keptFitting(const TextLayoutRequest& base, const FittingProposal& proposal) {
    refreshFonts();
    auto standIn = tabularStandIn(base);
    if (!standIn) return std::nullopt;
    if (auto it = fittings_.find(FittingKey{std::move(*standIn), proposal}); it != fittings_.end()) return it->second;
    return std::nullopt;
}

void TextEngine::keepFitting(const TextLayoutRequest& base, const FittingProposal& proposal, const Fitting& fitting) {
    auto standIn = tabularStandIn(base);
    if (!standIn) return;
    // Texts that count are few; a window resized through many sizes starts the memory again.
    if (fittings_.size() >= 256) fittings_.clear();
    fittings_.insert_or_assign(FittingKey{std::move(*standIn), proposal}, fitting);
}

std::optional<TextLayoutRequest> TextEngine::tabularStandIn(const TextLayoutRequest& request) {
    auto isDigit = [](char c) { return c >= '1' && c <= '9'; };
    std::optional<TextLayoutRequest> standIn;
    for (std::size_t i = 0; i < request.runs.size(); ++i) {
        const auto& run = request.runs[i];
        if (!run.font.monospacedDigits || std::none_of(run.string.begin(), run.string.end(), isDigit)) continue;
        // Only digits that are truly one width: those widened to the widest are trimmed at the
        // line's ends by their own spacing, so their first and last digits still count.
        const auto& advances = digitAdvances(run.font, request.scale);
        if (std::any_of(advances.begin(), advances.end(), [&](double a) { return a != advances[0]; })) return std::nullopt;
        if (!standIn) standIn = request;
        std::replace_if(standIn->runs[i].string.begin(), standIn->runs[i].string.end(), isDigit, '0');
    }
    return standIn;
}

TextMetrics TextEngine::measure(const TextLayoutRequest& request) {
    // A counting clock is measured again at every tick, at every scale its fitting tries, with
    // new digits each time. Tabular digits without kerning all measure alike, so its metrics are
    // those of the same text with zeros, measured once and kept; only its drawing lays out the
    // digits it shows.
    if (auto standIn = tabularStandIn(request)) return entry(*standIn).metrics;
    return entry(request).metrics;
}

PangoLayout* TextEngine::layout(const TextLayoutRequest& request) { return entry(request).layout; }

} // namespace orvane::platform::ui::detail
