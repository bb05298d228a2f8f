#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/ApplicationAppearance.h"
#include "platform/ui/Button.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewContent.h"
#include "support/SnapshotSupport.h"
#include "support/TempDirectory.h"

#include <cairo.h>
#include <gtest/gtest.h>

using namespace orvane::platform;
using namespace orvane::platform::ui;

namespace {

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

namespace {
struct Chooser {
    std::shared_ptr<std::string> chosen;
    View body(Context& c) const {
        auto asking = c.state<bool>(false);
        auto ch = chosen;
        std::vector<MenuItem> items{MenuItem::button("Thesis", [ch] { *ch = "Thesis"; }), MenuItem::button("Garden", [ch] { *ch = "Garden"; })};
        return VStack({Menu("Project", items), Button("Delete…", [asking] { asking.set(true); })
                                                  .alert("Delete the project?", asking.binding(), {AlertButton::destructive("Delete", [ch] { *ch = "deleted"; }),
                                                                                                    AlertButton::cancel()})})
            .frame(200, 120);
    }
};
} // namespace

TEST(ViewContent, PresentationsOpenInWindowsOfTheirOwn) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    auto chosen = std::make_shared<std::string>();
    auto content = std::make_shared<ViewContent>(Chooser{chosen});
    auto window = host.createWindow(display::WindowOptions::normal("Projects", {200, 120}));
    window->setContent(content);
    content->presentInWindows(host, *window);
    window->showAndActivate();
    loop.runUntilIdle();
    auto centreOf = [&](std::string_view label) {
        for (Node* n : content->graph().focusOrder())
            if (n->accessibility.label == label || (n->parent() && n->parent()->accessibility.label == label)) return Point{n->frame().midX(), n->frame().midY()};
        return Point{};
    };
    auto press = [&](display::Window& w, Point p) {
        for (auto kind : {display::PointerEvent::Kind::press, display::PointerEvent::Kind::release}) {
            display::PointerEvent e;
            e.kind = kind;
            e.button = display::PointerButton::left;
            e.location = p;
            e.clickCount = 1;
            host.sendPointer(w, e);
            loop.runUntilIdle();
        }
    };
    auto key = [&](std::uint32_t keysym) {
        display::KeyEvent e;
        e.keysym = keysym;
        host.sendKey(e);
        loop.runUntilIdle();
    };

    press(*window, centreOf("Project"));
    ASSERT_EQ(host.windows().size(), 2u);
    auto menu = host.windows().back();
    EXPECT_EQ(menu->kind(), display::WindowKind::popup);
    EXPECT_LT(menu->frame().maxY(), window->frame().maxY());  // below the button, in screen space (y up)
    Point button = centreOf("Project");
    Node* projectButton = nullptr;
    for (Node* n : content->graph().focusOrder())
        if (n->frame().contains(button)) projectButton = n;
    ASSERT_TRUE(projectButton);
    EXPECT_DOUBLE_EQ(menu->frame().x, window->frame().x + projectButton->frame().x);  // along its leading edge
    key(display::keys::down);
    key(display::keys::down);
    key(display::keys::returnKey);  // keys go to the grabbing popup
    EXPECT_EQ(*chosen, "Garden");
    EXPECT_EQ(host.windows().size(), 1u);

    press(*window, centreOf("Project"));
    ASSERT_EQ(host.windows().size(), 2u);
    host.pressOutside({5000, 5000});  // the host dismisses the popup: the menu closes
    loop.runUntilIdle();
    EXPECT_EQ(host.windows().size(), 1u);

    press(*window, centreOf("Delete…"));
    ASSERT_EQ(host.windows().size(), 2u);
    auto dialog = host.windows().back();
    EXPECT_EQ(dialog->kind(), display::WindowKind::normal);
    EXPECT_FALSE(dialog->performClose());  // the title bar's close button dismisses the alert
    loop.runUntilIdle();
    EXPECT_EQ(host.windows().size(), 1u);
    EXPECT_EQ(*chosen, "Garden");
}

TEST(ViewContent, WindowsFollowTheApplicationsAppearanceUnlessTheirContentForcesOne) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    auto& appearance = ApplicationAppearance::shared();
    appearance.setAppearance(ColorScheme::light);
    auto swatch = [] { return Rectangle().fill(Color::dynamic(Color::rgb(0, 0, 1), Color::rgb(1, 0, 0))).frame(60, 40); };
    auto open = [&](View view) {
        auto content = std::make_shared<ViewContent>(std::move(view));
        auto window = host.createWindow(display::WindowOptions::normal("Swatch", {60, 40}));
        window->setContent(content);
        window->show();
        return window;
    };
    auto following = open(swatch());
    auto forced = open(swatch().colorScheme(ColorScheme::light));
    orvane::testing::TempDirectory temp;
    auto centres = [&] {
        loop.runUntilIdle();
        auto files = host.writeVisibleWindows(temp.path());
        return std::pair{pixelOf(files.at(0), 30, 20), pixelOf(files.at(1), 30, 20)};
    };
    EXPECT_EQ(centres(), (std::pair{0xffff0000u, 0xffff0000u}));
    appearance.setAppearance(ColorScheme::dark);
    EXPECT_EQ(centres(), (std::pair{0xff0000ffu, 0xffff0000u}));
    // None follows the desktop.
    appearance.setAppearance(std::nullopt);
    appearance.setDesktopColorScheme(ColorScheme::light);
    EXPECT_EQ(centres(), (std::pair{0xffff0000u, 0xffff0000u}));
    auto later = open(swatch());
    loop.runUntilIdle();
    EXPECT_EQ(pixelOf(host.writeVisibleWindows(temp.path()).at(2), 30, 20), 0xffff0000u);
    appearance.setDesktopColorScheme(ColorScheme::dark);
}

namespace {
// Two swatches side by side; only the left one follows the state.
struct Pair {
    std::shared_ptr<std::optional<State<bool>>> handle;
    View body(Context& context) const {
        auto red = context.state<bool>(true);
        *handle = red;
        return HStack(20, {Rectangle().fill(*red ? Color::rgb(1, 0, 0) : Color::rgb(0, 1, 0)).frame(30, 20),
                           Rectangle().fill(Color::rgb(0, 0, 1)).frame(30, 20)})
            .frame(100, 40);
    }
};
} // namespace

TEST(ViewContent, AChangeDamagesOnlyThePixelsThatChanged) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    orvane::testing::TempDirectory temp;
    auto handle = std::make_shared<std::optional<State<bool>>>();
    auto window = host.createWindow(display::WindowOptions::normal("Pair", {100, 40}));
    window->setContent(std::make_shared<ViewContent>(Pair{handle}));
    window->show();
    loop.runUntilIdle();
    ASSERT_EQ(window->lastDamage(), (std::vector<display::Rect>{{0, 0, 100, 40}}));

    int draws = window->drawCount();
    (*handle)->set(false);
    loop.runUntilIdle();
    EXPECT_EQ(window->drawCount(), draws + 1);
    EXPECT_EQ(window->lastDamage(), (std::vector<display::Rect>{{10, 10, 30, 20}}));   // the left swatch
    auto png = host.writeVisibleWindows(temp.path()).at(0);
    EXPECT_EQ(pixelOf(png, 25, 20), 0xff00ff00u);
    EXPECT_EQ(pixelOf(png, 65, 20), 0xff0000ffu);

    // A rebuild that draws the same pixels draws nothing.
    (*handle)->set(true);
    (*handle)->set(false);
    loop.runUntilIdle();
    EXPECT_EQ(window->drawCount(), draws + 1);
}
