/*
 * Checks how the pet's sprite picks a cell from a sheet of 11 rows and 8 columns, steps through
 * frames on run loop timers and draws the cell with cairo. The SpriteLayerTest cases drive a layer
 * directly on a loop moved by hand. The drawing tests then compare partial redraws and reused
 * filtered cells with a full drawing made afresh, byte by byte. The last group puts the sprite in
 * a view tree, where the sheet comes from an atlas cache whose loader can be made to fail.
 */
#include "companion/FennoluxPetAtlasCache.h"
#include "companion/PetSpriteAtlasError.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/ViewGraph.h"
#include "ui/companion/FennoluxPetSpriteLayerView.h"
#include "ui/companion/FennoluxPetSpriteView.h"
#include "wallpaper/HalloweenArt.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace orvane::testing {
namespace {

using platform::ui::Size;
using Layer = FennoluxPetSpriteLayerView;
using Config = Layer::Configuration;
using Anim = FennoluxPetAnimation;

// A sheet of the real geometry whose every cell is one flat colour: red = column, green = row.
platform::scene::TexturePtr colouredSheet() {
    return platform::scene::Texture::fromDrawing(PetSpriteAtlas::sheetWidth, PetSpriteAtlas::sheetHeight, [](cairo_t* cr) {
        for (int row = 0; row < PetSpriteAtlas::rows; ++row)
            for (int column = 0; column < PetSpriteAtlas::columns; ++column) {
                // The steps stay within a byte: column 7 gives red 210 and row 10 gives green 200.
                // Blue is 0.5 everywhere, so even cell (0, 0), with no red or green, can be told
                // from an empty pixel.
                cairo_set_source_rgb(cr, column * 30 / 255.0, row * 20 / 255.0, 0.5);
                cairo_rectangle(cr, column * PetSpriteAtlas::cellWidth, row * PetSpriteAtlas::cellHeight, PetSpriteAtlas::cellWidth,
                                PetSpriteAtlas::cellHeight);
                cairo_fill(cr);
            }
    });
}

// A sheet whose cells are clear but for a small square placed by row and column; cell (4, 5) also
// has a line along its right edge, where the filter reaches in from its neighbour (4, 6).
platform::scene::TexturePtr sparseSheet() {
    return platform::scene::Texture::fromDrawing(PetSpriteAtlas::sheetWidth, PetSpriteAtlas::sheetHeight, [](cairo_t* cr) {
        for (int row = 0; row < PetSpriteAtlas::rows; ++row)
            for (int column = 0; column < PetSpriteAtlas::columns; ++column) {
                if (row == 5) continue;   // a clear row
                cairo_set_source_rgba(cr, column / 8.0, row / 11.0, 0.5, 0.9);
                // The place moves with both column and row, from (10, 12) in cell (0, 0) to (150,
                // 162) in cell (10, 7), so a wrong cell shows up as a shifted square. At an alpha
                // of 0.9, drawing twice without clearing would show too.
                cairo_rectangle(cr, column * PetSpriteAtlas::cellWidth + 10 + column * 20, row * PetSpriteAtlas::cellHeight + 12 + row * 15, 21, 17);
                cairo_fill(cr);
            }
        cairo_set_source_rgb(cr, 1, 1, 0);
        // This is the last pixel column of column 5, where bilinear filtering at the left edge of
        // cell (4, 6) can blend it in.
        cairo_rectangle(cr, 6 * PetSpriteAtlas::cellWidth - 1, 4 * PetSpriteAtlas::cellHeight, 1, PetSpriteAtlas::cellHeight);
        cairo_fill(cr);
    });
}

// The largest difference of one channel between two images of one size.
int worstDifference(cairo_surface_t* a, cairo_surface_t* b) {
    int worst = 0;
    const unsigned char* x = cairo_image_surface_get_data(a);
    const unsigned char* y = cairo_image_surface_get_data(b);
    // The byte count comes from the first image alone, so the second must have the same size and
    // format. Both must be flushed before their data is read.
    std::size_t bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(a)) * cairo_image_surface_get_height(a);
    for (std::size_t k = 0; k < bytes; ++k) worst = std::max(worst, std::abs(x[k] - y[k]));
    return worst;
}

PetSpriteAtlas atlasWith(platform::scene::TexturePtr sheet) { return PetSpriteAtlas{PetSpriteManifest{}, std::move(sheet)}; }

