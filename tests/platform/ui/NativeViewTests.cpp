/*
 * Checks how a `NativeView` is placed by the container that shows it, and how it moves between
 * windows. Each test opens headless windows around a `Page`, runs the loop until idle so that the
 * container has appeared, then compares the view's window and frame with pixels read back from a
 * PNG of the window. The last test works on a native surface directly.
 */
#include "platform/display/HeadlessHost.h"
#include "platform/display/NativeSurface.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/NativeView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/State.h"
#include "platform/ui/ViewContent.h"
#include "support/SnapshotSupport.h"
#include "support/TempDirectory.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace native_view_test {

using namespace orvane::platform;
using namespace orvane::platform::ui;

namespace {


// A white page with the view 160 × 90 at (20, 10), while `shown` says so.
struct Page {
    std::shared_ptr<NativeView> view;
    // Copies of a `Page` share this, so the test's copy reaches the state of the one inside the
    // window. It holds nothing until the first build.
    std::shared_ptr<std::optional<State<bool>>> shown = std::make_shared<std::optional<State<bool>>>();
    View body(Context& context) const {
        auto showing = context.state<bool>(true);
        *shown = showing;
        View content = *showing ? NativeViewContainer(view).frame(160, 90) : View();
        return content.padding(EdgeInsets{10, 20, 0, 0})
            .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
            .background(Color::rgb(1, 1, 1));
    }
};

struct NativeViewTest : ::testing::Test {
    ManualRunLoop loop;
    display::HeadlessHost host{loop};
    orvane::testing::TempDirectory temp;
    std::shared_ptr<NativeView> view = std::make_shared<NativeView>();

    // The loop must run here: tests read the view's window and frame straight after opening.
    std::shared_ptr<display::Window> open(const Page& page) {
        auto window = host.createWindow(display::WindowOptions::normal("Player", {300, 200}));
        window->setContent(std::make_shared<ViewContent>(page));
        window->show();
        loop.runUntilIdle();
        return window;
    }
    // Draws what is pending first, so a change made just before the call shows. Each call
    // overwrites the same file.
    std::uint32_t pixel(display::Window& window, int x, int y) {
        auto png = temp.path() / "window.png";
        window.displayIfNeeded();
        window.writePNG(png);
        return pixelOf(png, x, y);
    }
};

TEST_F(NativeViewTest, TheContainerPutsTheViewAtItsFrameAndShowsBlackWhileVisible) {
    Page page{view};
    auto window = open(page);
    EXPECT_EQ(view->window(), window);
    // The padding of 10 above and 20 to the left gives the origin; the view covers x 20 to 180 and
    // y 10 to 100.
    EXPECT_EQ(view->frame(), (Rect{20, 10, 160, 90}));
    EXPECT_EQ(view->embedID.get(), 0u);   // nothing can embed into a headless window
    EXPECT_EQ(pixel(*window, 100, 50), 0xffffffffu);   // hidden: the page shows through

    view->setVisible(true);
    EXPECT_EQ(pixel(*window, 100, 50), 0xff000000u);
    // x = 10 lies in the left padding, so the black stops at the view's edge.
    EXPECT_EQ(pixel(*window, 10, 50), 0xffffffffu);
}

TEST_F(NativeViewTest, TheContainerThatAppearedLastHoldsTheView) {
    view->setVisible(true);
    Page first{view}, second{view};
    auto one = open(first);
    auto two = open(second);
    EXPECT_EQ(view->window(), two);
    // Redrawing the first does not take it back; it keeps only its space.
    one->setNeedsDisplay();
    // White although the view is visible: it is in the other window, and the space kept here
    // paints nothing.
    EXPECT_EQ(pixel(*one, 100, 50), 0xffffffffu);
    EXPECT_EQ(view->window(), two);
    EXPECT_EQ(pixel(*two, 100, 50), 0xff000000u);

    // The holder leaves: the view goes off screen until a container appears again.
    (*second.shown)->set(false);
    loop.runUntilIdle();
    two->displayIfNeeded();
    EXPECT_FALSE(view->window());
    EXPECT_FALSE(view->frame());
    (*second.shown)->set(true);
    loop.runUntilIdle();
    two->displayIfNeeded();
    EXPECT_EQ(view->window(), two);

    two->close();
    // Closing the window is enough to release the view; its container need not be taken out first.
    EXPECT_FALSE(view->window());
}

TEST_F(NativeViewTest, ASurfaceFollowsItsViewAcrossWindows) {
    Page page{view};
    auto window = open(page);
    auto surface = window->createNativeSurface();
    surface->place(window.get(), {1, 2, 3, 4});
    surface->setVisible(true);
    EXPECT_EQ(surface->window(), window);
    EXPECT_TRUE(surface->isVisible());
    window->close();
    surface->place(window.get(), {5, 6, 7, 8});   // a closed window takes nothing
    // The refused call leaves the earlier frame as it was, rather than clearing it or taking half
    // of the new one.
    EXPECT_EQ(surface->frame(), (Rect{1, 2, 3, 4}));
    // A null window is how a surface is detached.
    surface->place(nullptr, {});
    EXPECT_FALSE(surface->window());
}

} // namespace

} // namespace native_view_test
