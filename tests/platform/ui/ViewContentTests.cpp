#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/ApplicationActivation.h"
#include "platform/ui/ApplicationAppearance.h"
#include "platform/ui/ApplicationEnvironment.h"
#include "platform/ui/DynamicTypeSize.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewDriver.h"
#include "CountingLayout.h"
#include "CountingLeaf.h"
#include "support/ScopedAppearance.h"
#include "support/SnapshotSupport.h"
#include "support/TempDirectory.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace view_content_test {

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
    EXPECT_EQ(dialog->kind(), display::WindowKind::dialog);
    EXPECT_EQ(dialog->options().transientFor, window->nativeID());
    EXPECT_EQ(window->modalDialog(), dialog);
    EXPECT_EQ(host.focusedWindow(), dialog.get());
    // The window behind takes nothing while the alert asks: a press brings the alert forward and
    // opens no menu, keys reach no view of it.
    host.focus(window.get());
    press(*window, centreOf("Project"));
    EXPECT_EQ(host.windows().size(), 2u);
    EXPECT_EQ(host.focusedWindow(), dialog.get());
    EXPECT_FALSE(dialog->performClose());  // the title bar's close button dismisses the alert
    loop.runUntilIdle();
    EXPECT_EQ(host.windows().size(), 1u);
    EXPECT_EQ(*chosen, "Garden");
    // Closed, the alert hands the keyboard and the input back to its window.
    EXPECT_FALSE(window->modalDialog());
    EXPECT_EQ(host.focusedWindow(), window.get());
    press(*window, centreOf("Project"));
    EXPECT_EQ(host.windows().size(), 2u);
}

// A panel hidden while the pointer rests over a control (Quick Focus closed by its hot key) takes
// the control's tooltip with it, and shown again, under a pointer at rest as well, it does not
// bring it back until the pointer moves and rests anew.
TEST(ViewContent, ATooltipInAWindowOfItsOwnGoesWhenItsWindowHides) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    auto content = std::make_shared<ViewContent>(
        HStack({Rectangle().fill(Color::black()).frame(40, 40).help("Companion"), Spacer()}).frame(200, 60), Environment{}.withRunLoop(loop));
    auto window = host.createWindow(display::WindowOptions::normal("Quick Focus", {200, 60}));
    window->setContent(content);
    content->presentInWindows(host, *window);
    window->show();
    loop.runUntilIdle();
    auto moveTo = [&](Point p) {
        display::PointerEvent e;
        e.kind = display::PointerEvent::Kind::move;
        e.location = p;
        host.sendPointer(*window, e);
        loop.runUntilIdle();
    };
    auto restOver = [&](Point p) {
        moveTo(p);
        loop.advance(1.1);
        loop.runUntilIdle();
    };
    auto tooltips = [&] {
        auto all = host.windows();
        return std::count_if(all.begin(), all.end(), [](const auto& w) { return w->kind() == display::WindowKind::popup && w->isVisible(); });
    };

    restOver({20, 30});
    ASSERT_EQ(tooltips(), 1);
    window->hide();
    loop.runUntilIdle();
    EXPECT_EQ(tooltips(), 0) << "the tooltip stayed on the screen without its window";
    window->show();
    loop.advance(2);
    loop.runUntilIdle();
    EXPECT_EQ(tooltips(), 0);
    restOver({20, 30});
    EXPECT_EQ(tooltips(), 1);

    // Shown again under the resting pointer, as XWayland reports it: where the pointer last left
    // the window, then where the compositor puts it. Neither is a move: no help until it moves.
    window->hide();
    window->show();
    for (Point at : {Point{180, 30}, Point{20, 30}}) {
        display::PointerEvent e;
        e.kind = display::PointerEvent::Kind::enter;
        e.location = at;
        host.sendPointer(*window, e);
    }
    loop.advance(3);
    loop.runUntilIdle();
    EXPECT_EQ(tooltips(), 0) << "help came for a pointer that never moved";
    restOver({21, 30});
    EXPECT_EQ(tooltips(), 1);

    // Hidden before the pointer has rested long enough, nothing shows later either.
    moveTo({180, 30});
    ASSERT_EQ(tooltips(), 0);
    moveTo({20, 30});
    window->hide();
    loop.advance(2);
    loop.runUntilIdle();
    EXPECT_EQ(tooltips(), 0);
}

TEST(ViewContent, WindowsFollowTheApplicationsAppearanceUnlessTheirContentForcesOne) {
    orvane::testing::ScopedAppearance restored;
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
}

