/*
 * Drives windows, popups, hot keys, screens and the status item through HeadlessHost, with no
 * display server. The test plays the user and the desktop by calling the host's send, press, move
 * and set methods. Drawing and hot key actions wait in ManualRunLoop until runUntilIdle, whereas
 * dismissals and signals are checked right after the call that causes them. Drawn results are
 * checked by reading the written PNG files back.
 */
#include "platform/display/DrawingContent.h"
#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/TempDirectory.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace headless_host_test {

using namespace orvane::platform;
using namespace orvane::platform::display;

namespace {

// The pixel at (x, y) of a PNG file, as 0xAARRGGBB (premultiplied, as Cairo stores it).
std::uint32_t pixelOf(const std::filesystem::path& png, int x, int y) {
    // Cairo returns a surface object even when the file can't be read, so the status has to be
    // checked before the data is touched, and the surface is destroyed either way. A failed read
    // gives 0, which matches none of the opaque colours expected below.
    auto* s = cairo_image_surface_create_from_png(png.c_str());
    std::uint32_t v = 0;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        // The stride is in bytes, so the row is found on the byte pointer before the cast to whole
        // pixels.
        auto* row = cairo_image_surface_get_data(s) + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(s);
        v = reinterpret_cast<std::uint32_t*>(row)[x];
    }
    cairo_surface_destroy(s);
    return v;
}

// The host is built from the loop, so the loop must be declared first. Members are destroyed in
// reverse order, which also lets the host go while the loop still exists.
struct HeadlessFixture : ::testing::Test {
    ManualRunLoop loop;
    HeadlessHost host{loop};
    orvane::testing::TempDirectory temp;
};

} // namespace

TEST_F(HeadlessFixture, RendersAWindowToPNGAndRedrawsOnlyDamage) {
    std::vector<Rect> dirtyAreas;
    // The callback records the dirty area but paints its whole left half each time. The right half
    // is left alone so that the window's background shows there.
    auto content = std::make_shared<DrawingContent>([&](cairo_t* cr, Size size, const Rect& dirty) {
        dirtyAreas.push_back(dirty);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, size.width / 2, size.height);
        cairo_fill(cr);
    });
    auto options = WindowOptions::normal("Sample", {200, 100});
    options.background = {0, 0, 1, 1};
    auto window = host.createWindow(options);
    window->setContent(content);
    window->show();
    loop.runUntilIdle();
    ASSERT_EQ(window->drawCount(), 1);
    ASSERT_EQ(dirtyAreas.back(), (Rect{0, 0, 200, 100}));

    auto files = host.writeVisibleWindows(temp.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(pixelOf(files[0], 10, 50), 0xffff0000u);   // content
    EXPECT_EQ(pixelOf(files[0], 190, 50), 0xff0000ffu);  // background

    // Nothing changed: nothing drawn. Two small damages in one turn: one pass, their union.
    loop.runUntilIdle();
    EXPECT_EQ(window->drawCount(), 1);
    // The first two areas span x from 10 to 15 and from 20 to 25, so their union is 15 wide and
    // includes the gap between them.
    content->setNeedsDisplay({10, 10, 5, 5});
    content->setNeedsDisplay({20, 10, 5, 5});
    content->setNeedsDisplay({11, 11, 2, 2});  // inside the first: adds nothing
    loop.runUntilIdle();
    EXPECT_EQ(window->drawCount(), 2);
    EXPECT_EQ(dirtyAreas.back(), (Rect{10, 10, 15, 5}));
}

TEST_F(HeadlessFixture, WritesEveryDrawToTheOutputFolder) {
    // The folder is set before the first draw, so running the loop is enough to write the file,
    // with no call to writeVisibleWindows.
    host.setOutputDirectory(temp.path());
    auto window = host.createWindow(WindowOptions::panel("Panel", {50, 40}));
    window->setContent(std::make_shared<DrawingContent>([](cairo_t* cr, Size, const Rect&) {
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_paint(cr);
    }));
    window->show();
    loop.runUntilIdle();
    auto png = temp.path() / ("window-" + std::to_string(window->nativeID()) + ".png");
    ASSERT_TRUE(std::filesystem::exists(png));
    EXPECT_EQ(pixelOf(png, 25, 20), 0xff00ff00u);
}

TEST_F(HeadlessFixture, NewWindowsAreCentredInTheVisibleFrame) {
    auto window = host.createWindow(WindowOptions::normal("Centred", {400, 300}));
    // The margins are halved: (1280 - 400) / 2 = 440 and (776 - 300) / 2 = 238.
    EXPECT_EQ(window->frame(), (Rect{440, 238, 400, 300}));  // visible frame 1280 × 776 from y 0
    // y runs upwards, so keeping the top edge at 238 + 300 = 538 moves the origin to 538 - 100 =
    // 438.
    window->setContentSize({200, 100});                        // top-left corner stays
    EXPECT_EQ(window->frame(), (Rect{440, 438, 200, 100}));
    EXPECT_EQ(window->screen()->displayNumber, 1u);
}

TEST_F(HeadlessFixture, CloseRequestsCanBeRefused) {
    auto window = host.createWindow(WindowOptions::normal("Editor", {100, 100}));
    int closes = 0;
    auto sub = window->willClose.connect([&] { ++closes; });
    bool allow = false;
    // The answer is read through a reference at each request, so changing `allow` changes the next
    // answer without setting the handler again.
    window->shouldClose = [&] { return allow; };
    EXPECT_FALSE(window->performClose());
    EXPECT_FALSE(window->isClosed());
    allow = true;
    EXPECT_TRUE(window->performClose());
    window->close();  // a second close does nothing
    EXPECT_EQ(closes, 1);
    // The host drops a closed window from its list even though the test still holds a pointer to
    // it.
    EXPECT_TRUE(host.windows().empty());
}

