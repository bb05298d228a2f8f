/*
 * Checks with worked numbers how a wallpaper island is placed, how its diamond grid maps into that
 * placement, and how the colours behind it are chosen. A layout holds fractions and cell counts;
 * normalising adjusts them to an area, and the frame is then computed in that area's units. The
 * grid turns fractions of columns and rows into fractions of such a frame, so both sides must
 * agree on the aspect 2n / (n + 1), where n is columns plus rows. Separately, hex text becomes
 * colour components, which the palette combines with theme, focus and Halloween state. The tests
 * share constants and one helper but no mutable state, so their order is irrelevant.
 */
#include "platform/foundation/Json.h"
#include "world/render/IsometricTerrainGridGeometry.h"
#include "world/render/RGBComponents.h"
#include "world/render/WallpaperBackgroundPalette.h"
#include "world/render/WallpaperCanvasLayout.h"
#include "world/theme/ForestTheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace canvas_layout_test {

using namespace orvane;

namespace {

// NaN compares false with everything, so a plain "size <= 0" guard or an ordinary clamp could let
// it through; the tests feed it in to pin down the result.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// The tolerance absorbs rounding from multiplying fractions and dividing by the aspect; the label
// tells apart several frames checked in one test.
void expectFrame(const CanvasRect& frame, double x, double y, double width, double height, const char* what) {
    EXPECT_NEAR(frame.x, x, 1e-9) << what;
    EXPECT_NEAR(frame.y, y, 1e-9) << what;
    EXPECT_NEAR(frame.width, width, 1e-9) << what;
    EXPECT_NEAR(frame.height, height, 1e-9) << what;
}

} // namespace

TEST(WallpaperCanvasLayout, IslandFrameOfTheStandardLayout) {
    auto standard = WallpaperCanvasLayout::standard();
    expectFrame(standard.islandFrame(1000, 600), 90, 89.875, 820, 420.25, "1000 x 600: the width fraction limits");
    // Height is capped at 0.94 of the area, and the width follows from the aspect. With 20 + 20
    // cells the aspect is 80 / 41, so 300 high gives 282 and a width of about 550.24, below the
    // 820 that the width fraction asks for.
    double limited = 300 * 0.94 * 80.0 / 41;
    expectFrame(standard.islandFrame(1000, 300), 500 - limited / 2, 9, limited, 282, "1000 x 300: the height limits");
    EXPECT_NEAR(limited, 550.2439, 1e-4);
    EXPECT_NEAR(500 - limited / 2, 224.878, 1e-3);
    // An area without a usable size yields the empty rectangle, not a frame with negative or NaN
    // sides.
    for (auto [w, h] : std::vector<std::pair<double, double>>{{0, 600}, {1000, 0}, {-5, 600}, {notANumber, 600}})
        EXPECT_EQ(standard.islandFrame(w, h), CanvasRect{}) << w << " x " << h;
}

TEST(WallpaperCanvasLayout, IslandFrameStaysInsideTheArea) {
    // Here the island is 900 wide, so a centre at 0.98 would span 530 to 1430 unless the frame
    // were shifted back. The corners push it past different pairs of edges.
    for (auto [cx, cy] : std::vector<std::pair<double, double>>{{0, 0}, {1, 1}, {0, 1}, {0.98, 0.02}}) {
        WallpaperCanvasLayout layout{cx, cy, 0.9, 30, 12};
        auto frame = layout.islandFrame(1000, 600);
        EXPECT_GE(frame.x, -1e-9) << cx << " " << cy;
        EXPECT_GE(frame.y, -1e-9) << cx << " " << cy;
        EXPECT_LE(frame.x + frame.width, 1000 + 1e-9) << cx << " " << cy;
        EXPECT_LE(frame.y + frame.height, 600 + 1e-9) << cx << " " << cy;
        // Aspect 2n / (n + 1) with n = 42.
        EXPECT_NEAR(frame.width / frame.height, 84.0 / 43, 1e-12);
    }
    // Grid counts below 1 count as 1: n = 2, aspect 4 / 3.
    auto frame = WallpaperCanvasLayout{0.5, 0.5, 0.5, 0, -7}.islandFrame(1000, 600);
    // At 500 wide this aspect gives a height of 375, under the cap of 564, so the width fraction
    // still decides the size.
    EXPECT_NEAR(frame.width / frame.height, 4.0 / 3, 1e-12);
    EXPECT_NEAR(frame.width, 500, 1e-9);
}