// Base for the tests that use a layer without a view. The loop is declared before the layer
// because the layer is constructed from it and members are built in that order.
struct SpriteLayerTest : ::testing::Test {
    platform::ManualRunLoop loop;
    Layer layer{loop};
    int redraws = 0;

    // The three flags, as the tests below show them: the first holds the first frame, the second
    // halves the frame rate, and the last must be true for frames to run.
    Config active(Anim animation) { return Config{animation, false, false, true}; }
    // The cell shown now, as (row, column).
    std::pair<int, int> cell() const {
        // Undoes cellRect, whose y counts from the bottom. For row 9 and column 3, y is 1/11 and x
        // is 3/8, so (1 - 1/11) * 11 - 1 = 9 and 3/8 * 8 = 3. Rounding absorbs the error of the
        // fractions.
        auto r = *layer.contentsRect();
        return {static_cast<int>(std::lround((1 - r.y) * 11)) - 1, static_cast<int>(std::lround(r.x * 8))};
    }
};

TEST_F(SpriteLayerTest, CellRectanglesCountRowsFromTheTop) {
    // The top row starts at 10/11 and the bottom row at 0, because the unit rectangle's origin is
    // at the bottom left.
    EXPECT_EQ(Layer::cellRect(0, 0), (Layer::UnitRect{0, 10.0 / 11, 1.0 / 8, 1.0 / 11}));
    EXPECT_EQ(Layer::cellRect(10, 7), (Layer::UnitRect{7.0 / 8, 0, 1.0 / 8, 1.0 / 11}));
}

TEST_F(SpriteLayerTest, FramesStepWithTheirDurationsAndLoop) {
    layer.apply(active(Anim::idle()));
    EXPECT_EQ(cell(), std::make_pair(0, 0));
    EXPECT_TRUE(layer.hasPendingFrame());
    // The first idle frame lasts 1.68 s, so 1.67 s is just short of the step and 1.69 s just past
    // it.
    loop.advance(1.67);
    EXPECT_EQ(layer.frameIndex(), 0);
    loop.advance(0.02);
    EXPECT_EQ(layer.frameIndex(), 1);
    EXPECT_EQ(cell(), std::make_pair(0, 1));
    // These five durations add 4.92 s, which brings the loop to 6.61 s, just past the whole cycle
    // of 6.60 s.
    loop.advance(0.66 + 0.66 + 0.84 + 0.84 + 1.92);   // the rest of the cycle: back to the first frame
    EXPECT_EQ(layer.frameIndex(), 0);
    EXPECT_TRUE(layer.hasPendingFrame());
}

TEST_F(SpriteLayerTest, TheSameConfigurationKeepsTheFrameAndTheTimer) {
    layer.apply(active(Anim::idle()));
    loop.advance(1.7);
    ASSERT_EQ(layer.frameIndex(), 1);
    layer.apply(active(Anim::idle()));
    EXPECT_EQ(layer.frameIndex(), 1);
    EXPECT_TRUE(layer.hasPendingFrame());
    // Frame 2 is due at 1.68 + 0.66 = 2.34 s, and the loop now stands at 2.37 s.
    loop.advance(0.67);   // the pending timer still runs on its own schedule
    EXPECT_EQ(layer.frameIndex(), 2);
}

TEST_F(SpriteLayerTest, EveryChangeStartsAgainAtTheFirstFrame) {
    layer.apply(active(Anim::idle()));
    loop.advance(1.7);
    // Only the last flag differs, yet that is enough to go back to frame 0 and drop the timer. The
    // ten seconds that follow show that no old timer still fires.
    layer.apply(Config{Anim::idle(), false, false, false});
    EXPECT_EQ(layer.frameIndex(), 0);
    EXPECT_FALSE(layer.hasPendingFrame());
    loop.advance(10);
    EXPECT_EQ(layer.frameIndex(), 0);
    layer.apply(active(Anim::idle()));
    EXPECT_TRUE(layer.hasPendingFrame());
    EXPECT_EQ(cell(), std::make_pair(0, 0));

    // The sixteen looks fill two rows of eight: 3 is row 9, column 3, and 12 is row 10, column 12
    // - 8 = 4.
    layer.apply(active(Anim::look(3)));
    EXPECT_EQ(cell(), std::make_pair(9, 3));
    layer.apply(active(Anim::look(12)));
    EXPECT_EQ(cell(), std::make_pair(10, 4));
}

