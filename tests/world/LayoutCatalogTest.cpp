/*
 * Pins the four forest layouts and the geometry they are built from. The first tests read the
 * clearing variants and the finished templates, matching them by position and id, and recompute
 * the pond and clearing radii from the polygons. The next ones call the ellipse, strip and
 * point-in-polygon functions directly with small shapes whose answers can be worked out by hand.
 * The last test puts areas, groves, margins and numbering together in the tree slot check.
 * Coordinates are fractions of the island, with y growing southwards.
 */
#include "world/layout/ForestLayoutCatalog.h"
#include "world/layout/ForestLayoutGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace layout_catalog_test {

using namespace orvane;

namespace {

// Half the extent of a 20-corner ellipse along each axis: corner 0 lies at angle 0, corner 5 at π/2.
ForestThemePoint radiiOf(const ForestReservedArea& area) {
    // Opposite corners are ten apart, so subtracting them cancels the centre and leaves the full
    // width or height, which is then halved. The polygon must have all 20 corners, as corner 15 is
    // read.
    return {(area.points[0].x - area.points[10].x) / 2, (area.points[5].y - area.points[15].y) / 2};
}

// Gives a slot that is acceptable apart from its position and number. The tests then change one
// field at a time, so a refusal can be put down to that field.
ForestSpawnPoint slotAt(double x, double y, std::int64_t priority) {
    return {"s", x, y, "z", {ObjectType::tree}, 0.025, ForestSpawnCoordinateSpace::surface, priority, 1.0};
}

} // namespace

TEST(ForestLayoutCatalog, ClearingVariantsAndLookups) {
    const auto& variants = ForestLayoutCatalog::clearingVariants();
    ASSERT_EQ(variants.size(), 4u);
    // The same centre returns in decimals in the tree slot test: 8/21 is about 0.38095 and 101/420
    // about 0.24048.
    EXPECT_EQ(variants[0].pondCenter, (ForestThemePoint{8.0 / 21, 101.0 / 420}));
    EXPECT_EQ(variants[1].displayName, "Woodland Clearing · Mirrored");

    const auto* edge = ForestLayoutCatalog::clearingVariant("forest-edge");
    // Compares addresses: the lookup hands out a pointer into the shared list, not to a copy. The
    // same holds for the templates below.
    ASSERT_EQ(edge, &variants[3]);
    EXPECT_EQ(edge->seed, 71);
    EXPECT_EQ(edge->pathWidthScale, 1.16);
    EXPECT_EQ(edge->pathPoints.back(), (ForestThemePoint{0.0, 0.12}));
    // Ids are matched with regard to case, and an unknown id gives null, so callers have to check
    // the result.
    EXPECT_EQ(ForestLayoutCatalog::clearingVariant("Forest-Edge"), nullptr);

    // A missing id is accepted and answered with null, just like an unknown one.
    EXPECT_EQ(ForestLayoutCatalog::layout(std::nullopt), nullptr);
    EXPECT_EQ(ForestLayoutCatalog::layout("winding-path"), &ForestLayoutCatalog::templates()[1]);
    EXPECT_EQ(ForestLayoutCatalog::layout("Winding-Path"), nullptr);
    EXPECT_EQ(ForestLayoutCatalog::layout(""), nullptr);
}

