#include "platform/ui/Path.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace shape_test {

using namespace orvane::platform::ui;

namespace {

constexpr double pi = 3.14159265358979323846;

Point startOf(const Path& p) { return p.elements().front().points[0]; }
Point endOf(const Path& p) {
    auto& e = p.elements().back();
    return e.op == Path::Op::cubic ? e.points[2] : e.points[0];
}

// What drawing `area` of the driver's views again puts down: the bounds of its ink.
Rect inkOf(ViewDriver& driver, Rect area) {
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(recording);
    driver.graph().render(cr, 1, area);
    cairo_destroy(cr);
    double x, y, w, h;
    cairo_recording_surface_ink_extents(recording, &x, &y, &w, &h);
    cairo_surface_destroy(recording);
    return Rect{x, y, w, h};
}

// Painted pixels outside `inside` (device pixels), allowing a margin for antialiasing.
int paintedOutside(const Bitmap& b, Rect inside, double margin = 1) {
    Rect allowed = inside.insetBy(-margin, -margin);
    int count = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.alphaAt(x, y) > 0 && !allowed.contains({x + 0.5, y + 0.5})) ++count;
    return count;
}
// What a window shows after drawing only `area` (points) at `scale`, as a damaged area is drawn.
std::vector<std::uint32_t> drawnArea(ViewDriver& driver, Size size, double scale, Rect area) {
    driver.update();
    int w = static_cast<int>(std::ceil(size.width * scale)), h = static_cast<int>(std::ceil(size.height * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    driver.graph().render(cr, scale, area);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface));
        pixels.insert(pixels.end(), row, row + w);
    }
    cairo_surface_destroy(surface);
    return pixels;
}
int painted(const Bitmap& b) {
    int count = 0;
    for (auto v : b.pixels) count += (v >> 24) != 0;
    return count;
}

} // namespace

TEST(PathTrim, CircleStartsAtTheTrailingEdgeAndRunsClockwise) {
    Path circle = Shape::circle().path(Rect(0, 0, 100, 100));
    EXPECT_NEAR(circle.length(), pi * 100, 0.05);
    Path quarter = circle.trimmed(0, 0.25);
    EXPECT_NEAR(quarter.length(), pi * 25, 0.05);
    EXPECT_NEAR(startOf(quarter).x, 100, 1e-6);
    EXPECT_NEAR(startOf(quarter).y, 50, 1e-6);
    EXPECT_NEAR(endOf(quarter).x, 50, 0.01);  // a quarter on, at the bottom
    EXPECT_NEAR(endOf(quarter).y, 100, 0.01);
    Path middle = circle.trimmed(0.4, 0.6);
    EXPECT_NEAR(middle.length(), pi * 20, 0.05);
}

TEST(PathTrim, DegenerateRangesAreEmptyOrWhole) {
    Path rect;
    rect.addRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(rect.trimmed(0.5, 0.5).isEmpty());
    EXPECT_TRUE(rect.trimmed(0.8, 0.2).isEmpty());
    EXPECT_TRUE(rect.trimmed(NAN, NAN).isEmpty());
    EXPECT_EQ(rect.trimmed(-1, 2), rect);
    EXPECT_NEAR(rect.trimmed(0.25, 1.5).length(), 30, 1e-9);  // clamped, across the corner lines
    EXPECT_NEAR(Shape::rectangle().trim(0.5, 1).trim(0, 0.5).path(Rect(0, 0, 10, 10)).length(), 10, 1e-9);
}

TEST(PathGeometry, ContinuousCornersFillTheFrameSymmetrically) {
    Rect r(10, 20, 200, 120);
    Path p;
    p.addRoundedRect(r, 30, RoundedCornerStyle::continuous);
    Rect bounds = p.bounds();
    EXPECT_NEAR(bounds.x, r.x, 1e-9);
    EXPECT_NEAR(bounds.y, r.y, 1e-9);
    EXPECT_NEAR(bounds.maxX(), r.maxX(), 1e-9);
    EXPECT_NEAR(bounds.maxY(), r.maxY(), 1e-9);
    EXPECT_FALSE(p.contains({r.x + 1, r.y + 1}));
    EXPECT_TRUE(p.contains({r.x + 0.5, r.midY()}));
    EXPECT_TRUE(p.contains({r.midX(), r.maxY() - 0.5}));
    // Every corner is the mirror image of the others.
    for (auto& line : p.flattened())
        for (Point q : line) {
            Point mirrored{2 * r.midX() - q.x, 2 * r.midY() - q.y};
            Point flipped{2 * r.midX() - q.x, q.y};
            EXPECT_LT(p.distanceTo(mirrored), 0.05);
            EXPECT_LT(p.distanceTo(flipped), 0.05);
        }
}

TEST(PathGeometry, TooTightARadiusFallsBackToACapsule) {
    Path p;
    p.addRoundedRect(Rect(0, 0, 60, 90), 40);
    EXPECT_TRUE(p.contains({30, 1}));   // the top is a half circle of radius 30
    EXPECT_FALSE(p.contains({3, 3}));
    EXPECT_NEAR(p.bounds().width, 60, 1e-9);
}