// A window manager redraws its frames as the desktop's look changes, and a compositor may keep
// a framed window's old pixels when the window's redraw meets its own: each window draws the
// new look at once and shows it whole again twice, from what it drew, once that has settled;
// a change meanwhile starts the wait again, and a closed window does nothing.
TEST(ViewContent, AfterAChangeOfAppearanceEachWindowShowsItsWholeImageAgainLater) {
    orvane::testing::ScopedAppearance restored;
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    auto& appearance = ApplicationAppearance::shared();
    appearance.setAppearance(std::nullopt);
    appearance.setDesktopColorScheme(ColorScheme::dark);
    auto open = [&](display::Size size) {
        auto window = host.createWindow(display::WindowOptions::normal("Swatch", size));
        window->setContent(std::make_shared<ViewContent>(Rectangle().fill(Color::dynamic(Color::rgb(0, 0, 1), Color::rgb(1, 0, 0)))));
        window->show();
        return window;
    };
    auto front = open({60, 40}), behind = open({200, 120});
    loop.runUntilIdle();
    struct Pass {
        double after;  // seconds since the change
        int draws;     // draw passes of each window since just before the change
    };
    // Changes the desktop's scheme once for each lead (seconds after the change before), and
    // expects these passes, counted from the last change.
    auto change = [&](std::vector<double> leads, const std::vector<Pass>& passes) {
        int before[] = {front->drawCount(), behind->drawCount()};
        for (double lead : leads) {
            loop.advance(lead);
            appearance.setDesktopColorScheme(appearance.desktopColorScheme() == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark);
        }
        int extra = static_cast<int>(leads.size()) - 1;  // a draw for each change but the last
        double now = 0;
        for (const Pass& pass : passes) {
            loop.advance(pass.after - now);
            now = pass.after;
            loop.runUntilIdle();
            int index = 0;
            for (auto* window : {front.get(), behind.get()}) {
                EXPECT_EQ(window->drawCount() - before[index++] - extra, pass.draws) << pass.after << " s after the change";
                EXPECT_EQ(window->lastDamage(), (std::vector<display::Rect>{{0, 0, window->frame().width, window->frame().height}}));
            }
        }
    };
    change({0}, {{0, 1}, {0.4, 1}, {0.5, 2}, {1.9, 2}, {2.0, 3}, {60, 3}});
    // A second change before the first has settled: the wait counts from the second.
    change({0, 0.3}, {{0, 1}, {0.4, 1}, {0.5, 2}, {2.0, 3}, {60, 3}});
    appearance.setDesktopColorScheme(ColorScheme::dark);
    loop.runUntilIdle();
    behind->close();
    int drawn = behind->drawCount(), frontDrawn = front->drawCount();
    loop.advance(60);
    EXPECT_EQ(behind->drawCount(), drawn);
    EXPECT_EQ(front->drawCount(), frontDrawn + 2);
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

namespace {
// A swatch in one of three paints: two opaque colours and a faint one.
struct Tinted {
    std::shared_ptr<std::optional<State<int>>> handle;
    View body(Context& context) const {
        auto tint = context.state<int>(0);
        *handle = tint;
        const Color paints[] = {Color::rgb(1, 0, 0), Color::rgb(0, 1, 0), Color::rgb(0, 1, 0, 0.3)};
        return Rectangle().fill(paints[*tint]).frame(30, 20);
    }
};
} // namespace

// A window cut to its opaque pixels reads its outline again only after a pass in which some pixel
// crossed half opacity: a change of colour within the outline (the pet's eyes turning) leaves it.
TEST(ViewContent, ItTellsWhetherAPixelCrossedHalfOpacity) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    auto handle = std::make_shared<std::optional<State<int>>>();
    auto content = std::make_shared<ViewContent>(Tinted{handle});
    auto window = host.createWindow(display::WindowOptions::normal("Tinted", {50, 40}));
    window->setContent(content);
    window->show();
    loop.runUntilIdle();
    EXPECT_TRUE(content->takeOutlineChange());   // a new image
    EXPECT_FALSE(content->takeOutlineChange());
    for (auto [tint, crosses] : {std::pair{1, false}, std::pair{2, true}, std::pair{1, true}, std::pair{0, false}}) {
        (*handle)->set(tint);
        loop.runUntilIdle();
        EXPECT_EQ(content->takeOutlineChange(), crosses) << "to paint " << tint;
    }
}

