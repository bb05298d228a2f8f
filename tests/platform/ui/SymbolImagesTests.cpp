#include "platform/ui/detail/SymbolImages.h"

#include "PaintedPixels.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/IconPainter.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewDriver.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace symbol_images_test {

using namespace orvane::platform::ui;
using orvane::platform::ui::detail::SymbolImages;
using orvane::testing::largestDifference;

namespace {

struct Placement {
    double x, y;     // of the symbol's box on the device, pixels
    double size;     // of the box, points
    double scale;    // device pixels per point
    RGBA color;
    double alpha;    // the context's, as a fade sets it
    FontWeight weight;
};

// A 64-pixel square over a background of its own after painting the symbol once, from its paths
// (no kept pixels) or through `images`; null when `images` would not keep it.
std::vector<unsigned char> painted(const std::string& name, const Placement& p, SymbolImages* images,
                                   const std::function<void(cairo_t*)>& transform = {}) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(target);
    for (int i = 0; i < 64; i += 8) {
        cairo_rectangle(cr, i, 0, 8, 64);
        cairo_set_source_rgba(cr, i / 64.0, 0.6, 1 - i / 64.0, i % 16 ? 1 : 0.5);
        cairo_fill(cr);
    }
    cairo_scale(cr, p.scale, p.scale);
    if (transform) transform(cr);
    DrawContext context(cr, p.scale);
    context.setAlpha(p.alpha);
    const Rect box(p.x / p.scale, p.y / p.scale, p.size, p.size);
    bool kept = false;
    if (images) {
        kept = images->paint(context, name, box, p.weight, p.color);
    } else {
        // Faded as one, as a faded view is: where two strokes of a translucent symbol cross, the
        // paths drawn each at the alpha would darken the crossing.
        cairo_push_group(cr);
        cairo_set_source_rgba(cr, p.color.r, p.color.g, p.color.b, p.color.a);
        IconPainter::paint(context, name, box, p.weight);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, p.alpha);
    }
    cairo_destroy(cr);
    auto pixels = orvane::testing::takePixels(target);
    if (images && !kept) pixels.clear();
    return pixels;
}

const RGBA cream{0.95, 0.91, 0.80, 1};
const RGBA translucent{0.2, 0.3, 0.25, 0.72};

// Where the kept pixels stand for the placement: its place on the device to the nearest quarter
// of a pixel.
Placement stepped(Placement p) {
    p.x = std::round(p.x * SymbolImages::phaseSteps) / SymbolImages::phaseSteps;
    p.y = std::round(p.y * SymbolImages::phaseSteps) / SymbolImages::phaseSteps;
    return p;
}

} // namespace

// Every symbol, where a chip, a sidebar or a fade draws it: at whole and split pixels, at scales 1,
// 1.5 and 2, in opaque and translucent colours, faded and not; the kept pixels composite to what
// the paths draw at the nearest step (faded as one), within a level of rounding, with nothing cut
// off at the edges.
TEST(SymbolImages, CompositeToWhatThePathsDraw) {
    const Placement placements[] = {
        {10, 12, 13.2, 1, cream, 1, FontWeight::semibold},
        {10.3, 7.7, 13.2, 1, translucent, 0.45, FontWeight::regular},
        {9.5, 11.25, 16, 2, cream, 0.8, FontWeight::bold},
        {4.6, 3.1, 24, 1.5, translucent, 1, FontWeight::light},
    };
    std::vector<std::string> names = IconPainter::names();
    names.push_back("no.such.symbol");
    for (const std::string& name : names) {
        for (const Placement& p : placements) {
            SymbolImages images;
            auto kept = painted(name, p, &images);
            ASSERT_FALSE(kept.empty()) << name;
            EXPECT_LE(largestDifference(kept, painted(name, stepped(p), nullptr)), 1) << name << " at " << p.x << ", " << p.y << " × " << p.scale;
            // Painted again from the same pixels, and the same.
            EXPECT_EQ(painted(name, p, &images), kept) << name;
            EXPECT_EQ(images.drawings(), 1) << name;
        }
    }
}

