#include "platform/ui/detail/SurfaceCache.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace surface_cache_test {

using orvane::platform::ui::detail::SurfaceCache;

namespace {

// A surface of 10 × 10 pixels: 400 bytes.
cairo_surface_t* square() { return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10); }

struct Place {
    double x;
    bool operator==(const Place&) const = default;
};
struct PlaceHash {
    std::size_t operator()(const Place& p) const { return std::hash<double>()(p.x); }
};

} // namespace

// Kept once per key: keeping a key again replaces its surface, and the oldest go first once the
// budget is full, however often a key was kept (the sanitizer sees every surface let go once).
TEST(SurfaceCache, KeepsEachKeyOnceAndLetsTheLeastRecentlyUsedGo) {
    SurfaceCache<std::string> cache(3 * 400);
    cache.keep("a", square());
    cache.keep("b", square());
    cairo_surface_t* again = square();
    cache.keep("a", again);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.bytes(), 800u);
    cairo_surface_t* found = nullptr;
    ASSERT_TRUE(cache.find("a", found));
    EXPECT_EQ(found, again);
    // The same surface kept again stays kept.
    cache.keep("a", again);
    ASSERT_TRUE(cache.find("a", found));
    EXPECT_EQ(cairo_surface_status(found), CAIRO_STATUS_SUCCESS);

    cache.keep("c", square());
    cache.keep("d", square());
    EXPECT_FALSE(cache.find("b", found));
    for (const char* key : {"a", "c", "d"}) EXPECT_TRUE(cache.find(key, found)) << key;
    // Found last, so kept longest.
    ASSERT_TRUE(cache.find("a", found));
    for (int i = 0; i < 20; ++i) cache.keep("e" + std::to_string(i % 2), square());
    EXPECT_TRUE(cache.find("a", found));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.bytes(), 1200u);
    // A failure remembered takes no bytes.
    cache.keep("missing", nullptr);
    ASSERT_TRUE(cache.find("missing", found));
    EXPECT_EQ(found, nullptr);
}

// A key that is not equal to itself could never be found, nor let go: it is refused, the surface
// left to the caller, and the budget goes on letting the oldest go.
TEST(SurfaceCache, RefusesAKeyNotEqualToItself) {
    SurfaceCache<Place, PlaceHash> cache(2 * 400);
    cairo_surface_t* refused = square();
    EXPECT_FALSE(cache.keep({std::nan("")}, refused));
    EXPECT_FALSE(cache.keep({std::nan("")}, refused));
    cairo_surface_destroy(refused);
    EXPECT_EQ(cache.size(), 0u);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(cache.keep({0.25 * i}, square()));
    EXPECT_EQ(cache.size(), 2u);
    cairo_surface_t* found = nullptr;
    EXPECT_TRUE(cache.find({2.25}, found));
    EXPECT_FALSE(cache.find({0}, found));
}

} // namespace surface_cache_test