TEST_F(SpriteLayerTest, StillPosesCostNoTimer) {
    // A look is still by itself, while running and idle are held here by the first flag, with or
    // without the reduced frame rate.
    for (Config config : {active(Anim::look(5)), Config{Anim::running(), true, false, true}, Config{Anim::idle(), true, true, true}}) {
        Layer still(loop);
        still.apply(config);
        EXPECT_FALSE(still.hasPendingFrame());
        EXPECT_EQ(still.frameIndex(), 0);
    }
}

TEST_F(SpriteLayerTest, LoopStartDecidesBetweenHoldingAndCycling) {
    // Each frame is row, column and seconds.
    std::vector<FennoluxPetAnimationFrame> frames{{3, 0, 0.1}, {3, 1, 0.1}, {3, 2, 0.1}};
    struct Case {
        std::optional<int> loopStart;
        int afterTenSteps;
        bool pending;
    };
    // A loop start that is absent, past the end (3) or negative (-1) holds the last frame and
    // leaves no timer pending. With 0 the ten steps wrap round three frames, and 10 mod 3 is frame
    // 1.
    for (Case c : {Case{std::nullopt, 2, false}, Case{3, 2, false}, Case{-1, 2, false}, Case{0, 1, true}}) {
        Layer l(loop);
        l.apply(active(Anim::waving()), FennoluxPetAnimationPlayback{frames, c.loopStart});
        loop.advance(0.35);   // three steps: 1, 2, then past the end
        loop.advance(0.35);   // looping goes on: 10 steps in 1.05 s end on frame 1
        loop.advance(0.35);
        // In a failure message 99 marks the case without a loop start.
        EXPECT_EQ(l.frameIndex(), c.afterTenSteps) << (c.loopStart ? *c.loopStart : 99);
        EXPECT_EQ(l.hasPendingFrame(), c.pending);
    }
}

TEST_F(SpriteLayerTest, ReducedPerformanceHalvesTheFrameRate) {
    // The doubled frame ends between 0.20 and 0.25 s, so at the full rate it would last between
    // 0.10 and 0.125 s and the first check would already see a step.
    layer.apply(Config{Anim::runningRight(), false, true, true});
    loop.advance(0.2);
    EXPECT_EQ(layer.frameIndex(), 0);
    loop.advance(0.05);
    EXPECT_EQ(layer.frameIndex(), 1);
}

TEST_F(SpriteLayerTest, TimerToleranceFollowsTheFrameLength) {
    struct Case {
        double duration, tolerance;
    };
    // Short frames allow 15% of their length (0.49 s gives 0.0735), while 0.6 s already allows
    // 25%, or 0.15. The longest is capped: 25% of 1.68 s would be 0.42, but 0.3 is expected.
    for (Case c : {Case{0.12, 0.018}, Case{0.4, 0.06}, Case{0.6, 0.15}, Case{1.68, 0.3}, Case{0.49, 0.0735}})
        EXPECT_NEAR(Layer::frameTolerance(c.duration), c.tolerance, 1e-12) << c.duration;
    layer.apply(active(Anim::running()));
    EXPECT_NEAR(layer.pendingFrameTolerance(), 0.018, 1e-12);
}

TEST_F(SpriteLayerTest, SheetsAreComparedByIdentityAndNeverRestartTheAnimation) {
    // The two sheets look alike but are separate textures, so only a comparison by pointer tells
    // them apart.
    auto first = colouredSheet(), second = colouredSheet();
    layer.setSpritesheet(first);
    layer.apply(active(Anim::idle()));
    loop.advance(1.7);
    layer.setSpritesheet(first);
    layer.setSpritesheet(second);
    EXPECT_EQ(layer.spritesheet(), second);
    // A change of sheet keeps the frame reached at 1.7 s and its pending timer, unlike a change of
    // configuration, which starts over.
    EXPECT_EQ(layer.frameIndex(), 1);
    EXPECT_TRUE(layer.hasPendingFrame());
    layer.setSpritesheet(nullptr);
    EXPECT_EQ(layer.spritesheet(), nullptr);
}

