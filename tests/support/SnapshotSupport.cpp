/*
 * Writes an image to a PNG and judges it by its mean difference per byte from the committed one,
 * so slight changes in drawing pass and a changed size does not. The view driver's entry only
 * supplies a writer; that writer runs once, either onto the committed picture or into the build
 * folder, where the comparison follows.
 */
#include "support/SnapshotSupport.h"
#include "support/TestPaths.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Gives 0 for equal bytes and at most 1. It stays 1 when a file cannot be read or the sizes
// differ, so the caller's limit on the difference fails then too.
double meanDifference(const std::filesystem::path& a, const std::filesystem::path& b, bool& sameSize) {
    cairo_surface_t* sa = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* sb = cairo_image_surface_create_from_png(b.c_str());
    double result = 1;
    int w = cairo_image_surface_get_width(sa), h = cairo_image_surface_get_height(sa);
    sameSize = cairo_surface_status(sa) == CAIRO_STATUS_SUCCESS && cairo_surface_status(sb) == CAIRO_STATUS_SUCCESS &&
               w == cairo_image_surface_get_width(sb) && h == cairo_image_surface_get_height(sb);
    if (sameSize) {
        double total = 0;
        for (int y = 0; y < h; ++y) {
            // Rows lie a stride apart, which may be more than w * 4 bytes; the padding is not
            // compared.
            auto* ra = cairo_image_surface_get_data(sa) + y * cairo_image_surface_get_stride(sa);
            auto* rb = cairo_image_surface_get_data(sb) + y * cairo_image_surface_get_stride(sb);
            for (int x = 0; x < w * 4; ++x) total += std::abs(ra[x] - rb[x]);
        }
        // A 10 by 10 image with all bytes off by 51 gives 20400 / 102000 = 0.2, ten times the
        // limit. Starting from 255.0 keeps the product out of int.
        result = total / (255.0 * w * h * 4);
    }
    cairo_surface_destroy(sa);
    cairo_surface_destroy(sb);
    return result;
}

} // namespace

void snapshot(orvane::platform::ui::ViewDriver& driver, const std::string& name, double scale) {
    snapshotImage([&](const std::filesystem::path& file) { driver.writePNG(file, scale); }, name);
}

void snapshotImage(const std::function<void(const std::filesystem::path&)>& write, const std::string& name) {
    std::filesystem::path committed = orvane::test::sourceDirectory() / "snapshots" / (name + ".png");
    const char* update = std::getenv("ORVANE_UPDATE_SNAPSHOTS");
    if (update && std::string(update) == "1") {
        write(committed);
        return;
    }
    std::filesystem::path fresh = orvane::test::pictureFolder("snapshots") / (name + ".png");
    write(fresh);
    // A look with nothing to compare with would pass whatever it drew.
    if (!std::filesystem::exists(committed)) {
        ADD_FAILURE() << name << ": no committed snapshot; run with ORVANE_UPDATE_SNAPSHOTS=1 to write it, and look at it ("
                      << fresh << ")";
        return;
    }
    bool sameSize = false;
    double difference = meanDifference(committed, fresh, sameSize);
    EXPECT_TRUE(sameSize) << name << ": size differs from the committed snapshot (" << fresh << ")";
    EXPECT_LT(difference, 0.02) << name << ": looks different from the committed snapshot (" << fresh << ")";
    // Kept for a look only when it differs.
    std::error_code ignored;
    if (sameSize && difference < 0.02) std::filesystem::remove(fresh, ignored);
}

std::uint32_t pixelOf(const std::filesystem::path& png, int x, int y) {
    auto* s = cairo_image_surface_create_from_png(png.c_str());
    auto* row = cairo_image_surface_get_data(s) + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(s);
    // Cairo holds colour already multiplied by alpha, so half-transparent white reads about
    // 0x80808080. The value is copied before the surface frees its data.
    std::uint32_t v = reinterpret_cast<std::uint32_t*>(row)[x];
    cairo_surface_destroy(s);
    return v;
}