TEST(ViewContent, ACanvasRedrawingItsPartsLeavesTheNextChangeToItsOwnArea) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    auto handle = std::make_shared<std::optional<State<bool>>>();
    auto lit = std::make_shared<int>(0);
    auto redraw = std::make_shared<CanvasRedrawRequest>();
    View dots = Canvas(
        [lit](DrawContext& context, Size) {
            for (int i = 0; i < *lit; ++i) cairo_rectangle(context.cairo(), i, 0, 1, 1);
            cairo_fill(context.cairo());
        },
        redraw);
    auto window = host.createWindow(display::WindowOptions::normal("Dots", {60, 50}));
    window->setContent(std::make_shared<ViewContent>(VStack(HorizontalAlignment::center, 0, {dots.frame(60, 10), View(Swatch{handle})})));
    window->show();
    loop.runUntilIdle();
    // Many small parts, each drawn where it was asked for.
    for (int i = 1; i <= 60; ++i) {
        *lit = i;
        redraw->setNeedsDisplay({i - 1.0, 0, 1, 1});
        loop.runUntilIdle();
        ASSERT_EQ(window->lastDamage(), (std::vector<display::Rect>{{i - 1.0, 0, 1, 1}}));
    }
    int draws = window->drawCount();
    (*handle)->set(false);
    loop.runUntilIdle();
    EXPECT_EQ(window->drawCount(), draws + 1);
    EXPECT_EQ(window->lastDamage(), (std::vector<display::Rect>{{0, 10, 60, 40}}));
}

TEST(ViewContent, ACanvasAskingToRedrawDuringAnUpdateIsDrawnOnce) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    auto handle = std::make_shared<std::optional<State<bool>>>();
    auto draws = std::make_shared<int>(0);
    auto redraw = std::make_shared<CanvasRedrawRequest>();
    View counted = Canvas([draws](DrawContext&, Size) { ++*draws; }, redraw);
    // Apart, so that drawing the swatch's area does not reach the canvas.
    auto window = host.createWindow(display::WindowOptions::normal("Counted", {60, 70}));
    window->setContent(std::make_shared<ViewContent>(VStack(HorizontalAlignment::center, 20, {counted.frame(60, 10), View(Swatch{handle})})));
    window->show();
    loop.runUntilIdle();
    *draws = 0;
    redraw->setNeedsDisplay({0, 0, 60, 10});
    (*handle)->set(false);
    loop.runUntilIdle();
    EXPECT_EQ(*draws, 1);
}

// A canvas redrawing its part (a sprite's next frame) wakes the loop once: the pass that brings the
// content up to date draws what that asks for, and leaves no turn behind with nothing to draw.
TEST(ViewContent, ACanvasRedrawCostsTheLoopOneTurn) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    auto redraw = std::make_shared<CanvasRedrawRequest>();
    auto shade = std::make_shared<double>(0.2);
    View canvas = Canvas(
        [shade](DrawContext& context, Size size) {
            cairo_set_source_rgb(context.cairo(), *shade, 0, 0);
            cairo_rectangle(context.cairo(), 0, 0, size.width, size.height);
            cairo_fill(context.cairo());
        },
        redraw);
    auto window = host.createWindow(display::WindowOptions::normal("Canvas", {40, 30}));
    window->setContent(std::make_shared<ViewContent>(canvas.frame(40, 30)));
    window->show();
    loop.runUntilIdle();
    for (int i = 0; i < 3; ++i) {
        *shade += 0.2;
        int draws = window->drawCount();
        auto turns = loop.turnsBegun();
        redraw->setNeedsDisplay({5, 5, 10, 10});
        loop.runUntilIdle();
        EXPECT_EQ(window->drawCount(), draws + 1);
        EXPECT_EQ(window->lastDamage(), (std::vector<display::Rect>{{5, 5, 10, 10}}));
        // The turn that draws, and the one that finds the loop idle.
        EXPECT_EQ(loop.turnsBegun() - turns, 2u);
    }
}

namespace {
// A little of everything a change can touch: text, a stroked arc, an offset, an opacity, a child
// that comes and goes, and two children that swap.
struct Busy {
    std::shared_ptr<std::optional<State<int>>> handle;
    View body(Context& context) const {
        auto step = context.state<int>(0);
        *handle = step;
        int s = *step;
        std::vector<View> row{Rectangle().fill(Color::rgb(1, 0, 0)).frame(20, 20), Circle().fill(Color::rgb(0, 0, 1)).frame(20, 20)};
        if (s % 2) std::swap(row[0], row[1]);
        std::vector<View> column{
            Text("Tick " + std::to_string(s)).font(Font::named("Caprasimo-Regular", 30)),
            Circle().trim(0, 0.1 + 0.2 * (s % 4)).stroke(Color::rgb(0, 0.6, 0), StrokeStyle{.lineWidth = 6, .cap = LineCap::round}).frame(50, 50),
            Rectangle().fill(Color::rgb(0.5, 0.2, 0.8)).frame(30, 10).offset(s * 7 % 40, 0).opacity(s % 3 ? 1 : 0.4),
            HStack(4, ViewList(std::move(row))),
        };
        if (s % 3 == 1) column.push_back(Text("now you see me"));
        return VStack(8, ViewList(std::move(column))).padding(10);
    }
};
} // namespace

