#include "platform/ui/Image.h"
#include "platform/ui/ResourceCaches.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace resource_caches_test {

using namespace orvane::platform::ui;

namespace {

// A two-tone PNG, so a wrong or missing decode shows in the pixels.
void writeArt(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 20);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0.1, 0.6, 0.3, 1);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 0.9, 0.2, 0.1, 0.7);
    cairo_rectangle(cr, 0, 0, 15, 20);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

} // namespace

// Purged while windows stay open (the dashboard closing under the popover): what they draw next
// is laid out, shaped with the same fonts and decoded again, pixel for pixel.
TEST(ResourceCaches, WhatIsDrawnAfterAPurgeIsTheSame) {
    ViewDriver fonts(Text("x"));  // the bundled fonts, from the real resource folder
    orvane::testing::TempDirectory folder;
    writeArt(folder / "assets/art.png");
    orvane::testing::ScopedResourceFolder resources(folder.path());
    ViewDriver d(VStack({
                     Text("Focus 24:59").font(Font::named("Figtree-Bold", 22)).monospacedDigit(),
                     Text("Caprasimo grows a forest").font(Font::named("Caprasimo-Regular", 15)).lineLimit(1),
                     Text("A longer line that wraps onto a second one in a narrow frame").frame({.width = 120}),
                     Image::asset("assets/art.png").resizable().frame(60, 40),
                 }),
                 {240, 200});
    for (double scale : {1.0, 2.0}) {
        Bitmap before = d.render(scale);
        purgeResourceCaches();
        Bitmap after = d.render(scale);
        ASSERT_EQ(before.width, after.width);
        ASSERT_EQ(before.height, after.height);
        EXPECT_TRUE(before.pixels == after.pixels) << "scale " << scale;
        // Once more, from what the purge made again.
        EXPECT_TRUE(d.render(scale).pixels == before.pixels) << "scale " << scale;
    }
}

TEST(ResourceCaches, FontsLetGoLoseTheirGlyphsAndFontsInUseKeepThem) {
    auto font = [](double size) {
        cairo_font_face_t* face = cairo_toy_font_face_create("", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_matrix_t matrix, identity;
        cairo_matrix_init_scale(&matrix, size, size);
        cairo_matrix_init_identity(&identity);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &matrix, &identity, options);
        cairo_font_options_destroy(options);
        cairo_font_face_destroy(face);
        cairo_text_extents_t extents;
        cairo_scaled_font_text_extents(scaled, "glyphs", &extents);
        return scaled;
    };
    // Notes when cairo finally frees a font.
    static const cairo_user_data_key_t key{};
    bool letGoFreed = false, usedFreed = false;
    auto watch = [](cairo_scaled_font_t* f, bool& freed) {
        cairo_scaled_font_set_user_data(f, &key, &freed, [](void* flag) { *static_cast<bool*>(flag) = true; });
    };
    cairo_scaled_font_t* used = font(17.75);
    watch(used, usedFreed);
    // Every purge, not only the first: a later one pushes out what was let go since the last.
    for (double size : {31.25, 29.5}) {
        cairo_scaled_font_t* letGo = font(size);
        watch(letGo, letGoFreed);
        cairo_scaled_font_destroy(letGo);
        ASSERT_FALSE(letGoFreed) << "cairo keeps a font let go for a while";

        purgeResourceCaches();
        EXPECT_TRUE(letGoFreed) << size;
        EXPECT_FALSE(usedFreed) << size;
        letGoFreed = false;
    }
    cairo_text_extents_t extents;
    cairo_scaled_font_text_extents(used, "still drawn", &extents);
    EXPECT_EQ(cairo_scaled_font_status(used), CAIRO_STATUS_SUCCESS);
    EXPECT_GT(extents.width, 0);
    cairo_scaled_font_set_user_data(used, &key, nullptr, nullptr);
    cairo_scaled_font_destroy(used);
}

} // namespace resource_caches_test