TEST_F(SpriteLayerTest, ContentsScaleFallsBackToTheMainScreenThenTwo) {
    // The first scale is the view's own and wins when present; the second is the main screen's.
    // With neither, the layer uses 2.
    layer.updateContentsScale(1.5, 3);
    EXPECT_EQ(layer.contentsScale(), 1.5);
    layer.updateContentsScale(std::nullopt, 3);
    EXPECT_EQ(layer.contentsScale(), 3);
    layer.updateContentsScale(std::nullopt);
    EXPECT_EQ(layer.contentsScale(), 2);
}

TEST_F(SpriteLayerTest, TheCellIsFittedCentredWithItsAspect) {
    auto r = Layer::fittedCellRect({144, 156});
    EXPECT_NEAR(r.width, 144, 1e-9);
    EXPECT_NEAR(r.height, 156, 1e-9);
    // The height is the limit here, so the cell stays 144 wide and the spare 56 is split into 28
    // on each side.
    r = Layer::fittedCellRect({200, 156});
    EXPECT_NEAR(r.width, 144, 1e-9);
    EXPECT_NEAR(r.x, 28, 1e-9);
}

TEST_F(SpriteLayerTest, AFrameChangeRedrawsOnlyWhereEitherCellHasPixelsAndLooksLikeAWholeDrawing) {
    layer.setSpritesheet(sparseSheet());
    // Neighbours, a clear cell on either side of a change, a far jump, and back.
    FennoluxPetAnimationPlayback playback{{{0, 1, 1}, {0, 0, 1}, {0, 1, 1}, {5, 3, 1}, {4, 6, 1}, {10, 7, 1}, {5, 2, 1}, {5, 4, 1}, {0, 1, 1}}, std::nullopt};
    for (double scale : {1.0, 2.0}) {
        // The second size fits the cell to about 138.5 by 150, centred, so its sides fall between
        // pixels and the rounding of the redrawn area is put to the test.
        for (Size size : {Size{144, 156}, Size{200, 150}}) {
            layer.apply(active(Anim::idle()), playback);
            int width = static_cast<int>(size.width * scale), height = static_cast<int>(size.height * scale);
            auto surface = [&] { return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height); };
            cairo_surface_t* kept = surface();
            cairo_t* cr = cairo_create(kept);
            cairo_scale(cr, scale, scale);
            layer.draw(cr, size);
            for (std::size_t i = 1; i < playback.frames.size(); ++i) {
                auto before = *layer.contentsRect();
                layer.advanceFrame();
                auto now = *layer.contentsRect();
                // The area has to cover both cells: the old one so that its pixels are erased, the
                // new one so that its pixels are drawn.
                platform::ui::Rect area = layer.drawnArea(before, size).united(layer.drawnArea(now, size));
                // This holds for change 7 alone, from (5, 2) to (5, 4). A step from or to one
                // clear cell still has the other cell's square to redraw.
                bool clearToClear = playback.frames[i - 1].row == 5 && playback.frames[i].row == 5;
                EXPECT_EQ(area.isEmpty(), clearToClear) << i;
                // Cell (4, 6) is left out because its area spans both its square and the strip
                // along its left edge over the full height, which is far more than a quarter.
                if (playback.frames[i - 1].row != 4 && playback.frames[i].row != 4) {
                    EXPECT_LT(area.area(), size.width * size.height / 4) << i;
                }
                // Only the area is drawn again (on whole device pixels, as windows do), over the
                // drawing of the cell before.
                cairo_save(cr);
                // Rounds outwards to device pixels: at scale 2 an edge at 10.3 becomes floor(20.6)
                // / 2 = 10. A clip edge inside a pixel would clear and draw that pixel only in
                // part.
                double x0 = std::floor(area.x * scale) / scale, y0 = std::floor(area.y * scale) / scale;
                cairo_rectangle(cr, x0, y0, std::ceil(area.maxX() * scale) / scale - x0, std::ceil(area.maxY() * scale) / scale - y0);
                cairo_clip(cr);
                // Clearing comes first because the squares are translucent; drawn over the old
                // cell, they would mix with it.
                cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                cairo_paint(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                layer.draw(cr, size);
                cairo_restore(cr);
                cairo_surface_flush(kept);

                cairo_surface_t* whole = surface();
                cairo_t* fresh = cairo_create(whole);
                cairo_scale(fresh, scale, scale);
                // The same frame on an empty surface, with no clip, is the reference for the image
                // that was patched step by step.
                layer.draw(fresh, size);
                cairo_destroy(fresh);
                cairo_surface_flush(whole);
                // Clipped drawing may round a channel differently by a unit or two; a part left out is
                // off by far more.
                EXPECT_LE(worstDifference(kept, whole), 3) << "scale " << scale << ", size " << size.width << "×" << size.height << ", change " << i;
                cairo_surface_destroy(whole);
            }
            cairo_destroy(cr);
            cairo_surface_destroy(kept);
        }
    }
}