namespace {
// Two canvases that count their drawings, each under an offset (drawn without culling below it),
// `gap` apart in the middle of the window; the right one enters from 100 points to the left.
struct Apart {
    std::shared_ptr<std::optional<State<double>>> gap;
    std::shared_ptr<std::optional<State<bool>>> shown;
    std::shared_ptr<int> left, right;
    View body(Context& context) const {
        auto g = context.state<double>(60);
        auto s = context.state<bool>(true);
        *gap = g;
        *shown = s;
        auto counted = [](std::shared_ptr<int> count) {
            return Canvas([count](DrawContext&, Size) { ++*count; }).frame(20, 20).offset(1, 1);
        };
        std::vector<View> row{counted(left)};
        if (*s) row.push_back(counted(right).transition(Transition::offset(-100, 0)));
        return HStack(*g, ViewList(std::move(row))).frame(200, 40);
    }
};
} // namespace

TEST(ViewContent, DrawingAnAreaSkipsTheSubtreesThatCannotReachIt) {
    ManualRunLoop loop;
    auto gap = std::make_shared<std::optional<State<double>>>();
    auto shown = std::make_shared<std::optional<State<bool>>>();
    auto left = std::make_shared<int>(0), right = std::make_shared<int>(0);
    ViewDriver d(Apart{gap, shown, left, right}, {200, 40}, Environment{}.withRunLoop(loop));
    d.update();
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 40);
    auto drawLeftHalf = [&] {
        *left = *right = 0;
        cairo_t* cr = cairo_create(image);
        d.graph().render(cr, 1, Rect(0, 0, 100, 40));
        cairo_destroy(cr);
    };
    drawLeftHalf();
    EXPECT_EQ(*left, 1);
    EXPECT_EQ(*right, 0) << "laid out from x 130, it cannot reach the area";

    // Laid out again next to the left one, it reaches into the area.
    (*gap)->set(0);
    d.update();
    drawLeftHalf();
    EXPECT_EQ(*left, 1);
    EXPECT_EQ(*right, 1);

    // Halfway in, it is drawn 50 points left of where it is laid out: inside the area.
    (*gap)->set(60);
    (*shown)->set(false);
    d.update();
    withAnimation(Animation::linear(1), [&] { (*shown)->set(true); });
    d.advance(0.5);
    drawLeftHalf();
    EXPECT_EQ(*right, 1);
    d.advance(1);
    drawLeftHalf();
    EXPECT_EQ(*right, 0);
    cairo_surface_destroy(image);
}

namespace {
// How many of the pixels a window shows differ from its tree drawn whole, as a new window would
// draw it. The window lies on its own background; only the fully drawn pixels are compared.
int pixelsDifferingFromAWholeDrawing(display::HeadlessHost& host, const orvane::testing::TempDirectory& temp, ViewContent& content,
                                     Size size) {
    int width = int(size.width), height = int(size.height);
    auto shown = host.writeVisibleWindows(temp.path()).at(0);
    cairo_surface_t* whole = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(whole);
    content.graph().render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(whole);
    cairo_surface_t* png = cairo_image_surface_create_from_png(shown.c_str());
    // An image of another size differs everywhere.
    int differing = cairo_image_surface_get_width(png) == width && cairo_image_surface_get_height(png) == height ? 0 : width * height;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(whole));
    const auto* seen = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(png));
    int stride = cairo_image_surface_get_stride(whole) / 4, seenStride = cairo_image_surface_get_stride(png) / 4;
    for (int y = 0; differing < width * height && y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[y * stride + x] >> 24) == 0xff && seen[y * seenStride + x] != pixels[y * stride + x]) ++differing;
    cairo_surface_destroy(png);
    cairo_surface_destroy(whole);
    return differing;
}
} // namespace

TEST(ViewContent, RedrawingOnlyTheDamageGivesTheImageOfAFullDrawing) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    orvane::testing::TempDirectory temp;
    auto handle = std::make_shared<std::optional<State<int>>>();
    auto content = std::make_shared<ViewContent>(Busy{handle});
    auto window = host.createWindow(display::WindowOptions::normal("Busy", {200, 240}));
    window->setContent(content);
    window->show();
    loop.runUntilIdle();
    for (int step = 1; step <= 8; ++step) {
        (*handle)->set(step);
        loop.runUntilIdle();
        ASSERT_LT(window->lastDamage().front().area(), 200 * 240) << "a change of part redraws part";
        EXPECT_EQ(pixelsDifferingFromAWholeDrawing(host, temp, *content, {200, 240}), 0) << "step " << step;
    }
}

