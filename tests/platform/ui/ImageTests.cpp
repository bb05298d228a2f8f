/*
 * Renders symbols and image files through ViewDriver and judges them by pixels and frames. The
 * symbol tests go through a list of names kept in the source folder and check that glyphs exist,
 * stay in their box, differ from one another and follow the font. The image test writes its own
 * PNG into a temporary folder and points the resource lookup there.
 */
#include "platform/ui/IconPainter.h"
#include "platform/ui/Image.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"
#include "support/TestPaths.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace image_test {

using namespace orvane::platform::ui;

namespace {

// Reads one name per line and skips empty lines. A file that cannot be opened gives an empty list,
// which the count check in the test turns into a failure.
std::vector<std::string> reviewedSymbolNames() {
    std::ifstream in(orvane::test::sourceDirectory() / "symbols.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

// Writes an opaque red picture of w by h pixels, creating the folders above it first. The drawing
// context is finished before the surface is saved.
void writePNG(const std::filesystem::path& path, int w, int h) {
    std::filesystem::create_directories(path.parent_path());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

} // namespace

TEST(Symbols, EveryReviewedNameHasItsOwnCleanGlyph) {
    auto names = reviewedSymbolNames();
    ASSERT_GT(names.size(), 70u);
    // "forward" is "right" in a left-to-right language: the same glyph on purpose.
    const std::set<std::string> aliases = {"arrow.up.right.square"};
    // Holds the full pixel data of each glyph, so two names that draw exactly the same picture
    // collide on insertion.
    std::set<std::vector<std::uint32_t>> seen;
    for (auto& name : names) {
        EXPECT_TRUE(IconPainter::has(name)) << name;
        ViewDriver d(Image::symbol(name).font(Font::system(20)).padding(4), {32, 32});
        Bitmap b = d.render();
        int ink = 0, outside = 0;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                // Any pixel that is not fully clear counts as ink, soft edges included.
                if (b.alphaAt(x, y) == 0) continue;
                ++ink;
                // Leaves a border of 3 pixels on each side of the 32 by 32 picture that must stay
                // empty.
                if (x < 3 || y < 3 || x >= 29 || y >= 29) ++outside;
            }
        EXPECT_GT(ink, 25) << name << " draws almost nothing";
        EXPECT_EQ(outside, 0) << name << " draws outside its box";
        if (!aliases.count(name)) {
            EXPECT_TRUE(seen.insert(b.pixels).second) << name << " looks like another symbol";
        }
    }
}

TEST(Symbols, SizeAndWeightComeFromTheFont) {
    ViewDriver small(Image::symbol("clock").font(Font::system(10)), {100, 100});
    ViewDriver large(Image::symbol("clock").font(Font::system(20)), {100, 100});
    Rect s = small.root().find([](const Node& n) { return n.kind() == NodeKind::symbol; }).frame();
    Rect l = large.root().find([](const Node& n) { return n.kind() == NodeKind::symbol; }).frame();
    EXPECT_DOUBLE_EQ(l.width, 2 * s.width);
    auto inkOf = [](FontWeight w) {
        ViewDriver c(Image::symbol("xmark").font(Font::system(20, w)), {40, 40});
        int ink = 0;
        // Adds up the top byte of each pixel, its alpha, so a half-covered edge counts for less
        // than a full one and a small change of weight still shows.
        for (auto v : c.render().pixels) ink += v >> 24;
        return ink;
    };
    EXPECT_LT(inkOf(FontWeight::light), inkOf(FontWeight::bold));
    EXPECT_FALSE(IconPainter::has("circle.hidden"));
}

TEST(Images, AssetsLoadFromTheResourceFolderAndKeepTheirShape) {
    orvane::testing::TempDirectory folder;
    writePNG(folder / "assets/tree.png", 40, 20);
    // Declared after the temporary folder, so the override ends before the folder is removed.
    orvane::testing::ScopedResourceFolder resources(folder.path());
    {
        // The inner block ends the driver before the resource override goes away.
        ViewDriver d(VStack({
                         Image::asset("assets/tree.png").accessibilityIdentifier("natural"),
                         Image::asset("assets/tree.png").resizable().aspectRatio(std::nullopt, ContentMode::fit).frame({.width = 100}).accessibilityIdentifier("fitted"),
                         Image::asset("assets/missing.png").accessibilityIdentifier("missing"),
                     }),
                     {300, 300});
        EXPECT_EQ(d.identifier("natural").frame().size(), (Size{40, 20}));
        auto fitted = d.identifier("fitted");
        auto image = fitted.find([](const Node& n) { return n.kind() == NodeKind::image; });
        // The file is 40 by 20, twice as wide as high, so a width of 100 gives a height of 50. The
        // image node is looked up inside the framed view to measure the picture and not its frame.
        EXPECT_EQ(image.frame().size(), (Size{100, 50}));
        // A file that does not exist takes no room in the layout and does not stop the build.
        EXPECT_EQ(d.identifier("missing").frame().size(), (Size{0, 0}));
        EXPECT_NEAR(d.pixel(Point{image.frame().midX(), image.frame().midY()}).r, 1, 0.01);
    }
}

} // namespace image_test