// Kept for the symbol, its weight, its colour, its size, the scale and the pixel phase; a move by
// whole pixels or another fade of it reuses the pixels, a change of any of those draws it anew,
// and a rotated target draws from the paths.
TEST(SymbolImages, DrawAnewWhatChangesTheirPixels) {
    const Placement first{10, 12, 13.2, 1, cream, 1, FontWeight::semibold};
    struct Case {
        const char* what;
        std::function<void(std::string&, Placement&)> change;
        bool drawsAnew;
    };
    const Case cases[] = {
        {"the same", [](std::string&, Placement&) {}, false},
        {"whole pixels on", [](std::string&, Placement& p) { p.x += 3, p.y -= 5; }, false},
        {"faded", [](std::string&, Placement& p) { p.alpha = 0.3; }, false},
        {"another symbol", [](std::string& n, Placement&) { n = "pin.fill"; }, true},
        {"another colour (a theme)", [](std::string&, Placement& p) { p.color = translucent; }, true},
        {"another weight", [](std::string&, Placement& p) { p.weight = FontWeight::bold; }, true},
        {"another size", [](std::string&, Placement& p) { p.size = 16; }, true},
        {"another scale", [](std::string&, Placement& p) { p.scale = 2; }, true},
        {"another phase", [](std::string&, Placement& p) { p.x += 0.5; }, true},
        {"a quarter pixel on", [](std::string&, Placement& p) { p.y += 0.25; }, true},
        {"within an eighth of a pixel", [](std::string&, Placement& p) { p.x += 0.1, p.y -= 0.12; }, false},
        {"on by the last bits of a sum", [](std::string&, Placement& p) { p.x = (p.x + 0.1) + 0.2 - 0.3; }, false},
    };
    for (const Case& c : cases) {
        SymbolImages images;
        (void)painted("pin", first, &images);
        std::string name = "pin";
        Placement then = first;
        c.change(name, then);
        EXPECT_FALSE(painted(name, then, &images).empty()) << c.what;
        EXPECT_EQ(images.drawings(), c.drawsAnew ? 2 : 1) << c.what;
    }
    SymbolImages images;
    EXPECT_TRUE(painted("pin", first, &images, [](cairo_t* cr) { cairo_rotate(cr, 0.3); }).empty());
    EXPECT_EQ(images.drawings(), 0);
}

// A list scrolled smoothly moves its symbols through every fraction of a pixel: they are drawn
// once for each quarter, at most, however many frames the scroll takes.
TEST(SymbolImages, ASmoothScrollDrawsEachSymbolOncePerQuarterPixel) {
    SymbolImages images;
    const char* names[] = {"checkmark.circle", "tree", "chevron.right"};
    for (int frame = 0; frame <= 60; ++frame) {
        // Eased, as a scroll animation moves: 0 to 137 points.
        const double t = frame / 60.0, offset = 137 * (1 - (1 - t) * (1 - t) * (1 - t));
        for (int row = 0; row < 3; ++row)
            ASSERT_FALSE(painted(names[row], {8.6, 40 + 28.0 * row - offset / 3, 14.4, 2, cream, 1, FontWeight::medium}, &images).empty());
    }
    EXPECT_LE(images.drawings(), 3 * SymbolImages::phaseSteps);
    EXPECT_EQ(images.drawings() + images.hits(), 3 * 61);
}

// Nothing kept stands for a symbol whose place, size or colour is not a number, and none takes
// much of the budget: those draw from their paths, and what is kept stays drawable.
TEST(SymbolImages, RefuseWhatCannotOrShouldNotBeKept) {
    const double nan = std::nan("");
    const double infinity = HUGE_VAL;
    const Placement fine{10, 12, 13.2, 1, cream, 1, FontWeight::semibold};
    struct Case {
        const char* what;
        Placement placement;
    };
    const Case cases[] = {
        {"a place that is no number", {nan, 12, 13.2, 1, cream, 1, FontWeight::semibold}},
        {"an endless place", {10, -infinity, 13.2, 1, cream, 1, FontWeight::semibold}},
        {"a size that is no number", {10, 12, nan, 1, cream, 1, FontWeight::semibold}},
        {"a colour that is no number", {10, 12, 13.2, 1, {nan, 0.5, 0.5, 1}, 1, FontWeight::semibold}},
        {"a symbol of 100 points at scale 2", {0, 0, 100, 2, cream, 1, FontWeight::semibold}},
    };
    for (const Case& c : cases) {
        SymbolImages images;
        EXPECT_TRUE(painted("pin", c.placement, &images).empty()) << c.what;
        EXPECT_EQ(images.keptCount(), 0u) << c.what;
        EXPECT_FALSE(painted("pin", fine, &images).empty()) << c.what;
        EXPECT_EQ(images.keptCount(), 1u) << c.what;
    }
    // The largest kept: a symbol of 48 points at scale 2.
    SymbolImages images;
    EXPECT_FALSE(painted("tree", {0, 0, 48, 2, cream, 1, FontWeight::light}, &images).empty());
    EXPECT_LE(images.keptBytes(), 128u * 1024);
}

// A symbol of a view in a plain colour draws through the kept pixels: a view drawn again draws no
// paths again.
TEST(SymbolImages, AViewsSymbolIsDrawnOnce) {
    ViewDriver driver(Image::symbol("eye.slash").foreground(Color(RGBA{0.3, 0.5, 0.2, 1})).frame(20, 20).opacity(0.5),
                      Size{40, 40});
    driver.update();
    SymbolImages::shared().clear();
    const auto before = SymbolImages::shared().drawings();
    auto once = driver.render(2);
    EXPECT_EQ(SymbolImages::shared().drawings(), before + 1);
    EXPECT_EQ(driver.render(2).pixels, once.pixels);
    EXPECT_EQ(SymbolImages::shared().drawings(), before + 1);
}

} // namespace symbol_images_test