TEST_F(SpriteLayerTest, ACellDrawnAgainLooksAsFilteredStraightFromTheSheet) {
    // Cells A, B, A again (drawn from what was kept) and, on a new sheet, A once more.
    FennoluxPetAnimationPlayback playback{{{0, 1, 1}, {4, 5, 1}, {0, 1, 1}}, std::nullopt};
    struct Placement {
        double scale, x, y;
    };
    Size size{144, 156};
    // A plain placement, a scaled one on whole pixels, and one at scale 1.5 whose offset is 0.45
    // by 1.05 device pixels, so that a kept copy must also be right between pixels.
    for (auto place : {Placement{1, 0, 0}, Placement{2, 3, 5}, Placement{1.5, 0.3, 0.7}}) {
        auto sheet = sparseSheet();
        layer.setSpritesheet(sheet);
        layer.apply(active(Anim::idle()), playback);
        // Offset and scale are counted in and two spare pixels added, so nothing is cut at the far
        // edges: (144 + 0.3) * 1.5 rounds up to 217, giving 219.
        int width = static_cast<int>(std::ceil((size.width + place.x) * place.scale)) + 2;
        int height = static_cast<int>(std::ceil((size.height + place.y) * place.scale)) + 2;
        auto drawn = [&](const std::function<void(cairo_t*)>& paint) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
            cairo_t* cr = cairo_create(surface);
            cairo_scale(cr, place.scale, place.scale);
            cairo_translate(cr, place.x, place.y);
            paint(cr);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            return surface;
        };
        // Runs one turn more than there are frames. The extra turn changes the sheet instead of
        // the frame, so a copy kept from the old sheet would show at once.
        for (std::size_t i = 0; i <= playback.frames.size(); ++i) {
            if (i == playback.frames.size()) {
                sheet = colouredSheet();
                layer.setSpritesheet(sheet);
            } else if (i > 0) {
                layer.advanceFrame();
            }
            // On the extra turn 3 % 3 picks frame 0. Its cell, (0, 1), is also that of frame 2,
            // where the layer still stands.
            const auto& frame = playback.frames[i % playback.frames.size()];
            cairo_surface_t* shown = drawn([&](cairo_t* cr) { layer.draw(cr, size); });
            cairo_surface_t* expected = drawn([&](cairo_t* cr) {
                auto target = Layer::fittedCellRect(size);
                cairo_rectangle(cr, target.x, target.y, target.width, target.height);
                // Painting lays down the whole sheet, so the clip is what keeps the neighbouring
                // cells out.
                cairo_clip(cr);
                cairo_translate(cr, target.x, target.y);
                cairo_scale(cr, target.width / PetSpriteAtlas::cellWidth, target.height / PetSpriteAtlas::cellHeight);
                // The negative offset brings the wanted cell to the origin, in sheet pixels, since
                // the scale before it already maps one cell to the target.
                cairo_set_source_surface(cr, sheet->cairoSurface(), -frame.column * PetSpriteAtlas::cellWidth,
                                         -frame.row * PetSpriteAtlas::cellHeight);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
                cairo_paint(cr);
            });
            // Filtered from its own copy of the cell, where a sheet's large offsets round a unit
            // or two otherwise.
            EXPECT_LE(worstDifference(shown, expected), 2) << "scale " << place.scale << " at " << place.x << ", " << place.y << ", drawing " << i;
            cairo_surface_destroy(shown);
            cairo_surface_destroy(expected);
        }
    }
}