namespace {
struct Counter {
    std::shared_ptr<std::optional<State<int>>> handle;
    View body(Context& context) const {
        auto count = context.state<int>(10);
        *handle = count;
        return Text(std::to_string(*count)).font(Font::system(13).monospacedDigit());
    }
};

// The counter beside a part that its changes pass by.
struct CounterBeside {
    std::shared_ptr<std::optional<State<int>>> handle;
    std::shared_ptr<orvane::testing::LeafCounts> counts;
    View body(Context&) const {
        return VStack({View(Counter{handle}), View(std::make_shared<orvane::testing::CountingLeaf>(counts)).padding(2), Text("Unchanged")});
    }
};
} // namespace

// A build passes through the view around a changed counter, resolving its other parts again where
// they were: they are not compared again, and the damage is still the counter's digit.
TEST(ViewContent, AnUpdateComparesOnlyWhatChanged) {
    ManualRunLoop loop;
    auto handle = std::make_shared<std::optional<State<int>>>();
    auto counts = std::make_shared<orvane::testing::LeafCounts>();
    ViewDriver d(CounterBeside{handle, counts}, {200, 120}, Environment{}.withRunLoop(loop));
    d.update();
    d.graph().takeDamage();
    const int before = counts->compared;
    ASSERT_GT(before, 0);
    const Rect counter = d.text("10").frame();
    for (int count : {11, 12, 13}) {
        (*handle)->set(count);
        d.update();
        auto damage = d.graph().takeDamage();
        ASSERT_TRUE(damage && !damage->empty()) << count;
        for (const Rect& area : *damage) EXPECT_EQ(counter.insetBy(-2, -2).intersection(area), area) << count;
    }
    EXPECT_EQ(counts->compared, before);
}

namespace {
// A line drawn from a path of its own, in one of two directions, beside a counter.
Shape diagonal(bool rising) {
    return Shape::custom([rising](const Rect& r) {
        Path path;
        path.moveTo({r.x, rising ? r.maxY() : r.y});
        path.lineTo({r.maxX(), rising ? r.y : r.maxY()});
        return path;
    });
}

struct Diagonal {
    std::shared_ptr<std::optional<State<bool>>> handle;
    View body(Context& context) const {
        auto rising = context.state<bool>(true);
        *handle = rising;
        return diagonal(*rising).stroke(Color::black(), 2).frame(40, 40);
    }
};
} // namespace

// A shape drawn from a path of its own is repainted when it is made anew, not while a change
// beside it passes it by.
TEST(ViewContent, AnOutlineOfItsOwnRepaintsOnlyWhenMadeAnew) {
    ManualRunLoop loop;
    auto counter = std::make_shared<std::optional<State<int>>>();
    auto rising = std::make_shared<std::optional<State<bool>>>();
    ViewDriver d(HStack(VerticalAlignment::top, 10, {View(Counter{counter}), View(Diagonal{rising})}), {200, 120},
                 Environment{}.withRunLoop(loop));
    d.update();
    d.graph().takeDamage();
    const Rect counted = d.text("10").frame().insetBy(-2, -2);
    for (int count : {11, 12}) {
        (*counter)->set(count);
        d.update();
        auto damage = d.graph().takeDamage();
        ASSERT_TRUE(damage && !damage->empty()) << count;
        for (const Rect& area : *damage) EXPECT_EQ(counted.intersection(area), area) << count;
    }

    (*rising)->set(false);
    d.update();
    auto damage = d.graph().takeDamage();
    ASSERT_TRUE(damage && !damage->empty());
    Rect line = d.root().find([](const Node& n) { return std::string_view(n.kindName()) == "Shape"; }).frame();
    Rect repainted;
    for (const Rect& area : *damage) repainted = repainted.united(area);
    EXPECT_EQ(repainted.intersection(line), line);
}

namespace {
using CountingStack = orvane::testing::CountingLayout;

// A progress ring that animates how much of it shows, over a part a counting layout holds.
struct Ring {
    std::shared_ptr<std::optional<State<double>>> progress;
    std::shared_ptr<CountingStack> counting;
    View body(Context& context) const {
        auto p = context.state<double>(0.2);
        *progress = p;
        return VStack(8, {
                             Circle()
                                 .trim(0, *p)
                                 .stroke(Color::rgb(0, 0.6, 0), StrokeStyle{.lineWidth = 6, .cap = LineCap::round})
                                 .rotationEffect(Angle::degrees(-90))
                                 .animation(Animation::linear(0.2), *p)
                                 .frame(60, 60),
                             CustomLayout(counting, {Text("Below the ring"), Text("and a second line")}),
                         })
            .padding(10);
    }
};
} // namespace