TEST(ShapeRendering, CornersAndStrokesStayWhereTheyBelong) {
    struct Case {
        const char* name;
        View view;
        double margin;  // how far ink may reach past the 80 × 50 frame
    };
    Case cases[] = {
        {"continuous fill", RoundedRectangle(18).fill(Color::black()), 0},
        {"capsule fill", Capsule().fill(Color::black()), 0},
        {"inside stroke", RoundedRectangle(12).strokeBorder(Color::black(), 6), 0},
        {"centred stroke", RoundedRectangle(12).stroke(Color::black(), 6), 3},
    };
    for (auto& c : cases) {
        ViewDriver d(c.view.frame(80, 50).padding(10), {100, 70});
        Bitmap b = d.render(2);
        EXPECT_EQ(paintedOutside(b, Rect(20 - 2 * c.margin, 20 - 2 * c.margin, 160 + 4 * c.margin, 100 + 4 * c.margin), 1), 0) << c.name;
        EXPECT_GT(painted(b), 100) << c.name;
    }
    // The very corner pixel of a rounded fill stays clear; the middle of an edge is solid.
    ViewDriver d(RoundedRectangle(18).fill(Color::black()).frame(80, 50), {80, 50});
    Bitmap b = d.render(2);
    EXPECT_EQ(b.alphaAt(0, 0), 0);
    EXPECT_EQ(b.alphaAt(2, 2), 0);
    EXPECT_DOUBLE_EQ(b.alphaAt(80, 0), 1);
}

TEST(ShapeRendering, TrimmedRingsDrawOnlyTheirArc) {
    auto ring = [](double to, LineCap cap) {
        return Circle().trim(0, to).stroke(Color::black(), StrokeStyle{.lineWidth = 10, .cap = cap}).rotationEffect(Angle::degrees(-90)).frame(100, 100);
    };
    {
        ViewDriver d(ring(0.25, LineCap::butt), {100, 100});
        Bitmap b = d.render();
        EXPECT_GT(b.alphaAt(85, 15), 0.5);  // upper right: the first quarter from twelve o'clock
        EXPECT_EQ(b.alphaAt(15, 85), 0);
        EXPECT_EQ(b.alphaAt(15, 15), 0);
        EXPECT_EQ(b.alphaAt(48, 2), 0);  // the butt end starts exactly at twelve
        EXPECT_GT(b.alphaAt(52, 2), 0.5);
    }
    {
        // Nothing at all for an empty trim, not even the dot a round cap would make.
        ViewDriver d(ring(0, LineCap::round), {100, 100});
        EXPECT_EQ(painted(d.render()), 0);
    }
    {
        // A full trim is the closed circle: even all round, no seam where it starts.
        ViewDriver d(ring(1, LineCap::butt), {100, 100});
        Bitmap b = d.render();
        EXPECT_DOUBLE_EQ(b.alphaAt(50, 2), 1);
        EXPECT_DOUBLE_EQ(b.alphaAt(97, 50), 1);
    }
}

TEST(ShapeRendering, GradientsRunFromStartToEnd) {
    LinearGradient g{Gradient::evenly({Color::rgb(1, 0, 0), Color::rgb(0, 0, 1)}), UnitPoint::leading(), UnitPoint::trailing()};
    ViewDriver d(Rectangle().fill(g).frame(100, 20), {100, 20});
    Bitmap b = d.render();
    EXPECT_GT(b.at(1, 10).r, 0.95);
    EXPECT_GT(b.at(98, 10).b, 0.95);
    RGBA middle = b.at(50, 10);
    EXPECT_NEAR(middle.r, 0.5, 0.05);
    EXPECT_NEAR(middle.b, 0.5, 0.05);
    AngularGradient sweep{Gradient::evenly({Color::rgb(1, 0, 0), Color::rgb(0, 0, 1)})};
    ViewDriver a(Rectangle().fill(sweep).frame(100, 100), {100, 100});
    Bitmap ab = a.render();
    EXPECT_GT(ab.at(95, 52).r, 0.9);  // just after 0°: the first colour
    EXPECT_GT(ab.at(95, 47).b, 0.9);  // just before 360°: the last colour
    EXPECT_NEAR(ab.at(5, 50).r, 0.5, 0.1);  // half way round
}

TEST(ShapeRendering, ShadowFallsOutsideAndBlurSpreads) {
    ViewDriver s(Rectangle().fill(Color::white()).frame(40, 40).shadow(Color::black(), 6, 0, 10).padding(30), {100, 100});
    Bitmap b = s.render();
    EXPECT_GT(b.alphaAt(50, 75), 0.2);  // below the box
    EXPECT_EQ(b.alphaAt(50, 25), 0);     // nothing above it: the shadow is offset down
    EXPECT_DOUBLE_EQ(b.at(50, 50).r, 1);  // the box itself on top
    ViewDriver blur(Rectangle().fill(Color::black()).frame(40, 40).blur(5).padding(30), {100, 100});
    Bitmap bb = blur.render();
    EXPECT_GT(bb.alphaAt(27, 50), 0);
    EXPECT_LT(bb.alphaAt(31, 50), 0.9);
}