TEST(WallpaperCanvasLayout, NormalisationSnapsToStandardCells) {
    // Tolerance is set per case because 0.5502 is a rounded expectation, while the cases without a
    // usable size only clamp and must match exactly.
    struct Case {
        const char* name;
        WallpaperCanvasLayout in;
        double width, height;
        WallpaperCanvasLayout out;
        double widthTolerance;
    };
    // Cell size comes from the standard island in the same area: 820 / 40 = 20.5 in 1000 x 600. A
    // width of 500 holds 24 whole cells, hence 12 + 12 and 24 * 20.5 / 1000 = 0.492; 960 holds 46,
    // hence 23 + 23 and 0.943. Clamping keeps the width fraction in 0.2 to 0.96 and the counts in
    // 12 to 40, and NaN lands on the lower bound.
    const std::vector<Case> cases{
        {"standard in 1000 x 600 is kept", WallpaperCanvasLayout::standard(), 1000, 600,
         WallpaperCanvasLayout::standard(), 1e-12},
        {"standard in 1000 x 300 narrows", WallpaperCanvasLayout::standard(), 1000, 300, {0.5, 0.5, 0.5502, 20, 20}, 1e-4},
        {"small island gets fewer cells, centre kept", {0.3, 0.7, 0.5, 30, 14}, 1000, 600, {0.3, 0.7, 0.492, 12, 12}, 1e-12},
        {"wide island gets more cells", {0.5, 0.5, 0.96, 40, 40}, 1000, 600, {0.5, 0.5, 0.943, 23, 23}, 1e-12},
        {"centre clamped, then never moved", {-1, 2, 0.82, 20, 20}, 1000, 600, {0, 1, 0.82, 20, 20}, 1e-12},
        {"no size: only clamps", {notANumber, 1.5, notANumber, 8, 60}, 0, 600, {0, 1, 0.2, 12, 40}, 0},
        {"negative size: grid keeps both counts", {0.4, 0.6, 0.99, 13, 39}, -1, -1, {0.4, 0.6, 0.96, 13, 39}, 0},
    };
    for (const auto& c : cases) {
        auto n = c.in.normalized(c.width, c.height);
        // Centres are compared exactly because they are either kept or set to a bound, not
        // recomputed.
        EXPECT_EQ(n.centerX, c.out.centerX) << c.name;
        EXPECT_EQ(n.centerY, c.out.centerY) << c.name;
        EXPECT_NEAR(n.widthFraction, c.out.widthFraction, c.widthTolerance) << c.name;
        EXPECT_EQ(n.gridColumns, c.out.gridColumns) << c.name;
        EXPECT_EQ(n.gridRows, c.out.gridRows) << c.name;
    }
    // The frame of a normalised layout at the area's edge still lies inside it.
    auto frame = WallpaperCanvasLayout{-1, 2, 0.82, 20, 20}.normalized(1000, 600).islandFrame(1000, 600);
    // Normalising leaves the centre on the corner, so it is the frame calculation that moves the
    // island inside: x goes from -410 to 0 and y from 389.875 to 179.75.
    EXPECT_NEAR(frame.x, 0, 1e-9);
    EXPECT_NEAR(frame.y + frame.height, 600, 1e-9);
}