TEST_F(HeadlessFixture, PopupsCloseOnOutsidePressOrEscapeButNotOnTheirAnchor) {
    auto owner = host.createWindow(WindowOptions::normal("Owner", {300, 300}));
    owner->show();
    PopupAnchor anchor{{600, 776, 24, 24}, PopupEdge::below, 0};
    auto popup = host.createWindow(WindowOptions::popup(anchor, {100, 80}));
    std::vector<DismissReason> reasons;
    auto sub = popup->dismissed.connect([&](DismissReason r) { reasons.push_back(r); });

    popup->show();
    // The anchor covers 600 to 624 across and 776 to 800 up, so this point is its centre. Closing
    // the popup here would let the control's own click open it again at once.
    host.pressOutside({612, 788});  // on the anchor: the control that opened it decides
    EXPECT_TRUE(popup->isVisible());
    PointerEvent press;
    press.kind = PointerEvent::Kind::press;
    press.button = PointerButton::left;
    press.location = {10, 10};
    host.sendPointer(*popup, press);  // inside
    EXPECT_TRUE(popup->isVisible());
    host.sendPointer(*owner, press);  // another window of ours
    EXPECT_FALSE(popup->isVisible());

    // Dismissal hides the popup without closing it, so the same window can be shown again.
    popup->show();
    auto content = std::make_shared<DrawingContent>(nullptr);
    // The content sees a key first, and returning true claims it. Escape isn't claimed, so it goes
    // on to dismiss the popup.
    content->onKey = [](const KeyEvent& k) { return k.keysym == 'x'; };
    popup->setContent(content);
    host.sendKey({KeyEvent::Kind::press, 'x', "x", {}, false});  // used by the content
    EXPECT_TRUE(popup->isVisible());
    host.sendKey({KeyEvent::Kind::press, keys::escape, "", {}, false});
    EXPECT_FALSE(popup->isVisible());
    // Only the press in the owner and the unclaimed Escape give a reason. The presses on the
    // anchor and inside the popup, and the claimed key, add nothing.
    EXPECT_EQ(reasons, (std::vector<DismissReason>{DismissReason::outsideClick, DismissReason::escape}));
}

TEST_F(HeadlessFixture, PanelsThatHideOnDeactivateGoWhenAnotherProgramIsActive) {
    auto options = WindowOptions::panel("Quick Focus", {320, 456});
    options.hidesOnDeactivate = true;
    auto panel = host.createWindow(options);
    std::vector<bool> active;
    auto sub = host.activeChanged.connect([&](bool a) { active.push_back(a); });
    panel->showAndActivate();
    EXPECT_TRUE(panel->isKey());
    // A press outside also takes activity away from the program, which hides the panel and reports
    // false.
    host.pressOutside({5, 5});
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(active, (std::vector<bool>{true, false}));
}

TEST_F(HeadlessFixture, HotKeysRunOncePerPressAsTheirOwnTask) {
    int runs = 0;
    auto key = host.createHotKey(HotKeyCombo::quickFocus(), [&] { ++runs; });
    host.pressHotKey(HotKeyCombo::quickFocus());
    loop.runUntilIdle();
    EXPECT_EQ(runs, 0);  // not registered yet
    key->registerHotKey();
    // Registering again must not add a second run for each press.
    key->registerHotKey();
    // Num Lock is held as well and must not stop the match.
    host.pressHotKey({keys::f, Modifier::alt | Modifier::super | Modifier::numLock});
    EXPECT_EQ(runs, 0);  // posted, not run inside the press
    loop.runUntilIdle();
    EXPECT_EQ(runs, 1);
    // Without Alt this is another combination, and the press after unregistering finds no key, so
    // the count stays at 1.
    host.pressHotKey({keys::f, Modifier::super});
    key->unregisterHotKey();
    host.pressHotKey(HotKeyCombo::quickFocus());
    loop.runUntilIdle();
    EXPECT_EQ(runs, 1);
}

TEST_F(HeadlessFixture, ScreensPointerAndTrayAreDrivenByTheCaller) {
    int screenChanges = 0;
    auto s1 = host.screensChanged.connect([&] { ++screenChanges; });
    auto screens = host.screens();
    // Setting an equal list is no change and must not signal.
    host.setScreens(screens);
    EXPECT_EQ(screenChanges, 0);
    screens.push_back({2, "HEADLESS-2", {}, {1280, 0, 800, 600}, {1280, 0, 800, 600}, false, 1, std::nullopt});
    host.setScreens(screens);
    EXPECT_EQ(screenChanges, 1);

    std::vector<Point> seen;
    auto tracking = host.trackPointer([&](Point p) { seen.push_back(p); });
    host.movePointer({10, 20});
    // The second move comes after the cancel, so only the first point is seen.
    tracking.cancel();
    host.movePointer({30, 40});
    EXPECT_EQ(seen, (std::vector<Point>{{10, 20}}));

    auto item = host.createStatusItem();
    std::vector<StatusClick> clicks;
    auto s2 = item->clicked.connect([&](const StatusClick& c) { clicks.push_back(c); });
    host.clickStatusItem(*item, PointerButton::right);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].button, PointerButton::right);
    // The icon sits in the strip from 776 to 800, just above the visible frame, and the click
    // carries this frame so that a popup can be anchored to it.
    EXPECT_EQ(clicks[0].iconFrame, (Rect{1232, 776, 24, 24}));
    host.setTrayAvailable(false);
    // With no tray, the item still exists but has no frame.
    EXPECT_FALSE(item->frame());
}

} // namespace headless_host_test