// Each frame of the ring's animation repaints the ring's square and lays nothing out; a window
// shows each frame, the last one included, as a whole drawing of the tree at that moment.
TEST(ViewContent, AStrokeThatGrowsRedrawsItsRingWithoutLayingAnythingOut) {
    ManualRunLoop loop;
    auto progress = std::make_shared<std::optional<State<double>>>();
    auto counting = std::make_shared<CountingStack>();
    {
        ViewDriver d(Ring{progress, counting}, {120, 160}, Environment{}.withRunLoop(loop));
        d.update();
        d.graph().takeDamage();
        (*progress)->set(0.6);
        d.update();
        d.graph().takeDamage();
        const int measured = counting->measured;
        int frames = 0;
        for (; d.graph().isAnimating() && frames < 30; ++frames) {
            loop.advance(1.0 / 60);
            d.update();
            auto damage = d.graph().takeDamage();
            ASSERT_TRUE(damage && !damage->empty()) << "frame " << frames;
            for (const Rect& area : *damage) EXPECT_LE(area.maxY(), 90) << "the ring's square, frame " << frames;
        }
        EXPECT_GE(frames, 8);
        EXPECT_EQ(counting->measured, measured) << "nothing laid out while the ring grew";
    }

    display::HeadlessHost host(loop);
    orvane::testing::TempDirectory temp;
    auto content = std::make_shared<ViewContent>(Ring{progress, counting});
    auto window = host.createWindow(display::WindowOptions::normal("Ring", {120, 160}));
    window->setContent(content);
    window->show();
    loop.runUntilIdle();
    (*progress)->set(0.2);
    for (int frame = 0; frame < 14; ++frame) {
        loop.advance(1.0 / 60);
        EXPECT_EQ(pixelsDifferingFromAWholeDrawing(host, temp, *content, {120, 160}), 0) << "frame " << frame;
    }
    EXPECT_FALSE(content->graph().isAnimating());
}

namespace {
// A long column in a scroll view, most of it below the window, that a row at its top can push down.
struct LongColumn {
    std::shared_ptr<std::optional<State<bool>>> header;
    View body(Context& context) const {
        auto h = context.state<bool>(false);
        *header = h;
        std::vector<View> rows{*h ? Text("New").frame(200, 13) : View()};
        for (int i = 0; i < 80; ++i) rows.push_back(Text("Row " + std::to_string(i)).frame(200, 20));
        return ScrollView(VStack(0, std::move(rows)));
    }
};
} // namespace

TEST(ViewContent, RowsMovedBelowTheWindowAreNoPartOfTheDamage) {
    ManualRunLoop loop;
    auto header = std::make_shared<std::optional<State<bool>>>();
    ViewDriver d(LongColumn{header}, {200, 100}, Environment{}.withRunLoop(loop));
    d.update();
    d.graph().takeDamage();
    (*header)->set(true);
    d.update();
    // Every row moved: those out of sight would be enough areas to repaint the whole window.
    auto damage = d.graph().takeDamage();
    ASSERT_TRUE(damage) << "the areas, not the whole window";
    ASSERT_FALSE(damage->empty());
    for (const Rect& area : *damage) EXPECT_EQ(area.intersection({0, 0, 200, 100}), area) << "inside the window";
}

namespace {
// A layer kept in the window but faded out, as a page keeps one it will show again: a canvas that
// cannot tell whether its drawing changed, in a colour the test changes behind its back, under a
// clock that ticks.
struct FadedLayer {
    std::shared_ptr<std::optional<State<bool>>> shown;
    std::shared_ptr<std::optional<State<int>>> seconds;
    std::shared_ptr<bool> green;
    View body(Context& context) const {
        auto s = context.state<bool>(false);
        auto t = context.state<int>(0);
        *shown = s;
        *seconds = t;
        auto colour = green;
        View layer = Canvas([colour](DrawContext& c, Size size) {
            cairo_set_source_rgb(c.cairo(), 0, *colour ? 1 : 0, *colour ? 0 : 1);
            cairo_rectangle(c.cairo(), 0, 0, size.width, size.height);
            cairo_fill(c.cairo());
        });
        return ZStack(Alignment::center(), {layer.opacity(*s ? 1 : 0), Text("0:0" + std::to_string(*t)).frame(40, 20)}).frame(160, 100);
    }
};

double totalArea(const std::vector<Rect>& areas) {
    double sum = 0;
    for (const auto& r : areas) sum += r.area();
    return sum;
}
} // namespace