TEST(WallpaperCanvasLayout, JSONNeedsAllFiveKeysAndKeepsValuesAsRead) {
    // Several values lie outside the ranges normalising enforces; decoding must not clamp them, so
    // callers needing valid values have to normalise afterwards.
    auto json = platform::json::parse(R"({"centerX":-0.5,"centerY":0.25,"widthFraction":3,"gridColumns":50,"gridRows":8})");
    auto layout = WallpaperCanvasLayout::fromJSON(json);
    EXPECT_EQ(layout, (WallpaperCanvasLayout{-0.5, 0.25, 3, 50, 8}));
    // Key order and number form are part of the expectation: the fraction read as 3 is written as
    // 3.0, while counts stay integers.
    EXPECT_EQ(platform::json::dump(layout.toJSON()), R"({"centerX":-0.5,"centerY":0.25,"widthFraction":3.0,"gridColumns":50,"gridRows":8})");
    for (const char* text : {R"({"centerX":0.5,"centerY":0.5,"widthFraction":0.8,"gridColumns":20})",
                             R"({"centerX":0.5,"centerY":0.5,"widthFraction":0.8,"gridColumns":20,"gridRows":null})",
                             R"({"centerX":"0.5","centerY":0.5,"widthFraction":0.8,"gridColumns":20,"gridRows":20})",
                             R"({"centerX":0.5,"centerY":0.5,"widthFraction":0.8,"gridColumns":20.5,"gridRows":20})"})
        EXPECT_THROW(WallpaperCanvasLayout::fromJSON(platform::json::parse(text)), platform::json::DecodingError) << text;
}