TEST(ForestLayoutCatalog, TemplatesCarryTheirAreasInOrder) {
    const auto& templates = ForestLayoutCatalog::templates();
    const auto& variants = ForestLayoutCatalog::clearingVariants();
    ASSERT_EQ(templates.size(), 4u);
    // Template t and variant t must belong together, because the test pairs the two lists by index
    // only.
    for (std::size_t t = 0; t < templates.size(); ++t) {
        const auto& layout = templates[t];
        const auto& id = variants[t].id;
        SCOPED_TRACE(id);
        EXPECT_EQ(layout.id, id);
        EXPECT_EQ(layout.displayName, variants[t].displayName);
        // One clearing, one pond and seven path strips make nine. The count has to be right before
        // the fixed positions below are read.
        ASSERT_EQ(layout.reservedAreas.size(), 9u);
        EXPECT_EQ(layout.reservedAreas[0].id, id + "/central-clearing");
        EXPECT_EQ(layout.reservedAreas[0].kind, ForestReservedArea::Kind::clearing);
        EXPECT_EQ(layout.reservedAreas[1].id, id + "/pond-and-shore");
        EXPECT_EQ(layout.reservedAreas[1].kind, ForestReservedArea::Kind::water);
        EXPECT_EQ(layout.reservedAreas[0].points.size(), 20u);
        EXPECT_EQ(layout.reservedAreas[1].points.size(), 20u);
        for (int k = 1; k <= 7; ++k) {
            // Strips are numbered from 1 and follow the clearing and the pond, so strip 1 is at
            // index 2 and strip 7 at index 8.
            const auto& strip = layout.reservedAreas[1 + k];
            EXPECT_EQ(strip.id, id + "/path-" + std::to_string(k));
            EXPECT_EQ(strip.kind, ForestReservedArea::Kind::path);
            EXPECT_EQ(strip.points.size(), 4u);
        }
        // The same central clearing everywhere, the mirrored clearing too.
        EXPECT_EQ(layout.reservedAreas[0].points, templates[0].reservedAreas[0].points);
        ASSERT_EQ(layout.growableAreas.size(), 4u);
        EXPECT_EQ(layout.growableAreas[2].id, id + "/grove-southwest");
        // The south-west grove keeps this centre in all four templates, the mirrored one included.
        EXPECT_EQ(layout.growableAreas[2].center, (ForestThemePoint{0.23, 0.72}));
        EXPECT_EQ(layout.growableAreas[3].radiusX, 0.24);
        EXPECT_EQ(layout.growableAreas[3].density, ForestGrowableArea::Density::dense);
    }
    // Pond radii as computed in 64-bit floating point; the first pond keeps its own fixed radii.
    const ForestThemePoint expectedPondRadii[] = {{0.17857142857142858, 0.16904761904761906},
                                                  {0.2 * 0.5 + 0.075, 0.2 * 0.5 + 0.068},
                                                  {0.18 * 0.5 + 0.075, 0.18 * 0.5 + 0.068},
                                                  {0.22 * 0.5 + 0.075, 0.2 * 0.5 + 0.068}};
    for (std::size_t t = 0; t < 4; ++t) {
        const auto& pond = templates[t].reservedAreas[1].points;
        // Exact comparison works at these two corners because the cosine of 0 and the sine of π/2
        // come out as exactly 1, leaving just centre plus radius. The expected radii are written
        // as sums so that they round the same way.
        EXPECT_EQ(pond[0].x, variants[t].pondCenter.x + expectedPondRadii[t].x) << t; // angle 0
        EXPECT_EQ(pond[5].y, variants[t].pondCenter.y + expectedPondRadii[t].y) << t; // angle π/2
        auto radii = radiiOf(templates[t].reservedAreas[1]);
        // Here a tolerance is needed, since subtracting two rounded corners can lose the last
        // bits.
        EXPECT_NEAR(radii.x, expectedPondRadii[t].x, 1e-12) << t;
    }
    // Worked through: 0.2 × 0.5 + 0.075 = 0.175 for the second pond's width, and 0.18 × 0.5 +
    // 0.068 = 0.158 for the third pond's height.
    EXPECT_NEAR(radiiOf(templates[1].reservedAreas[1]).x, 0.175, 1e-15);
    EXPECT_NEAR(radiiOf(templates[2].reservedAreas[1]).y, 0.158, 1e-15);
    auto clearing = radiiOf(templates[0].reservedAreas[0]);
    EXPECT_NEAR(clearing.x, 11.0 / 70, 1e-12);
    EXPECT_NEAR(clearing.y, 17.0 / 140, 1e-12);
}