// A shadow drawn again over a part of the window takes its blur from the last drawing when the
// shape beneath is unchanged (without drawing the shape again where only the shadow shows): every
// pixel must come out as a first drawing of that part blurs it, at whole and fractional scales,
// and again once the shape's and the shadow's colours change.
TEST(ShapeRendering, AShadowDrawnAgainShowsWhatBlurringAfreshShows) {
    auto view = [] {
        return ZStack({Rectangle().fill(Color::white()),
                       RoundedRectangle(10)
                           .fill(Color::dynamic(Color::rgb(0.2, 0.4, 0.9, 0.55), Color::rgb(0.9, 0.3, 0.2)))
                           .frame(50, 36)
                           .shadow(Color::dynamic(Color::rgb(0.8, 0.8, 1, 0.5), Color::black().opacity(0.4)), 7, 2, 5)})
            .frame(120, 100);
    };
    Size size{120, 100};
    const Rect areas[] = {
        {30, 20, 40, 30},   // through the shape and its shadow
        {72, 62, 30, 25},   // the shadow's lower edge only
        {0, 0, 120, 100},   // the whole window
        {61.5, 31.25, 7, 9},  // a sliver along the shape's edge, off the pixel grid
        {40, 70, 40, 16},     // below the shape: its shadow only
        {37.5, 69.25, 20, 9},  // the same, off the pixel grid
    };
    for (double scale : {1.0, 2.0, 1.5}) {
        ViewDriver drawnBefore(view(), size);
        drawnArea(drawnBefore, size, scale, {0, 0, size.width, size.height});
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            drawnBefore.setColorScheme(scheme);
            for (const Rect& area : areas) {
                ViewDriver fresh(view(), size);
                fresh.setColorScheme(scheme);
                EXPECT_EQ(drawnArea(drawnBefore, size, scale, area), drawnArea(fresh, size, scale, area))
                    << "scale " << scale << ", area at " << area.x << "," << area.y << (scheme == ColorScheme::dark ? ", dark" : ", light");
            }
        }
    }
}

// Redrawn next to a small shadow (a handle's, below the pet's eyes), an area within the margin its
// blur was cut with but past any alpha the blur left there is not drawn on at all, while one that
// reaches its alpha is.
TEST(ShapeRendering, AnAreaWhereAKeptShadowLeftNoAlphaIsNotDrawnOn) {
    ViewDriver driver(Capsule().fill(Color::white()).frame(34, 4).shadow(Color::black().opacity(0.25), 2, 0, 1).padding(30), {94, 64});
    Size size{94, 64};
    drawnArea(driver, size, 1, {0, 0, size.width, size.height});   // the blur is kept
    EXPECT_TRUE(inkOf(driver, {30, 20, 34, 6}).isEmpty());    // above it, in the blur's clear margin
    EXPECT_FALSE(inkOf(driver, {30, 35, 34, 4}).isEmpty());   // just below, where the shadow falls
}

// A handle with its shadow, built by a body that runs again whenever either state changes.
struct ShadowedHandle {
    std::shared_ptr<std::optional<State<double>>> width;
    std::shared_ptr<std::optional<State<int>>> unrelated;
    double initialWidth = 34;
    View body(Context& context) const {
        *width = context.state<double>(initialWidth);
        *unrelated = context.state<int>(0);
        return Capsule().fill(Color::white()).frame(***width, 4).shadow(Color::black().opacity(0.25), 2, 0, 1).frame(94, 64);
    }
};

// A body run again for a change that leaves the shadow as it was (a hover elsewhere in the view)
// builds the shadow anew: it takes the blur kept where it stands, so an area in the blur's clear
// margin is still not drawn on; a changed shape is blurred afresh and shows as a first drawing.
TEST(ShapeRendering, AShadowBuiltAgainKeepsItsBlurUntilItsShapeChanges) {
    auto width = std::make_shared<std::optional<State<double>>>();
    auto unrelated = std::make_shared<std::optional<State<int>>>();
    Size size{94, 64};
    ViewDriver driver(View(ShadowedHandle{width, unrelated}), size);
    drawnArea(driver, size, 1, {0, 0, size.width, size.height});   // the blur is kept
    const Rect clearMargin{30, 20, 34, 6};
    EXPECT_TRUE(inkOf(driver, clearMargin).isEmpty());
    (*unrelated)->set(1);
    driver.update();
    EXPECT_TRUE(inkOf(driver, clearMargin).isEmpty());

    (*width)->set(50);
    for (const Rect& area : {Rect{0, 0, 94, 64}, Rect{20, 35, 54, 10}, clearMargin}) {
        ViewDriver drawnFresh(View(ShadowedHandle{std::make_shared<std::optional<State<double>>>(),
                                                  std::make_shared<std::optional<State<int>>>(), 50}),
                              size);
        EXPECT_EQ(drawnArea(driver, size, 1, area), drawnArea(drawnFresh, size, 1, area)) << "area at " << area.x << "," << area.y;
    }
}

} // namespace shape_test
