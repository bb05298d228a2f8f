#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewContent.h"
#include "support/TempDirectory.h"

#include <cairo.h>
#include <gtest/gtest.h>

using namespace orvane::platform;
using namespace orvane::platform::ui;

namespace {
std::uint32_t pixelOf(const std::filesystem::path& png, int x, int y) {
    auto* s = cairo_image_surface_create_from_png(png.c_str());
    auto* row = cairo_image_surface_get_data(s) + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(s);
    std::uint32_t v = reinterpret_cast<std::uint32_t*>(row)[x];
    cairo_surface_destroy(s);
    return v;
}

struct Swatch {
    std::shared_ptr<std::optional<State<bool>>> handle;
    View body(Context& context) const {
        auto red = context.state<bool>(true);
        *handle = red;
        return Rectangle().fill(*red ? Color::rgb(1, 0, 0) : Color::rgb(0, 1, 0)).frame(60, 40);
    }
};
} // namespace

TEST(ViewContent, AWindowShowsTheTreeAndRedrawsWhenStateChanges) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    orvane::testing::TempDirectory temp;
    auto handle = std::make_shared<std::optional<State<bool>>>();
    auto content = std::make_shared<ViewContent>(Swatch{handle});
    EXPECT_EQ(content->preferredSize(), (display::Size{60, 40}));
    auto window = host.createWindow(display::WindowOptions::normal("Swatch", {100, 100}));
    window->setContent(content);
    window->show();
    loop.runUntilIdle();
    EXPECT_EQ(pixelOf(host.writeVisibleWindows(temp.path()).at(0), 50, 50), 0xffff0000u);  // centred
    int draws = window->drawCount();
    (*handle)->set(false);
    loop.runUntilIdle();
    EXPECT_EQ(window->drawCount(), draws + 1);
    EXPECT_EQ(pixelOf(host.writeVisibleWindows(temp.path()).at(0), 50, 50), 0xff00ff00u);
}

TEST(ViewContent, BringsTheBundledFacesToAWindow) {
    // Views name the program's faces; a window shows them without any test driver registering them.
    ViewContent content(Text("x"));
    EXPECT_TRUE(FontLibrary::shared().face("Figtree-Regular"));
    EXPECT_TRUE(FontLibrary::shared().face("Caprasimo-Regular"));
}