TEST(ForestLayoutCatalog, EllipseAndStripCorners) {
    auto ellipse = forestEllipsePolygon({0.5, 0.5}, 0.2, 0.1);
    ASSERT_EQ(ellipse.size(), 20u);
    EXPECT_EQ(ellipse[0], (ForestThemePoint{0.5 + 0.2, 0.5}));
    // Corner k lies k/20 of a turn round, so corner 3 is at 54°. The multiplications keep this
    // order because another one could round differently and break the exact comparison.
    double theta = ((3.0 / 20) * 3.141592653589793) * 2;
    EXPECT_EQ(ellipse[3], (ForestThemePoint{0.5 + std::cos(theta) * 0.2, 0.5 + std::sin(theta) * 0.1}));

    // Going north the left normal points west: corners a + n, b + n, b − n, a − n.
    auto strip = forestPathStrip({0.5, 1.0}, {0.5, 0.5}, 0.1);
    ASSERT_EQ(strip.size(), 4u);
    // The third argument is the offset to each side, so the strip is 0.2 wide: 0.5 + 0.1 = 0.6 for
    // the first two corners and 0.5 − 0.1 = 0.4 for the last two.
    EXPECT_EQ(strip[0], (ForestThemePoint{0.6, 1.0}));
    EXPECT_EQ(strip[1], (ForestThemePoint{0.6, 0.5}));
    EXPECT_EQ(strip[2], (ForestThemePoint{0.4, 0.5}));
    EXPECT_EQ(strip[3], (ForestThemePoint{0.4, 1.0}));

    // Index 2 is the first path strip, after the clearing and the pond. Its offset is 0.92 ×
    // 0.0512, about 0.047.
    auto path1 = ForestLayoutCatalog::templates()[1].reservedAreas[2].points;
    auto expected = forestPathStrip({0.5, 1.0}, {0.53, 0.82}, 0.92 * 0.05119047619047619);
    EXPECT_EQ(path1, expected);

    // A segment of no length is taken as 0.001 long rather than dividing by zero.
    auto dot = forestPathStrip({0.5, 0.5}, {0.5, 0.5}, 0.1);
    // Both differences are 0, and 0 divided by 0.001 is still 0, so no sideways offset remains and
    // the four corners fall on one point.
    for (const auto& p : dot) EXPECT_EQ(p, (ForestThemePoint{0.5, 0.5}));
}

TEST(ForestLayoutCatalog, PointInPolygonByEvenOddRule) {
    std::vector<ForestThemePoint> square{{0.2, 0.2}, {0.6, 0.2}, {0.6, 0.6}, {0.2, 0.6}};
    EXPECT_TRUE(forestPolygonContains(square, 0.4, 0.4));
    // Counting the left edge in and the right edge out means that two squares sharing an edge
    // don't both claim a point on it.
    EXPECT_TRUE(forestPolygonContains(square, 0.2, 0.4));  // on the left edge
    EXPECT_FALSE(forestPolygonContains(square, 0.6, 0.4)); // on the right edge
    EXPECT_FALSE(forestPolygonContains(square, 0.7, 0.4));
    // Overlapping turns cancel out: the even-odd rule, not the winding number.
    std::vector<ForestThemePoint> twice{{0.2, 0.2}, {0.6, 0.2}, {0.6, 0.6}, {0.2, 0.6},
                                        {0.2, 0.2}, {0.6, 0.2}, {0.6, 0.6}, {0.2, 0.6}};
    // Going round twice makes each edge count double, so the number of crossings is even and the
    // point is outside. A winding count would give 2 and call it inside.
    EXPECT_FALSE(forestPolygonContains(twice, 0.4, 0.4));
    // Fewer than three corners enclose no area, so even a point on the line between the two is
    // outside.
    EXPECT_FALSE(forestPolygonContains({{0.0, 0.0}, {1.0, 1.0}}, 0.5, 0.5));
    EXPECT_FALSE(forestPolygonContains({}, 0.5, 0.5));
}

// The bounding-box shortcut must answer exactly as walking the edges, also for points on the
// corners and edges themselves.
TEST(ForestLayoutCatalog, ContainsAnyAgreesWithThePolygonRule) {
    std::vector<std::vector<ForestThemePoint>> polygons;
    for (const auto& layout : ForestLayoutCatalog::templates())
        for (const auto& area : layout.reservedAreas) polygons.push_back(area.points);
    // The plain square adds exactly level and upright edges, which coincide with the sides of its
    // bounding box.
    polygons.push_back({{0.2, 0.2}, {0.6, 0.2}, {0.6, 0.6}, {0.2, 0.6}});
    for (const auto& polygon : polygons) {
        std::vector<ForestThemePoint> probes;
        // Makes nine probes per corner: the corner itself and its neighbours a hair's breadth away
        // in each direction.
        for (const auto& corner : polygon)
            for (double dx : {-1e-12, 0.0, 1e-12})
                for (double dy : {-1e-12, 0.0, 1e-12}) probes.push_back({corner.x + dx, corner.y + dy});
        // The 51 × 51 grid also hits the square's edges exactly, as 10/50 is 0.2 and 30/50 is 0.6.
        for (int i = 0; i <= 50; ++i)
            for (int j = 0; j <= 50; ++j) probes.push_back({i / 50.0, j / 50.0});
        // Comparisons with NaN are false, so a box test that asks "is it outside?" and one that
        // asks "is it inside?" would part ways here. Both functions must still agree.
        probes.push_back({std::nan(""), 0.5});
        probes.push_back({-INFINITY, 0.5});
        for (const auto& p : probes)
            ASSERT_EQ(forestPolygonContainsAny(polygon, {p}), forestPolygonContains(polygon, p.x, p.y))
                << p.x << "," << p.y;
    }
    std::vector<ForestThemePoint> square{{0.2, 0.2}, {0.6, 0.2}, {0.6, 0.6}, {0.2, 0.6}};
    // One point inside is enough, and it comes second, so the search may not end at the first
    // miss.
    EXPECT_TRUE(forestPolygonContainsAny(square, {{0.9, 0.9}, {0.3, 0.3}}));
    EXPECT_FALSE(forestPolygonContainsAny(square, {{0.9, 0.9}, {0.1, 0.3}}));
    EXPECT_FALSE(forestPolygonContainsAny(square, {}));
}