// The pet as it ships turns its eyes through every direction, and back to rest, over a backdrop
// it lets show through, in a window that draws again only what the sprite asks for (cleared, on
// whole device pixels, over the image it keeps): the image comes out pixel for pixel as a drawing
// of the whole window, and a turn to the next direction asks for a small part of the sprite.
TEST(SpriteLayerEyes, ATurnOfTheEyesRedrawsOnlyWhatChangesAndLooksAsAWholeDrawing) {
    using namespace platform::ui;
    platform::ManualRunLoop loop;
    auto layer = std::make_shared<Layer>(loop);
    layer->setSpritesheet(FennoluxPetAtlasCache::loadAtlas(false).cgImage);
    // The last flag is off so that no timer changes the frame; the loop below picks each look
    // itself.
    layer->apply(Config{Anim::idle(), false, false, false});
    // The canvas closure holds the layer weakly, so it does not keep the layer alive and draws
    // nothing once it is gone.
    std::weak_ptr<Layer> weak = layer;
    View sprite = Canvas(
        [weak](DrawContext& draw, Size size) {
            if (auto shown = weak.lock()) shown->draw(draw.cairo(), size);
        },
        layer->redrawRequest());
    View window = ZStack({Rectangle().fill(Color::rgb(0.3, 0.5, 0.7, 0.6)).frame(120, 90), sprite.frame(144, 156)}).padding(EdgeInsets{7, 10, 13, 10});
    // The sprite plus its padding: 144 + 10 + 10 by 156 + 7 + 13. Because the sprite is not at the
    // window's origin, the areas asked for must be moved into window coordinates to pass.
    const Size size{164, 176};
    const double spriteArea = 144 * 156;
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        ViewGraph graph(window, Environment{}.withRunLoop(loop));
        graph.setSize(size);
        graph.update();
        const int width = static_cast<int>(size.width * scale), height = static_cast<int>(size.height * scale);
        auto whole = [&] {
            cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
            cairo_t* cr = cairo_create(image);
            cairo_scale(cr, scale, scale);
            graph.render(cr, scale);
            cairo_destroy(cr);
            cairo_surface_flush(image);
            return image;
        };
        // The kept image starts as a full drawing at rest and is from here on only patched, so an
        // area missed in one step would still be wrong in later ones.
        cairo_surface_t* kept = whole();
        std::vector<Rect> asked;
        graph.onNeedsDisplay = [&](const Rect& area) { asked.push_back(area); };
        // Every direction in turn, a jump across, and rest.
        std::vector<std::optional<int>> looks;
        for (int i = 0; i < 16; ++i) looks.push_back(i);
        // After directions 0 to 15 come 0, 8 and 3, and an empty value that stands for rest,
        // twenty steps in all.
        for (std::optional<int> look : {std::optional<int>(0), std::optional<int>(8), std::optional<int>(3), std::optional<int>()}) looks.push_back(look);
        for (std::size_t step = 0; step < looks.size(); ++step) {
            SCOPED_TRACE(step);
            asked.clear();
            // Must be read before apply replaces the cell, because redrawChangedCell needs the old
            // one to know what to ask for.
            auto before = layer->contentsRect();
            layer->apply(Config{looks[step] ? Anim::look(*looks[step]) : Anim::idle(), false, false, false});
            layer->redrawChangedCell(before);
            ASSERT_FALSE(asked.empty());
            double redrawn = 0;
            cairo_t* cr = cairo_create(kept);
            cairo_scale(cr, scale, scale);
            for (const Rect& area : asked) {
                double x0 = std::floor(area.x * scale) / scale, y0 = std::floor(area.y * scale) / scale;
                Rect pixels(x0, y0, std::ceil(area.maxX() * scale) / scale - x0, std::ceil(area.maxY() * scale) / scale - y0);
                // Counts the rounded areas, which are the pixels really drawn again; areas that
                // overlap count twice.
                redrawn += pixels.area();
                cairo_save(cr);
                cairo_rectangle(cr, pixels.x, pixels.y, pixels.width, pixels.height);
                cairo_clip(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                cairo_paint(cr);
                cairo_restore(cr);
                // The clip is already restored here, so render itself must stay within the
                // rectangle it is given. Drawing outside it would blend a second time over the
                // translucent backdrop.
                graph.render(cr, scale, pixels);
            }
            cairo_destroy(cr);
            cairo_surface_flush(kept);
            cairo_surface_t* fresh = whole();
            // No difference at all is allowed, unlike in the tests on made-up sheets, which leave
            // room for rounding.
            EXPECT_EQ(worstDifference(kept, fresh), 0);
            cairo_surface_destroy(fresh);
            // Between neighbouring directions the face turns, not the whole pet.
            if (step > 0 && step < 16) {
                // A quarter of the sprite is 5616 square points. Step 0 turns from rest, and from
                // step 16 on the eyes jump, so those steps have no such limit.
                EXPECT_LT(redrawn, spriteArea / 4);
            }
        }
        cairo_surface_destroy(kept);
    }
}

