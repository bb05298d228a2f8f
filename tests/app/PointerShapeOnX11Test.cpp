// The pointer's shape over the program's own windows on a real X server under a window manager:
// the pointer is moved by XTest as a person moves the mouse, and the shape the server shows is
// read back through XFixes, as a screen recorder reads it.

#include "platform/display/X11Fixture.h"
#include "platform/display/XSettingsManager.h"

#include "app/StatusPopover.h"
#include "app/windows/QuickFocusWindowController.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/ui/CursorStack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewDriver.h"
#include "support/ScopedAppearance.h"
#include "support/StoredSession.h"
#include "ui/timer/ContentView.h"
#include "updates/ReleaseNotice.h"

namespace pointer_shape_on_x11_test {

using namespace orvane;
using namespace orvane::testing;
using orvane::platform::display::WindowOptions;

namespace {

struct PointerOverQuickFocus : X11Fixture {
    ScopedAppearance appearance;
    std::unique_ptr<XSettingsManager> settings;
    std::unique_ptr<StoredSession> session;
    std::unique_ptr<QuickFocusWindowController> quickFocus;

    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The desktop names its cursor theme, as GNOME's and Xfce's settings daemons do.
        settings = std::make_unique<XSettingsManager>(peer);
        settings->publish(XSettingsWriter{}.string("Gtk/CursorThemeName", "Adwaita").integer("Gtk/CursorThemeSize", 24));
        ASSERT_TRUE(spin([&] { return host->desktopSettings().cursorThemeName == "Adwaita"; }));
        session = std::make_unique<StoredSession>(loop);
        quickFocus = std::make_unique<QuickFocusWindowController>(*session->controller, *host, loop);
    }
    void TearDown() override {
        quickFocus.reset();
        session.reset();
        settings.reset();
        X11Fixture::TearDown();
    }