TEST(ForestLayoutCatalog, TreeSlotValidity) {
    const auto& layout = ForestLayoutCatalog::templates()[0];
    // (0.2, 0.32) is the north-west grove's centre, clear of pond, path and clearing.
    EXPECT_TRUE(layout.isValidTreeSlot(slotAt(0.2, 0.32, 3), 2));
    // The second argument is the previous slot's number, and the slot has to carry the next one: 3
    // after 2 passes, 5 after 2 leaves a gap.
    EXPECT_FALSE(layout.isValidTreeSlot(slotAt(0.2, 0.32, 5), 2));
    auto unnumbered = slotAt(0.2, 0.32, 3);
    unnumbered.priority.reset();
    EXPECT_FALSE(layout.isValidTreeSlot(unnumbered, 2));
    auto untyped = slotAt(0.2, 0.32, 3);
    untyped.allowedTypes.clear();
    EXPECT_FALSE(layout.isValidTreeSlot(untyped, 2));

    // Bounds and width scales, against a template with nothing reserved and no groves.
    ForestLayoutTemplate open{"open", "Open", {}, {}, {}};
    struct Case {
        double x, y, widthScale;
        bool valid;
    };
    // The limits themselves are allowed: 0.02 and 0.98 for the position, 0.9 and 1.1 for the width
    // scale. NaN fails.
    const Case cases[] = {
        {0.02, 0.5, 1.0, true},   {0.98, 0.5, 1.0, true},  {0.981, 0.5, 1.0, false},
        {0.5, 0.019, 1.0, false}, {0.5, 0.5, 1.1, true},   {0.5, 0.5, 0.9, true},
        {0.5, 0.5, 1.11, false},  {0.5, 0.5, 0.89, false}, {std::nan(""), 0.5, 1.0, false},
    };
    for (const auto& c : cases) {
        auto slot = slotAt(c.x, c.y, 1);
        slot.treeWidthScale = c.widthScale;
        EXPECT_EQ(open.isValidTreeSlot(slot, 0), c.valid) << c.x << " " << c.y << " " << c.widthScale;
    }

    // (0.5, 0.1): outside every grove and every reserved polygon of the first template.
    auto outside = slotAt(0.5, 0.1, 201);
    // Slots numbered above 200 may stand outside the groves. The same place with number 200 is
    // refused, with 199 passed along so that the numbering rule isn't the cause.
    EXPECT_TRUE(layout.isValidTreeSlot(outside, 200));
    outside.priority = 200;
    EXPECT_FALSE(layout.isValidTreeSlot(outside, 199));
    // The centre of the central clearing and the pond are never valid.
    EXPECT_FALSE(layout.isValidTreeSlot(slotAt(0.5321428571428571, 0.5178571428571429, 201), 200));
    EXPECT_FALSE(layout.isValidTreeSlot(slotAt(0.38095238095238093, 0.24047619047619048, 201), 200));

    // A reserved area of two corners holds nothing and so blocks nothing.
    ForestLayoutTemplate thin{
        "thin", "Thin", {}, {{"thin/line", ForestReservedArea::Kind::path, {{0, 0}, {1, 1}}}}, {}};
    EXPECT_TRUE(thin.isValidTreeSlot(slotAt(0.5, 0.5, 1), 0));
}

} // namespace layout_catalog_test