TEST(ViewContent, AFadedOutLayerIsNoPartOfTheDamageUntilItShowsAgain) {
    auto shown = std::make_shared<std::optional<State<bool>>>();
    auto seconds = std::make_shared<std::optional<State<int>>>();
    auto green = std::make_shared<bool>(false);
    {
        ManualRunLoop loop;
        ViewDriver d(FadedLayer{shown, seconds, green}, {160, 100}, Environment{}.withRunLoop(loop));
        d.update();
        d.graph().takeDamage();
        (*seconds)->set(1);
        d.update();
        auto damage = d.graph().takeDamage();
        ASSERT_TRUE(damage);
        EXPECT_GT(totalArea(*damage), 0);
        EXPECT_LE(totalArea(*damage), 60 * 40) << "only the clock, not the hidden canvas under it";
        (*shown)->set(true);
        d.update();
        damage = d.graph().takeDamage();
        ASSERT_TRUE(damage);
        EXPECT_TRUE(std::any_of(damage->begin(), damage->end(), [](const Rect& r) { return r.intersection({0, 0, 160, 100}) == Rect(0, 0, 160, 100); }))
            << "shown again, the whole layer";
    }

    // In a window: what changed under the layer while it was hidden shows when it comes back.
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    orvane::testing::TempDirectory temp;
    auto content = std::make_shared<ViewContent>(FadedLayer{shown, seconds, green});
    auto window = host.createWindow(display::WindowOptions::normal("Faded", {160, 100}));
    window->setContent(content);
    window->show();
    loop.runUntilIdle();
    (*shown)->set(true);
    loop.runUntilIdle();
    EXPECT_EQ(pixelOf(host.writeVisibleWindows(temp.path()).at(0), 5, 5), 0xff0000ffu);
    (*shown)->set(false);
    loop.runUntilIdle();
    *green = true;
    (*seconds)->set(2);
    loop.runUntilIdle();
    EXPECT_EQ(pixelsDifferingFromAWholeDrawing(host, temp, *content, {160, 100}), 0);
    (*shown)->set(true);
    loop.runUntilIdle();
    EXPECT_EQ(pixelOf(host.writeVisibleWindows(temp.path()).at(0), 5, 5), 0xff00ff00u);
    EXPECT_EQ(pixelsDifferingFromAWholeDrawing(host, temp, *content, {160, 100}), 0);
}

namespace {
// A clock counting on a plain background, from the window's leading edge.
struct CountingClock {
    std::shared_ptr<std::optional<State<std::string>>> handle;
    static Font font() { return Font::named("Caprasimo-Regular", 40).monospacedDigit(); }
    View body(Context& context) const {
        auto shown = context.state<std::string>("12:34");
        *handle = shown;
        return ZStack(Alignment::leading(), {Rectangle().fill(Color::rgb(1, 1, 1)), Text(*shown).font(font()).foreground(Color::rgb(0, 0, 0))})
            .frame(200, 80);
    }
};

double clockWidth(const std::string& text) {
    ViewDriver d(Text(text).font(CountingClock::font()).fixedSize(), {400, 100});
    return d.root().find([](const Node& n) { return n.kind() == NodeKind::text; }).frame().width;
}
} // namespace

TEST(ViewContent, ACountingTextRepaintsOnlyTheCharactersThatChanged) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    orvane::testing::TempDirectory temp;
    auto handle = std::make_shared<std::optional<State<std::string>>>();
    auto content = std::make_shared<ViewContent>(CountingClock{handle});
    auto window = host.createWindow(display::WindowOptions::normal("Clock", {200, 80}));
    window->setContent(content);
    window->show();
    loop.runUntilIdle();
    struct Case {
        const char* to;
        const char* repainted;   // for each character: whether it repaints
    };
    const Case cases[] = {
        {"12:35", "....x"},
        {"12:40", "...xx"},
        {"10:00", ".x.x."},
        {"09:59", "xx.xx"},
        {"9:59", "xxxx"},       // one character fewer: every place moves
        {"19:59", "xxxxx"},
    };
    for (const auto& c : cases) {
        (*handle)->set(c.to);
        loop.runUntilIdle();
        const std::string text = c.to;
        const auto& damage = window->lastDamage();
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The middle of each character's place on the line.
            Point middle{(clockWidth(text.substr(0, i)) + clockWidth(text.substr(0, i + 1))) / 2, 40};
            bool repainted = std::any_of(damage.begin(), damage.end(), [&](const Rect& r) { return r.contains(middle); });
            EXPECT_EQ(repainted, c.repainted[i] == 'x') << c.to << ", character " << i;
        }
        EXPECT_EQ(pixelsDifferingFromAWholeDrawing(host, temp, *content, {200, 80}), 0) << c.to;
    }
}