// A look first drawn after another is made from that one's filtered copy, filtered again only
// around the face: at every placement (whole and fractional, scaled) it comes out to the last bit
// as the same look filtered whole by a sprite drawing it first.
TEST(SpriteLayerEyes, ALookMadeFromTheLastOneLooksAsFilteredWhole) {
    platform::ManualRunLoop loop;
    auto sheet = FennoluxPetAtlasCache::loadAtlas(false).cgImage;
    std::vector<std::optional<int>> looks;
    // Mixes neighbouring looks with jumps in both directions and across the two rows of looks,
    // then ends at rest.
    for (int i : {0, 1, 2, 3, 8, 15, 7, 12, 4}) looks.push_back(i);
    looks.push_back(std::nullopt);
    struct Placement {
        double scale, x, y;
    };
    const Size size{144, 156};
    for (auto place : {Placement{1, 0, 0}, Placement{2, 3, 5}, Placement{1.5, 0.3, 0.7}}) {
        SCOPED_TRACE(place.scale);
        const int width = static_cast<int>(std::ceil((size.width + place.x) * place.scale)) + 2;
        const int height = static_cast<int>(std::ceil((size.height + place.y) * place.scale)) + 2;
        auto drawn = [&](const Layer& layer) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
            cairo_t* cr = cairo_create(surface);
            cairo_scale(cr, place.scale, place.scale);
            cairo_translate(cr, place.x, place.y);
            layer.draw(cr, size);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            return surface;
        };
        auto configuration = [](std::optional<int> look) { return Config{look ? Anim::look(*look) : Anim::idle(), false, false, false}; };
        Layer following(loop);
        following.setSpritesheet(sheet);
        following.apply(configuration(std::nullopt));
        // The image is thrown away; the drawing is made so that the layer already holds a filtered
        // cell when the first look comes.
        cairo_surface_destroy(drawn(following));
        for (std::size_t step = 0; step < looks.size(); ++step) {
            SCOPED_TRACE(step);
            following.apply(configuration(looks[step]));
            // A new layer for each look has no earlier copy to start from, so it must filter the
            // whole cell.
            Layer fresh(loop);
            fresh.setSpritesheet(sheet);
            fresh.apply(configuration(looks[step]));
            cairo_surface_t* made = drawn(following);
            cairo_surface_t* whole = drawn(fresh);
            // Even one unit of difference fails, so the part filtered again has to meet the reused
            // part without a seam.
            EXPECT_EQ(worstDifference(made, whole), 0);
            cairo_surface_destroy(made);
            cairo_surface_destroy(whole);
        }
    }
}

// ---- In a view tree

struct SpriteViewTest : ::testing::Test {
    platform::ManualRunLoop loop;
    platform::scene::TexturePtr normal = colouredSheet();
    platform::scene::TexturePtr halloween = colouredSheet();
    bool halloweenFails = false;
    bool normalFails = false;
    // The loader reads the flags and sheets when it runs, not when the cache is built, so a test
    // can change them first, as long as it does so before the sheet is loaded.
    FennoluxPetAtlasCache cache{[this](bool isHalloween) {
        if (isHalloween ? halloweenFails : normalFails) throw PetSpriteAtlasError::missingSpritesheet();
        return atlasWith(isHalloween ? halloween : normal);
    }};

    // The view gets a pointer to the fixture's cache, which therefore has to outlive it, and
    // learns of the Halloween skin through the environment.
    platform::ui::View sprite(Anim animation, bool active = true, bool useHalloween = false) {
        return platform::ui::View(FennoluxPetSpriteView{animation, false, false, active, &cache})
            .environment<HalloweenArtKey>(useHalloween);
    }
    // Puts the view's timers on the manual loop, so frames step only when a test advances it.
    platform::ui::Environment environment() { return platform::ui::Environment{}.withRunLoop(loop); }
};