    ::testing::AssertionResult shows(const std::string& name) {
        std::string shown;
        if (spin([&] { return (shown = shownCursor().name) == name; })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the pointer shows \"" << shown << "\", not \"" << name << "\"";
    }
    platform::display::Window& panel() { return *quickFocus->panel(); }
    // The middle of the control whose label begins with `label` in the window, in root pixels.
    std::optional<std::pair<int, int>> middleOf(const std::string& label) { return middleOf(panel(), label); }
    std::optional<std::pair<int, int>> middleOf(platform::display::Window& window, const std::string& label) {
        auto* content = dynamic_cast<platform::ui::ViewContent*>(window.content().get());
        if (!content) return std::nullopt;
        content->graph().update();
        auto found = platform::ui::Inspected(content->graph().root()).find([&](const platform::ui::Node& n) {
            return n.accessibility.label && n.accessibility.label->starts_with(label);
        });
        if (!found) return std::nullopt;
        auto frame = found.frame();
        auto g = rootGeometry(static_cast<::Window>(window.nativeID()));
        double scale = window.backingScale();
        return std::pair{g.x + int((frame.x + frame.width / 2) * scale), g.y + int((frame.y + frame.height / 2) * scale)};
    }
    void movePointer(int x, int y) {
        XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
        XSync(peer, False);
    }
    bool moveOnto(const std::string& label) { return moveOnto(panel(), label); }
    bool moveOnto(platform::display::Window& window, const std::string& label) {
        auto at = middleOf(window, label);
        if (!at) return false;
        movePointer(at->first, at->second);
        return true;
    }
    // A point of the window's own background, between its edge and its content.
    void moveOntoTheBackground() { moveOntoTheBackground(panel()); }
    void moveOntoTheBackground(platform::display::Window& window) {
        auto g = rootGeometry(static_cast<::Window>(window.nativeID()));
        movePointer(g.x + 4, g.y + g.height / 2);
    }
    // Another window of views, with nothing in it that shapes the pointer, under the pointer:
    // whether it shows the arrow.
    ::testing::AssertionResult anotherWindowShowsTheArrow() {
        auto other = host->createWindow(WindowOptions::panel("Other", {200, 120}));
        other->setContent(std::make_shared<platform::ui::ViewContent>(platform::ui::Text("Nothing to press here")));
        other->show();
        if (!spin([&] { return viewable(*other) && !other->needsDisplay(); })) return ::testing::AssertionFailure() << "no other window";
        auto g = rootGeometry(static_cast<::Window>(other->nativeID()));
        movePointer(g.x + g.width / 2, g.y + g.height / 2);
        auto result = shows("default");
        other->close();
        return result;
    }
};

} // namespace

// Over the intention field the I-beam, over the planting dial and the tree button the pointing
// hand, over the panel's background the arrow; and the hand showing as the panel goes away stays
// with it: the next window under the pointer shows the arrow.
TEST_F(PointerOverQuickFocus, TheShapeOfEachControlUnderThePointerAndNoneLeftBehindByAHiddenPanel) {
    quickFocus->show();
    ASSERT_TRUE(spin([&] { return viewable(panel()) && !panel().needsDisplay(); }));
    settle();
    moveOntoTheBackground();
    EXPECT_TRUE(shows("default"));

    struct Row {
        const char* label;
        const char* cursor;
    };
    const Row rows[] = {
        {"Focus intention, optional", "text"},
        {"Focus duration", "pointer"},
        {"Choose tree, currently", "pointer"},  // and the species chosen now
    };
    for (const auto& row : rows) {
        const std::string label = row.label;
        ASSERT_TRUE(moveOnto(label)) << "no control labelled " << label;
        EXPECT_TRUE(shows(row.cursor)) << label;
        moveOntoTheBackground();
        EXPECT_TRUE(shows("default")) << "after " << label;
    }

    // The panel goes away under the pointing hand (Alt+Super+F pressed again).
    ASSERT_TRUE(moveOnto("Focus duration"));
    ASSERT_TRUE(shows("pointer"));
    quickFocus->hide();
    ASSERT_TRUE(spin([&] { return !viewable(panel()); }));
    EXPECT_EQ(platform::ui::CursorStack::shared().current(), platform::ui::PointerShape::arrow);
    EXPECT_TRUE(anotherWindowShowsTheArrow());
}

// The tray's popover holds the pointer while it is open: over its controls their shapes, outside
// it the arrow, and closed by Escape under the pointing hand it leaves the arrow behind.
TEST_F(PointerOverQuickFocus, ThePopoverHoldingThePointerShowsItsControlsShapesAndLeavesNoneBehind) {
    session->controller->completeOnboarding();
    platform::FakeProcessRunner runner;
    ReleaseNotice notice("1.2.2", 57, session->defaults, runner, loop);
    TimerSurfaceLimits limits;
    StatusPopover popover(*host, loop);
    popover.makeContent = [&] {
        return platform::ui::View(ContentView{*session->controller, limits, notice, {}, [] {}, [] {}, {}});
    };
    popover.setContentSize({320, 600});
    auto screen = host->primaryScreen();
    ASSERT_TRUE(screen);
    popover.show({screen->frame.midX(), screen->frame.maxY() - 24, 24, 24});
    ASSERT_TRUE(spin([&] { return popover.window() && viewable(*popover.window()) && !popover.window()->needsDisplay(); }));
    ASSERT_TRUE(spin([&] { return host->popupHoldsInput(); }));
    auto& window = *popover.window();
    settle();

    ASSERT_TRUE(moveOnto(window, "Focus intention, optional"));
    EXPECT_TRUE(shows("text"));
    ASSERT_TRUE(moveOnto(window, "Focus duration"));
    EXPECT_TRUE(shows("pointer"));
    moveOntoTheBackground(window);
    EXPECT_TRUE(shows("default"));
    // Outside the popover, over the desktop, the grab shows the popover's own shape.
    ASSERT_TRUE(moveOnto(window, "Focus duration"));
    ASSERT_TRUE(shows("pointer"));
    auto g = rootGeometry(static_cast<::Window>(window.nativeID()));
    movePointer(g.x + g.width / 2, g.y + g.height + 40);
    EXPECT_TRUE(shows("default")) << "outside the popover";

    ASSERT_TRUE(moveOnto(window, "Focus duration"));
    ASSERT_TRUE(shows("pointer"));
    key(XK_Escape, true);
    key(XK_Escape, false);
    ASSERT_TRUE(spin([&] { return !popover.isShown(); }));
    EXPECT_EQ(platform::ui::CursorStack::shared().current(), platform::ui::PointerShape::arrow);
    EXPECT_TRUE(anotherWindowShowsTheArrow());
}

} // namespace pointer_shape_on_x11_test