namespace {

// Reads what the program hands down, as a page does, and counts its own updates.
struct ProgramValuesProbe {
    std::shared_ptr<Environment> seen;
    std::shared_ptr<int> bodies;
    View body(Context& context) const {
        *seen = context.environment();
        ++*bodies;
        return Rectangle().fill(Color::rgb(0, 0, 1)).frame(60, 40);
    }
};

struct ProgramValuesWindow {
    std::shared_ptr<Environment> seen = std::make_shared<Environment>();
    std::shared_ptr<int> bodies = std::make_shared<int>(0);
    std::shared_ptr<display::Window> window;
};

} // namespace

TEST(ViewContent, EveryWindowTakesTheProgramsValuesUnlessItsContentSetsItsOwn) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    auto& program = ApplicationEnvironment::shared();
    std::vector<std::string> opened;
    Signal<bool> activation;
    auto open = [&](Environment own) {
        ProgramValuesWindow made;
        made.window = host.createWindow(display::WindowOptions::normal("Probe", {60, 40}));
        made.window->setContent(std::make_shared<ViewContent>(ProgramValuesProbe{made.seen, made.bodies}, own));
        made.window->show();
        loop.runUntilIdle();
        return made;
    };
    auto before = open({});
    program.setOpenURL([&](const std::string& url) { opened.push_back(url); });
    program.setActivation(&activation);
    program.setDynamicTypeSize(DynamicTypeSize::accessibility1);
    loop.runUntilIdle();
    Environment own;
    std::vector<std::string> ownOpened;
    own.openURL = [&](const std::string& url) { ownOpened.push_back(url); };
    own.set<DynamicTypeSizeKey>(DynamicTypeSize::small);
    auto owning = open(own);
    auto after = open({});

    for (auto* made : {&before, &after}) {
        ASSERT_TRUE(made->seen->openURL);
        made->seen->openURL("https://example.org/privacy/");
        EXPECT_EQ(made->seen->get<ApplicationActivationKey>(), &activation);
        EXPECT_EQ(dynamicTypeSize(*made->seen), DynamicTypeSize::accessibility1);
    }
    EXPECT_EQ(opened.size(), 2u);
    owning.seen->openURL("mailto:hello@example.org");
    EXPECT_EQ(ownOpened, std::vector<std::string>{"mailto:hello@example.org"});
    EXPECT_EQ(dynamicTypeSize(*owning.seen), DynamicTypeSize::small);
    EXPECT_EQ(owning.seen->get<ApplicationActivationKey>(), &activation);

    // A new text size reaches the open windows at once.
    program.setDynamicTypeSize(DynamicTypeSize::large);
    loop.runUntilIdle();
    EXPECT_EQ(dynamicTypeSize(*before.seen), DynamicTypeSize::large);
    EXPECT_EQ(dynamicTypeSize(*owning.seen), DynamicTypeSize::small);

    program.reset();
    loop.runUntilIdle();
    EXPECT_FALSE(after.seen->openURL);
    EXPECT_EQ(after.seen->get<ApplicationActivationKey>(), nullptr);
}

namespace {

// A swatch that counts how often it is built.
struct CountingSwatch {
    std::shared_ptr<std::optional<State<bool>>> handle;
    std::shared_ptr<int> bodies;
    View body(Context& context) const {
        ++*bodies;
        auto red = context.state<bool>(true);
        *handle = red;
        return Rectangle().fill(*red ? Color::rgb(1, 0, 0) : Color::rgb(0, 1, 0)).frame(60, 40);
    }
};

} // namespace

TEST(ViewContent, AHiddenWindowDoesNoViewWorkAndCatchesUpWhenShown) {
    ManualRunLoop loop;
    display::HeadlessHost host(loop);
    auto handle = std::make_shared<std::optional<State<bool>>>();
    auto bodies = std::make_shared<int>(0);
    auto content = std::make_shared<ViewContent>(CountingSwatch{handle, bodies});
    auto window = host.createWindow(display::WindowOptions::normal("Swatch", {60, 40}));
    window->setContent(content);
    window->show();
    loop.runUntilIdle();
    ASSERT_EQ(window->drawCount(), 1);
    const int built = *bodies;

    window->hide();
    for (bool red : {false, true, false}) {
        (*handle)->set(red);
        loop.runUntilIdle();
        window->displayIfNeeded();
    }
    EXPECT_EQ(window->drawCount(), 1);
    EXPECT_EQ(*bodies, built);

    window->show();
    loop.runUntilIdle();
    EXPECT_EQ(window->drawCount(), 2);
    EXPECT_EQ(*bodies, built + 1);
    orvane::testing::TempDirectory temp;
    EXPECT_EQ(pixelOf(host.writeVisibleWindows(temp.path()).at(0), 30, 20), 0xff00ff00u);
}

} // namespace view_content_test
