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

} // namespace resource_caches_test
