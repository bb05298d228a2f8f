#pragma once

// Internal: included by .cpp files only.

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/detail/SurfaceCache.h"

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::platform::ui {
class DrawContext;
}

namespace orvane::platform::ui::detail {

// Symbols drawn from their paths once, into pixels of their own, and composited from then on: a
// row of chips fading in and out draws its icons' curves and strokes once, not at every frame.
// The pixels lie on the device's grid at the sub-pixel phase the symbol is drawn at, so that
// compositing them takes whole-pixel steps; and as every piece of a symbol is laid over what lies
// below it, laying the pieces over nothing first and then the result over the target gives the
// same pixels (within a level of rounding). Each is kept for its symbol, weight, colour, size,
// scale and phase: any change of these draws it anew. The phase is taken to the nearest quarter of
// a pixel, as glyphs are placed: a list scrolled smoothly, or a place worked out by another sum
// that differs in its last bits, finds its symbols kept, and nothing moves by more than an eighth
// of a pixel. Kept while they fit a small budget (least recently used go first);
// a symbol that would take a large share of it is drawn from its paths. Main thread only.
class SymbolImages {
public:
    static SymbolImages& shared();
    SymbolImages();

    // Paints symbol `name` into `box` (in the context's user space) in `color`, at the context's
    // alpha. False, having painted nothing, where kept pixels cannot stand for the paths: a
    // rotated, mirrored or device-scaled target, a place, size or colour that is not a finite
    // number, or a symbol too large to keep.
    bool paint(DrawContext& context, std::string_view name, const Rect& box, FontWeight weight, const RGBA& color);
    void clear() { surfaces_.clear(); }
    // Off: every paint is refused, so that its caller draws the paths (a benchmark sets the two
    // side by side).
    void setKeeping(bool keeping) { keeping_ = keeping; }

    // How many symbols were drawn from their paths, and how many paints found them kept.
    std::int64_t drawings() const { return drawings_; }
    std::int64_t hits() const { return hits_; }
    // What is kept now.
    std::size_t keptCount() const { return surfaces_.size(); }
    std::size_t keptBytes() const { return surfaces_.bytes(); }

    // Steps of the place per device pixel.
    static constexpr int phaseSteps = 4;

private:
    struct Key {
        std::string name;
        FontWeight weight;
        RGBA color;
        double width, height, scaleX, scaleY;
        // In steps past the whole pixel.
        int phaseX, phaseY;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    cairo_surface_t* draw(const Key& key, int width, int height, int margin) const;

    SurfaceCache<Key, KeyHash> surfaces_;
    bool keeping_ = true;
    // Counted for as long as the program runs.
    std::int64_t drawings_ = 0;
    std::int64_t hits_ = 0;
};

} // namespace orvane::platform::ui::detail
