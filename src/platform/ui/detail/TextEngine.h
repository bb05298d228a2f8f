#pragma once

// Internal: included by .cpp files only (it brings Pango and Cairo in).

#include "platform/ui/Color.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <array>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane::platform::ui::detail {

FcConfig* fontConfig();

struct TextLayoutRun {
    std::string string;
    Font font;  // weight folded into weightOverride
    double tracking = 0;
    bool strikethrough = false;
    std::optional<RGBA> strikethroughColor{};
    bool underline = false;
    std::optional<RGBA> color{};  // only for drawing texts whose runs differ in colour
    bool operator==(const TextLayoutRun&) const = default;
};

struct TextLayoutRequest {
    std::vector<TextLayoutRun> runs;
    std::optional<double> width{};  // wrap width; none lays out without wrapping
    int maxLines = 0;               // 0: no limit
    bool ellipsize = true;
    TruncationMode truncation = TruncationMode::tail;
    TextAlignment alignment = TextAlignment::leading;
    double lineSpacing = 0;
    double scale = 1;  // applied to every run's size (minimum scale factor)
    bool operator==(const TextLayoutRequest&) const = default;
};

struct TextMetrics {
    Size size;
    Point offset;  // logical origin inside the layout (draw at frame origin minus this)
    double firstBaseline = 0;
    double lastBaseline = 0;
    int lines = 0;
    bool ellipsized = false;
};

// Pango behind one process-wide context with fixed font options: no hinting, fractional glyph
// positions and grey antialiasing, so a text measures the same at every scale and on every run.
// Layouts are cached by request. Main thread only.
class TextEngine {
public:
    static TextEngine& shared();

    TextMetrics measure(const TextLayoutRequest& request);
    // The cached layout for a request (owned by the cache; valid until the next call).
    PangoLayout* layout(const TextLayoutRequest& request);
    PangoFontDescription* describe(const Font& font, double scale) const;
    PangoContext* context();
    // Advance of each digit 0–9 in a font (with tabular figures asked for), cached.
    const std::array<double, 10>& digitAdvances(const Font& font, double scale);
    // Lets every cached layout and the fonts they loaded go; each is made again when next asked for.
    void purge();

    // How a text was fitted into a proposal (the scale it shrank to, whether it wraps, the lines
    // it keeps). A text with tabular digits measures as its shape does, whatever its digits, so
    // one fitting serves a counting clock at every tick; `proposal` holds the width and height
    // offered (none: unbounded) and the smallest scale allowed.
    struct Fitting {
        double scale = 1;
        std::optional<double> width;
        int maxLines = 0;
    };
    struct FittingProposal {
        std::optional<double> width, height;
        double minimumScale = 1;
    };
    // The fitting kept for a request like `base` (unfitted) in `proposal`; none when it has none.
    std::optional<Fitting> keptFitting(const TextLayoutRequest& base, const FittingProposal& proposal);
    void keepFitting(const TextLayoutRequest& base, const FittingProposal& proposal, const Fitting& fitting);

private:
    TextEngine();
    struct Entry {
        PangoLayout* layout;
        TextMetrics metrics;
        std::list<const TextLayoutRequest*>::iterator age;
    };
    // Requests that lay out alike (sizes and widths to the precision the layout uses) are one
    // entry.
    struct RequestHash {
        std::size_t operator()(const TextLayoutRequest& request) const;
    };
    struct SameLayout {
        bool operator()(const TextLayoutRequest& a, const TextLayoutRequest& b) const;
    };
    Entry& entry(const TextLayoutRequest& request);
    // The same request with each tabular digit a zero, when that measures the same and differs.
    std::optional<TextLayoutRequest> tabularStandIn(const TextLayoutRequest& request);
    void refreshFonts();

    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    std::uint64_t fontGeneration_ = 0;
    std::unordered_map<TextLayoutRequest, Entry, RequestHash, SameLayout> cache_;
    std::list<const TextLayoutRequest*> ages_;
    // Digit advances by face, size, weight and slant; looked up without building a key.
    struct DigitFace {
        std::string face;
        double size = 0;
        int weight = 0;
        bool italic = false;
    };
    struct DigitFaceView {
        std::string_view face;
        double size = 0;
        int weight = 0;
        bool italic = false;
    };
    struct DigitFaceHash {
        using is_transparent = void;
        std::size_t operator()(const DigitFaceView& key) const;
        std::size_t operator()(const DigitFace& key) const { return (*this)(DigitFaceView{key.face, key.size, key.weight, key.italic}); }
    };
    struct SameDigitFace {
        using is_transparent = void;
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            return a.size == b.size && a.weight == b.weight && a.italic == b.italic && std::string_view(a.face) == std::string_view(b.face);
        }
    };
    std::unordered_map<DigitFace, std::array<double, 10>, DigitFaceHash, SameDigitFace> digits_;
    // Fittings by the stand-in of their text and the proposal.
    struct FittingKey {
        TextLayoutRequest standIn;
        FittingProposal proposal;
    };
    struct FittingHash {
        std::size_t operator()(const FittingKey& key) const;
    };
    struct SameFitting {
        bool operator()(const FittingKey& a, const FittingKey& b) const;
    };
    std::unordered_map<FittingKey, Fitting, FittingHash, SameFitting> fittings_;
};

} // namespace orvane::platform::ui::detail