TEST(IsometricTerrainGridGeometry, DiamondPoints) {
    IsometricTerrainGridGeometry grid{20, 20};
    struct Case {
        double gx, gy, x, y;
    };
    // With 20 cells a side, 0.025 is the middle of the first cell and 0.975 that of the last.
    // Going from first to last along one axis is 19 steps, which moves x by 19 / 40 and y by 19 /
    // 41.
    for (const auto& c : std::vector<Case>{{0.025, 0.025, 0.5, 0.0125},
                                           {0.975, 0.975, 0.5, 38.0 / 41 + 0.0125},
                                           {0.975, 0.025, 0.975, 19.0 / 41 + 0.0125},
                                           {0.025, 0.975, 0.025, 19.0 / 41 + 0.0125}}) {
        auto p = grid.diamondPoint(c.gx, c.gy);
        EXPECT_NEAR(p.x, c.x, 1e-12) << c.gx << " " << c.gy;
        EXPECT_NEAR(p.y, c.y, 1e-12) << c.gx << " " << c.gy;
    }
    EXPECT_NEAR(grid.diamondPoint(0.975, 0.975).y, 0.9393, 1e-4);
    EXPECT_NEAR(grid.diamondPoint(0.975, 0.025).y, 0.4759, 1e-4);
    // A step along a column or a row moves twice as far across as down in a frame of aspect 2n/(n+1).
    IsometricTerrainGridGeometry uneven{30, 14};
    // In real units a step is W / n across and H / (n + 1) down; with W / H = 2n / (n + 1) the
    // second equals W / (2n), which gives the 2:1 diamond. Unequal counts show that n is the sum,
    // not twice one side.
    double n = 44;
    auto a = uneven.diamondPoint(3.5 / 30, 5.5 / 14), b = uneven.diamondPoint(4.5 / 30, 5.5 / 14),
         c = uneven.diamondPoint(3.5 / 30, 6.5 / 14);
    EXPECT_NEAR(b.x - a.x, 1 / n, 1e-12);
    EXPECT_NEAR(b.y - a.y, 1 / (n + 1), 1e-12);
    EXPECT_NEAR(c.x - a.x, -1 / n, 1e-12);
    EXPECT_NEAR(c.y - a.y, 1 / (n + 1), 1e-12);
    // Counts below 1 count as 1 rather than dividing by zero.
    auto p = IsometricTerrainGridGeometry{0, 0}.diamondPoint(0.5, 0.5);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(RGBComponents, ReadsHexText) {
    const RGBComponents amber{216.0 / 255, 169.0 / 255, 71.0 / 255};
    const RGBComponents black{};
    struct Case {
        std::string text;
        RGBComponents expected;
    };
    // Digits are read as one number whose low 24 bits are the colour. So "#FFF" is 0x000FFF rather
    // than shorthand for white, and "#80FF0000" loses its top byte. Trimming touches only the
    // ends, so an inner space or an "x" makes the text invalid, and invalid text gives black
    // instead of an error.
    for (const auto& c : std::vector<Case>{
             {"#D8A947", amber},
             {"D8A947", amber},
             {"  #d8a947 \n", amber},
             {"\u00A0#D8A947!", amber}, // any non-alphanumeric at the ends goes
             {"#FFF", {0, 15.0 / 255, 1}},
             {"#80FF0000", {1, 0, 0}},
             {"#00000000000000000000FF", {0, 0, 1}}, // leading zeros are not significant
             {"FFFFFFFFFFFFFFFF", {1, 1, 1}},
             {"1FFFFFFFFFFFFFFFF", black}, // 17 significant digits overflow
             {"", black},
             {"#", black},
             {"#FFG", black},
             {"0x00FF00", black},
             {"#FF 00", black},
             {"#D8A947\u00E9", black}, // a letter at the end stays and is no hex digit
             {"\xFF\xFE", black},
         })
        EXPECT_EQ(rgbComponents(c.text), c.expected) << c.text;
}

TEST(WallpaperBackgroundPalette, FollowsThemeFocusAndHalloween) {
    const auto& builtIn = ForestTheme::builtIn();
    auto rgb = [](const char* hex) { return rgbComponents(hex); };

    auto palette = backgroundPalette(builtIn, false, false);
    EXPECT_EQ(palette.topRed, rgb(builtIn.background.topColorHex.c_str()).red);
    EXPECT_EQ(palette.bottomBlue, rgb(builtIn.background.bottomColorHex.c_str()).blue);
    const auto& backdrop = *ForestThemeEnvironment::defaultEnvironment().backdropStyle;
    EXPECT_EQ(palette.tintGreen, rgb(backdrop.ambientTintColorHex.c_str()).green);
    EXPECT_EQ(palette.tintOpacity, backdrop.ambientTintOpacity);
    EXPECT_EQ(palette.focusTint, 0);
    EXPECT_EQ(backgroundPalette(builtIn, true, false).focusTint, 0.18);

    // A theme's own backdrop tints; an environment without a backdrop gets the warm default tint.
    ForestTheme theme = builtIn;
    // Distinct numbers for the nine colour components make a swapped channel or a top/bottom
    // mix-up visible.
    theme.background = {"#010203", "#040506"};
    theme.environment->backdropStyle->ambientTintColorHex = "#102030";
    theme.environment->backdropStyle->ambientTintOpacity = 0.5;
    palette = backgroundPalette(theme, false, false);
    EXPECT_EQ(palette, (WallpaperBackgroundPalette{1.0 / 255, 2.0 / 255, 3.0 / 255, 4.0 / 255, 5.0 / 255, 6.0 / 255,
                                                   16.0 / 255, 32.0 / 255, 48.0 / 255, 0.5, 0}));
    // Two fallbacks differ here: an environment lacking a backdrop gets a fixed tint at 0.14,
    // whereas a theme lacking the whole environment takes the default environment's backdrop.
    theme.environment->backdropStyle.reset();
    palette = backgroundPalette(theme, false, false);
    EXPECT_EQ(palette.tintRed, 216.0 / 255);
    EXPECT_EQ(palette.tintOpacity, 0.14);
    theme.environment.reset();
    EXPECT_EQ(backgroundPalette(theme, true, false).tintOpacity, backdrop.ambientTintOpacity);

    // Halloween ignores the theme; the focus tint still follows the focus flag.
    auto twilight = backgroundPalette(theme, true, true);
    // By now the theme has custom colours and no environment, so equality with the built-in result
    // shows that neither reaches the Halloween palette.
    EXPECT_EQ(twilight, backgroundPalette(builtIn, true, true));
    EXPECT_EQ(twilight, (WallpaperBackgroundPalette{29.0 / 255, 33.0 / 255, 50.0 / 255, 53.0 / 255, 52.0 / 255,
                                                    71.0 / 255, 33.0 / 255, 29.0 / 255, 58.0 / 255, 0.3, 0.18}));
    EXPECT_EQ(backgroundPalette(theme, false, true).focusTint, 0);
}

} // namespace canvas_layout_test
