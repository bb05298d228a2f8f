// The backdrop's PNG pictures read back to exactly the pixels cairo's own PNG of the same picture
// reads back to: opaque and see-through pictures, and pictures composed of monitors' parts over
// black.

#include "platform/system/detail/PNGWriter.h"
#include "support/TempDirectory.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace png_writer_test {

using namespace orvane;
using platform::system::detail::PicturePart;
using orvane::testing::TempDirectory;
using platform::system::detail::writePNG;
namespace fs = std::filesystem;

namespace {

// Premultiplied ARGB32 pixels, row after row.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> data;

    // Gradients with noise (the filter's neighbours differ), at the given alphas.
    static Pixels made(int width, int height, std::vector<std::uint32_t> alphas, unsigned seed) {
        Pixels p{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
        std::mt19937 random(seed);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint32_t a = alphas[random() % alphas.size()];
                std::uint32_t r = (x * 255 / width + random() % 16) % 256, g = (y * 255 / height) % 256, b = random() % 256;
                // Premultiplied: no channel above alpha.
                r = r * a / 255, g = g * a / 255, b = b * a / 255;
                p.data[std::size_t(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
            }
        return p;
    }
    cairo_surface_t* surface() {
        return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data.data()), CAIRO_FORMAT_ARGB32, width, height,
                                                   width * 4);
    }
};

// The pixels a PNG file reads back to through cairo, as ARGB32 rows; empty when it does not read.
std::vector<std::uint32_t> readBack(const fs::path& file, int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    std::vector<std::uint32_t> out;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(s) == width &&
        cairo_image_surface_get_height(s) == height) {
        cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(argb);
        out.resize(std::size_t(width) * height);
        for (int y = 0; y < height; ++y)
            std::memcpy(out.data() + std::size_t(y) * width, cairo_image_surface_get_data(argb) + y * cairo_image_surface_get_stride(argb),
                        std::size_t(width) * 4);
        cairo_surface_destroy(argb);
    }
    cairo_surface_destroy(s);
    return out;
}

// Whether the PNG is RGB (2) or RGBA (6), from its header.
int colourType(const fs::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    unsigned char head[26] = {};
    bool read = f && std::fread(head, 1, sizeof head, f) == sizeof head;
    if (f) std::fclose(f);
    return read ? head[25] : -1;
}

} // namespace

TEST(PNGWriter, APictureReadsBackAsCairosOwnPNGOfIt) {
    TempDirectory folder;
    struct Case {
        const char* what;
        std::vector<std::uint32_t> alphas;
        int colourType;
    };
    for (const Case& c : {Case{"opaque", {255}, 2}, Case{"see-through", {0, 1, 77, 128, 254, 255}, 6}}) {
        SCOPED_TRACE(c.what);
        Pixels picture = Pixels::made(97, 61, c.alphas, 7);
        ASSERT_TRUE(writePNG(folder / "ours.png", picture.width, picture.height, 0,
                             {{0, 0, picture.width, picture.height, picture.data.data()}}));
        cairo_surface_t* s = picture.surface();
        ASSERT_EQ(cairo_surface_write_to_png(s, (folder / "cairo.png").c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
        EXPECT_EQ(colourType(folder / "ours.png"), c.colourType);
        auto ours = readBack(folder / "ours.png", picture.width, picture.height);
        ASSERT_FALSE(ours.empty());
        EXPECT_TRUE(ours == readBack(folder / "cairo.png", picture.width, picture.height));
    }
}

// Monitors' pictures over black, as cairo draws them in turn over a black picture: one past the
// picture's edge, one overlapping another, some of them see-through.
TEST(PNGWriter, PartsOverBlackReadBackAsCairoDrawsThem) {
    TempDirectory folder;
    Pixels left = Pixels::made(40, 30, {255}, 1), right = Pixels::made(50, 20, {0, 90, 200, 255}, 2),
           over = Pixels::made(30, 30, {60, 255}, 3);
    std::vector<PicturePart> parts{{0, 10, left.width, left.height, left.data.data()},
                                   {45, -5, right.width, right.height, right.data.data()},
                                   {25, 15, over.width, over.height, over.data.data()}};
    const int width = 80, height = 40;
    ASSERT_TRUE(writePNG(folder / "ours.png", width, height, 0xff000000u, parts));

    cairo_surface_t* whole = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(whole);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    for (auto [part, pixels] : {std::pair{parts[0], &left}, std::pair{parts[1], &right}, std::pair{parts[2], &over}}) {
        cairo_surface_t* s = pixels->surface();
        cairo_set_source_surface(cr, s, part.x, part.y);
        cairo_paint(cr);
        cairo_surface_destroy(s);
    }
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(whole, (folder / "cairo.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(whole);

    EXPECT_EQ(colourType(folder / "ours.png"), 2);
    auto ours = readBack(folder / "ours.png", width, height);
    ASSERT_FALSE(ours.empty());
    EXPECT_TRUE(ours == readBack(folder / "cairo.png", width, height));
}

TEST(PNGWriter, AFileThatCannotBeWrittenFails) {
    Pixels picture = Pixels::made(4, 4, {255}, 4);
    EXPECT_FALSE(writePNG("/nonexistent/folder/picture.png", 4, 4, 0, {{0, 0, 4, 4, picture.data.data()}}));
    EXPECT_FALSE(writePNG("/tmp/never-written.png", 0, 4, 0, {}));
}

} // namespace png_writer_test