TEST_F(SpriteViewTest, DrawsTheShownCellFromTheSheetAndStepsOnItsTimer) {
    platform::ui::ViewDriver driver(sprite(Anim::idle()), {96, 104}, environment());
    // This is the centre of the view, inside the flat cell. Blue near 0.5 proves that cell (0, 0)
    // was drawn, since its red is 0 just as in an empty pixel.
    auto colour = driver.pixel({48, 52});
    EXPECT_NEAR(colour.r, 0, 0.02);
    EXPECT_NEAR(colour.b, 0.5, 0.02);
    driver.advance(1.7);
    EXPECT_NEAR(driver.pixel({48, 52}).r, 30 / 255.0, 0.02);   // column 1
    EXPECT_NEAR(driver.pixel({48, 52}).g, 0, 0.02);            // row 0
}

TEST_F(SpriteViewTest, AFailedHalloweenSkinShowsTheNormalSheetAndNoSkinDrawsNothing) {
    halloweenFails = true;
    // The failure of the Halloween sheet is not passed on to the caller; the lookup goes on to the
    // normal sheet.
    EXPECT_EQ(FennoluxPetSpriteView::spritesheet(cache, true), normal);
    EXPECT_EQ(FennoluxPetSpriteView::spritesheet(cache, false), normal);

    FennoluxPetAtlasCache broken{[](bool) -> PetSpriteAtlas { throw PetSpriteAtlasError::missingManifest(); }};
    // With both sheets failing the result is null, and the view built on it below stays fully
    // clear instead of throwing.
    EXPECT_EQ(FennoluxPetSpriteView::spritesheet(broken, true), nullptr);
    platform::ui::ViewDriver driver(platform::ui::View(FennoluxPetSpriteView{Anim::idle(), false, false, true, &broken}), {96, 104},
                                    environment());
    EXPECT_EQ(driver.pixel({48, 52}).a, 0);
}

TEST_F(SpriteViewTest, TheHalloweenFlagPicksTheHalloweenSheet) {
    EXPECT_EQ(FennoluxPetSpriteView::spritesheet(cache, true), halloween);
}

TEST_F(SpriteViewTest, DrawsAtTheBackingScaleOfWhereItIsShown) {
    platform::ui::ViewDriver driver(sprite(Anim::idle()), {96, 104}, environment());
    auto sharp = driver.render(2);
    // At scale 2 the image is 192 by 208 device pixels, so (1, 1) and (190, 206) lie one pixel in
    // from opposite corners.
    EXPECT_EQ(sharp.width, 192);
    // Every device pixel of the fitted cell comes from the sheet: the cell's flat colour.
    EXPECT_NEAR(sharp.at(1, 1).b, 0.5, 0.02);
    EXPECT_NEAR(sharp.at(190, 206).b, 0.5, 0.02);
}

TEST_F(SpriteViewTest, ANewFrameAsksItsWindowOnlyForWhereTheCellsDraw) {
    // Replaced before the view is made, so that the loader hands out this sheet.
    normal = sparseSheet();
    platform::ui::ViewGraph graph(sprite(Anim::idle()).frame(144, 156).padding(10), environment());
    graph.setSize({164, 176});
    graph.update();
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 164, 176);
    cairo_t* cr = cairo_create(image);
    graph.render(cr, 1);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    std::vector<platform::ui::Rect> asked;
    graph.onNeedsDisplay = [&](const platform::ui::Rect& area) { asked.push_back(area); };
    loop.advance(1.7);   // idle: row 0, column 0 to column 1
    // A second layer on the same sheet works out the area from the two cell rectangles alone,
    // without running the animation.
    Layer expected(loop);
    expected.setSpritesheet(normal);
    auto area = expected.drawnArea(Layer::cellRect(0, 0), {144, 156}).united(expected.drawnArea(Layer::cellRect(0, 1), {144, 156}));
    // Where the two cells' drawings differ, in a few small parts of where they draw.
    ASSERT_FALSE(asked.empty());
    // The request may come in up to three parts, which lets the space between separate changes
    // stay untouched.
    EXPECT_LE(asked.size(), 3u);
    double total = 0;
    for (const auto& part : asked) {
        // The padding of 10 moves the layer's own coordinates into those of the window.
        EXPECT_FALSE(part.intersection(platform::ui::Rect{area.x + 10, area.y + 10, area.width, area.height}).isEmpty());
        total += part.area();
    }
    // Together the parts must stay under 5616, a quarter of the sprite, which a request for the
    // whole sprite would exceed.
    EXPECT_LT(total, 144 * 156 / 4);
}

} // namespace
} // namespace orvane::testing
