// View trees and scenes in real windows of the X server: what the server shows is read back and
// written to display-screenshots/ for a person to look at.

#include "X11Fixture.h"

#include "platform/scene/FrameTicker.h"
#include "platform/scene/SceneContent.h"
#include "platform/scene/ShapeNode.h"
#include "platform/scene/SpriteNode.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/AccessibilityTree.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewDriver.h"

#include <algorithm>
#include <iterator>

namespace hosted_content_test {

using namespace orvane::platform;
using namespace orvane::platform::display;
using orvane::testing::near;
using orvane::testing::X11Fixture;

namespace {

const ui::Color ink = ui::Color::hex("#101510");
const ui::Color cream = ui::Color::hex("#F5EAD8");
const ui::Color moss = ui::Color::hex("#AEBF92");

ui::Font figtree(const char* style, double size) { return ui::Font::named(std::string("Figtree-") + style, size); }

ui::View pill(const char* title, ui::Color fill, ui::Color text) {
    return ui::Text(title)
        .font(figtree("SemiBold", 13))
        .foreground(text)
        .padding(ui::Edges::horizontal, 16)
        .frame({.height = 30})
        .background(fill, ui::Capsule());
}

// A timer card for the normal window.
ui::View timerCard() {
    std::vector<ui::View> marks;
    for (int i = 0; i < 4; ++i) marks.push_back(ui::Capsule().fill(i < 2 ? moss : ink.opacity(0.15)).frame(28, 6));
    return ui::ZStack({
        ui::View(cream),
        ui::VStack(10, {
            ui::Text("Reading · Deep work").font(figtree("SemiBold", 13)).foreground(ink.opacity(0.7)),
            ui::Text("24:59").font(ui::Font::named("Caprasimo-Regular", 56).monospacedDigit()).foreground(ink),
            ui::HStack(6, ui::ViewList(marks)),
            ui::HStack(8, {pill("Pause", ink, cream), pill("End…", ink.opacity(0.08), ink)}),
        }),
    });
}

// A rounded card on a transparent panel.
ui::View quickPanel() {
    return ui::VStack(12, {
               ui::Text("Quick Focus").font(figtree("Bold", 15)).foreground(cream),
               ui::Text("25 min").font(ui::Font::named("Caprasimo-Regular", 34)).foreground(cream),
               pill("Start", moss, ink),
               pill("Later", cream.opacity(0.12), cream),
           })
        .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
        .background(ink, ui::RoundedRectangle(18));
}

// A small menu for the popup, its second row highlighted.
ui::View menu() {
    auto row = [](const char* title, bool selected) {
        return ui::Text(title)
            .font(figtree("Regular", 13))
            .foreground(ink)
            .padding(ui::Edges::horizontal, 10)
            .frame({.height = 26, .maxWidth = ui::infinity, .alignment = ui::Alignment::leading()})
            .background(selected ? moss.opacity(1) : cream.opacity(0), ui::RoundedRectangle(6));
    };
    return ui::VStack(2, {row("Forest", false), row("Rain", true), row("Café", false), row("None", false)}).padding(8);
}

// A meadow under a sky: the ground is at the bottom of the scene (y up) and a cloud drifts.
struct Meadow {
    scene::ScenePtr scene = scene::Scene::make({640, 400});
    scene::NodePtr cloud;

    Meadow() {
        scene->setScaleMode(scene::ScaleMode::aspectFill);
        scene->setBackgroundColor({0.55, 0.74, 0.88, 1});
        auto ground = scene::SpriteNode::make(scene::Color{0.36, 0.55, 0.30, 1}, {640, 120});
        ground->setPosition({320, 60});
        scene->addChild(ground);
        auto sun = scene::ShapeNode::ellipse({56, 56});
        sun->setFillColor({0.98, 0.85, 0.45, 1});
        sun->setStrokeColor(scene::Color::clear());
        sun->setPosition({540, 330});
        scene->addChild(sun);
        for (double x : {90.0, 150.0, 420.0, 470.0, 560.0}) {
            auto trunk = scene::SpriteNode::make(scene::Color{0.42, 0.30, 0.20, 1}, {8, 24});
            trunk->setPosition({x, 124});
            scene->addChild(trunk);
            auto crown = scene::ShapeNode::make(scene::Path::polygon({{x - 26, 130}, {x + 26, 130}, {x, 200}}));
            crown->setFillColor({0.18, 0.38, 0.22, 1});
            crown->setStrokeColor(scene::Color::clear());
            scene->addChild(crown);
        }
        auto puff = scene::ShapeNode::ellipse({110, 36});
        puff->setFillColor({1, 1, 1, 0.9});
        puff->setStrokeColor(scene::Color::clear());
        puff->setPosition({160, 320});
        cloud = puff;
        scene->addChild(puff);
    }
};

} // namespace

TEST_F(X11Fixture, ADesktopWindowShowsASceneAtTheTickersRate) {
    auto desktop = host->createWindow(WindowOptions::desktop({0, 0, 1280, 800}));
    Meadow meadow;
    auto content = std::make_shared<scene::SceneContent>(meadow.scene);
    desktop->setContent(content);
    desktop->show();
    scene::FrameTicker ticker(loop);
    ticker.setPreferredFramesPerSecond(30);
    ticker.setScene(meadow.scene);
    ticker.setTarget(content.get());
    meadow.cloud->run(scene::Action::moveBy(400, 0, 60));

    ASSERT_TRUE(spin([&] { return ticker.renderedFrameCount() >= 8 && desktop->drawCount() >= 4 && viewable(*desktop); }));
    ticker.setPaused(true);
    ASSERT_TRUE(spin([&] { return ticker.framesInFlight() == 0 && content->framesInFlight() == 0; }))
        << "every frame handed over reaches the screen";
    settle();

    auto d = static_cast<::Window>(desktop->nativeID());
    EXPECT_TRUE(near(pixelAt(d, 10, 10), 0x8cbde0ul)) << std::hex << pixelAt(d, 10, 10);    // sky at the top
    EXPECT_TRUE(near(pixelAt(d, 10, 790), 0x5c8c4dul)) << std::hex << pixelAt(d, 10, 790);  // ground at the bottom
}

TEST_F(X11Fixture, EachKindOfWindowShowsAViewTreeOrAScene) {
    auto normalOptions = WindowOptions::normal("ORVANE", {300, 200});
    normalOptions.frame = Rect{100, 450, 300, 200};
    auto normal = host->createWindow(normalOptions);
    auto panelOptions = WindowOptions::panel("Quick Focus", {160, 220});
    panelOptions.frame = Rect{460, 430, 160, 220};
    panelOptions.transparent = true;
    panelOptions.background = {0, 0, 0, 0};
    auto panel = host->createWindow(panelOptions);
    auto desktop = host->createWindow(WindowOptions::desktop({0, 0, 1280, 800}));
    auto popup = host->createWindow(WindowOptions::popup({{700, 600, 24, 24}, PopupEdge::below, 4}, {150, 128}));
    normal->setContent(std::make_shared<ui::ViewContent>(timerCard()));
    panel->setContent(std::make_shared<ui::ViewContent>(quickPanel()));
    Meadow meadow;
    desktop->setContent(std::make_shared<scene::SceneContent>(meadow.scene));
    popup->setContent(std::make_shared<ui::ViewContent>(menu()));
    for (auto& w : {desktop, normal, panel, popup}) w->show();
    ASSERT_TRUE(spin([&] {
        return !normal->needsDisplay() && !panel->needsDisplay() && !desktop->needsDisplay() && !popup->needsDisplay() &&
               viewable(*normal) && viewable(*panel) && viewable(*desktop) && viewable(*popup);
    }));
    settle();

    auto n = static_cast<::Window>(normal->nativeID());
    auto d = static_cast<::Window>(desktop->nativeID());
    auto u = static_cast<::Window>(popup->nativeID());
    EXPECT_TRUE(near(pixelAt(n, 4, 4), 0xf5ead8ul)) << std::hex << pixelAt(n, 4, 4);  // the card's cream
    EXPECT_TRUE(near(pixelAt(d, 10, 790), 0x5c8c4dul)) << std::hex << pixelAt(d, 10, 790);
    EXPECT_TRUE(near(pixelAt(u, 75, 8 + 28 + 13), 0xaebf92ul)) << std::hex << pixelAt(u, 75, 49);  // highlighted row

    screenshot(n, "view-normal");
    screenshot(static_cast<::Window>(panel->nativeID()), "view-panel");
    screenshot(d, "scene-desktop");
    screenshot(u, "view-popup");
    screenshot(DefaultRootWindow(peer), "hosted-screen");
}

} // namespace hosted_content_test

namespace hosted_content_test {

// A window whose views ask a question: an alert, or a sheet with a name field.
struct Asking {
    ui::PresentationKind kind;
    ui::View body(ui::Context& c) const {
        auto asking = c.state<bool>(true);
        auto presses = c.state<int>(0);
        ui::View page = ui::VStack({ui::Text("Presses " + std::to_string(*presses)),
                                    ui::Button("Press", [presses] { presses.set(*presses + 1); }).frame(120, 40)})
                            .frame(320, 200);
        if (kind == ui::PresentationKind::alert)
            return page.alert("Discard unsaved changes?", asking.binding(),
                              {ui::AlertButton::destructive("Discard Changes", [] {}), ui::AlertButton::cancel("Keep Editing")});
        return page.sheet(asking.binding(), [] { return ui::Text("Edit timer preset").padding(40); });
    }
};

// A window of `options` at 200, 200 whose views ask, shown with the keyboard.
std::shared_ptr<display::Window> showAsking(display::DisplayHost& host, WindowOptions options, ui::PresentationKind kind,
                                            std::shared_ptr<ui::ViewContent>& content) {
    options.frame = Rect{200, 200, 320, 200};
    auto window = host.createWindow(options);
    content = std::make_shared<ui::ViewContent>(ui::View(Asking{kind}));
    window->setContent(content);
    content->presentInWindows(host, *window);
    window->showAndActivate();
    return window;
}

TEST_F(X11Fixture, SheetsAndAlertsAreModalDialogsOfTheirWindow) {
    for (auto kind : {ui::PresentationKind::alert, ui::PresentationKind::sheet}) {
        std::shared_ptr<ui::ViewContent> content;
        auto window = showAsking(*host, WindowOptions::normal("ORVANE", {320, 200}), kind, content);
        std::shared_ptr<display::Window> dialog;
        ASSERT_TRUE(spin([&] {
            dialog = window->modalDialog();
            return dialog && viewable(*window) && viewable(*dialog) && dialog->isKey();
        }));
        settle();
        auto d = static_cast<::Window>(dialog->nativeID());
        EXPECT_TRUE(has(atomsOf(d, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));
        EXPECT_TRUE(has(atomsOf(d, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL"));
        ::Window transientFor = 0;
        EXPECT_TRUE(XGetTransientForHint(peer, d, &transientFor));
        EXPECT_EQ(transientFor, static_cast<::Window>(window->nativeID()));
        // No minimise or maximise: the dialog moves and closes only, and shows no button for
        // either, for managers that read the functions and for those that read the buttons.
        auto motif = longsOf(d, "_MOTIF_WM_HINTS");
        ASSERT_GE(motif.size(), 3u);
        EXPECT_EQ(motif[0] & 3, 3);
        EXPECT_EQ(motif[1], 4 | 32);
        EXPECT_EQ(motif[2] & (1 | 32 | 64), 0) << "decorations " << motif[2];
        // A name of its own: its question, not its window's ("ORVANE <2>" in a title bar).
        char* name = nullptr;
        ASSERT_TRUE(XFetchName(peer, d, &name) && name);
        EXPECT_EQ(std::string(name), kind == ui::PresentationKind::alert ? "Discard unsaved changes?" : "ORVANE");
        XFree(name);
        // Its title bar in the scheme its panel is drawn in (dark, as the program's is here).
        auto variant = stringOf(d, "_GTK_THEME_VARIANT");
        EXPECT_EQ(variant, "dark");

        // The panel reaches the dialog's corners: no corner shows a colour of its own, on the bare
        // server and under a compositor.
        auto cornersMatchTheBody = [&](const char* when) {
            settle();
            auto g = rootGeometry(d);
            ::Window root = DefaultRootWindow(peer);
            const std::pair<int, int> corners[] = {{2, 2}, {g.width - 3, 2}, {2, g.height - 3}, {g.width - 3, g.height - 3}};
            // A compositor that has just started paints the screen in its own time, black until
            // then, and a screen read while it repaints can catch a part not yet painted: what is
            // judged is the screen once it has shown the dialog whole, or its last look.
            unsigned long body = 0;
            std::array<unsigned long, 4> seen{};
            spin([&] {
                body = pixelAt(root, g.x + g.width / 2, g.y + 3);
                for (std::size_t i = 0; i < seen.size(); ++i) seen[i] = pixelAt(root, g.x + corners[i].first, g.y + corners[i].second);
                return body != 0 && std::all_of(seen.begin(), seen.end(), [&](unsigned long c) { return near(c, body); });
            });
            for (std::size_t i = 0; i < seen.size(); ++i) {
                auto [x, y] = corners[i];
                unsigned long corner = seen[i];
                EXPECT_TRUE(near(corner, body)) << when << ": " << std::hex << corner << " at " << std::dec << x << "," << y << " round a body of "
                                                << std::hex << body;
            }
        };
        cornersMatchTheBody("without a compositor");
        screenshot(DefaultRootWindow(peer), kind == ui::PresentationKind::alert ? "alert-window" : "sheet-window");
        if (startCompositor()) {
            dialog->setNeedsDisplay();
            ASSERT_TRUE(spin([&] { return !dialog->needsDisplay(); }));
            cornersMatchTheBody("under xcompmgr");
            stopCompositor();
        }

        // A click on the window behind reaches none of its views and brings the dialog forward; so
        // does a click on the dialog itself (away from its buttons) where the program gives the
        // dialog the keyboard on a click itself: with no window manager, and under openbox, which
        // gives a question's window type the keyboard only when asked.
        auto w = rootGeometry(static_cast<::Window>(window->nativeID()));
        auto q = rootGeometry(d);
        const char* manager = std::getenv("ORVANE_TEST_WINDOW_MANAGER");
        const bool programFocusesOnClick = !windowManagerRuns() || !manager || !*manager || std::string(manager) == "openbox";
        std::vector<Point> clicks{{double(w.x + 160), double(w.y + 120)}};
        if (programFocusesOnClick) clicks.push_back({double(q.x + 6), double(q.y + 6)});
        for (Point at : clicks) {
            ::Window other = focusAnotherProgram();
            ASSERT_TRUE(spin([&] { return !dialog->isKey() && !window->isKey(); }))
                << "before the click at " << at.x << "," << at.y << ": the dialog " << (dialog->isKey() ? "has" : "has not") << " the keyboard, "
                << "its window " << (window->isKey() ? "has" : "has not") << "; the server's focus " << std::hex << inputFocus() << ", the other program's "
                << other << ", the dialog " << d;
            click(int(at.x), int(at.y));
            ASSERT_TRUE(spin([&] { return dialog->isKey(); })) << at.x << "," << at.y;
        }
        settle();
        content->graph().update();
        auto shows = [&](const std::string& text) {
            for (auto& n : ui::Inspected(content->graph().root()).findAll([](const ui::Node& n) { return n.kind() == ui::NodeKind::text; }))
                if (n.text() == text) return true;
            return false;
        };
        EXPECT_TRUE(shows("Presses 0"));
        // Every text of the dialog shows whole ("Discard Changes" beside "Keep Editing").
        for (auto& p : content->graph().presentations())
            for (auto& n : ui::Inspected(p->graph().root()).findAll([](const ui::Node& n) { return n.kind() == ui::NodeKind::text; }))
                EXPECT_FALSE(n.isTruncated()) << n.text();
        window->close();
    }
}

// What the window manager makes of a question's hints: the actions it allows it, which are the
// buttons it draws. Asked from a window (the dashboard's) or a panel (Quick Focus's), an alert or
// a sheet moves and closes only (openbox draws a greyed maximise button for an action it does not
// allow, but no button at all for a window it allows neither; KWin reads the window's type alone
// for minimising).
TEST_F(X11Fixture, AQuestionFromAWindowOrAPanelOnlyMovesAndCloses) {
    if (!windowManagerRuns()) GTEST_SKIP() << "what a window manager allows";
    for (auto parent : {WindowKind::normal, WindowKind::panel})
        for (auto kind : {ui::PresentationKind::alert, ui::PresentationKind::sheet}) {
            SCOPED_TRACE(std::string(parent == WindowKind::normal ? "a window's " : "a panel's ") +
                         (kind == ui::PresentationKind::alert ? "alert" : "sheet"));
            std::shared_ptr<ui::ViewContent> content;
            auto window = showAsking(*host, parent == WindowKind::normal ? WindowOptions::normal("ORVANE", {320, 200}) : WindowOptions::panel("Quick Focus", {320, 200}),
                                     kind, content);
            std::shared_ptr<display::Window> dialog;
            ASSERT_TRUE(spin([&] {
                dialog = window->modalDialog();
                return dialog && viewable(*dialog);
            }));
            auto d = static_cast<::Window>(dialog->nativeID());
            ASSERT_TRUE(spin([&] { return !atomsOf(d, "_NET_WM_ALLOWED_ACTIONS").empty(); }));
            auto allowed = atomsOf(d, "_NET_WM_ALLOWED_ACTIONS");
            for (const char* action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
                EXPECT_FALSE(has(allowed, action)) << action;
            EXPECT_TRUE(has(allowed, "_NET_WM_ACTION_CLOSE"));
            EXPECT_TRUE(has(allowed, "_NET_WM_ACTION_MOVE"));
            window->close();
        }
}

TEST_F(X11Fixture, APopUpMenuIsAsWideAsItsWidestItem) {
    auto options = WindowOptions::normal("ORVANE", {320, 200});
    options.frame = Rect{200, 200, 320, 200};
    auto window = host->createWindow(options);
    std::vector<ui::MenuItem> items;
    for (const char* title : {"Personal", "ORVANE Focus Shortcut", "Enable Focus Sound", "Work"}) items.push_back(ui::MenuItem::button(title, [] {}));
    auto content = std::make_shared<ui::ViewContent>(ui::Menu("Pick", items).frame(60, 24).frame(320, 200));
    window->setContent(content);
    content->presentInWindows(*host, *window);
    window->showAndActivate();
    ASSERT_TRUE(spin([&] { return viewable(*window) && !window->needsDisplay(); }));
    auto w = rootGeometry(static_cast<::Window>(window->nativeID()));
    click(w.x + 160, w.y + 100);
    ASSERT_TRUE(spin([&] { return content->graph().presentations().size() == 1 && host->windows().size() == 2 && viewable(*host->windows().back()); }));
    settle();
    auto& menu = content->graph().presentations().front()->graph();
    menu.update();
    int texts = 0;
    for (auto& n : ui::Inspected(menu.root()).findAll([](const ui::Node& n) { return n.kind() == ui::NodeKind::text; })) {
        ++texts;
        EXPECT_FALSE(n.isTruncated()) << n.text();
    }
    EXPECT_EQ(texts, 4);
    EXPECT_GT(host->windows().back()->frame().width, 60);
    screenshot(static_cast<::Window>(host->windows().back()->nativeID()), "menu-widest-item");
}

} // namespace hosted_content_test

namespace hosted_content_test {

// A popup whose whole face is one button that asks "End this focus early?", as the tray's popover
// asks it of a running focus.
struct AskingPopup {
    std::shared_ptr<std::vector<std::string>> answers;
    ui::View body(ui::Context& c) const {
        auto asking = c.state<bool>(false);
        auto a = answers;
        return ui::Button("End Session…", [asking] { asking.set(true); })
            .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
            .background(moss)
            .alert("End this focus early?", asking.binding(),
                   {ui::AlertButton::destructive("End Focus", [a] { a->push_back("End Focus"); }),
                    ui::AlertButton::cancel("Keep Focusing", [a] { a->push_back("Keep Focusing"); })});
    }
};

// The question opens above the popup it was asked from (the screen shows it, not the popup), holds
// the pointer and the keyboard until it is answered by a click, Escape, Return or Tab and Space,
// and the popup has the keyboard again afterwards. A press beside it answers nothing.
TEST_F(X11Fixture, AQuestionAskedFromAPopupShowsAboveItAndTakesItsInput) {
    auto answers = std::make_shared<std::vector<std::string>>();
    // At the screen's right edge, under a tray icon, as the popover opens.
    auto popup = host->createWindow(WindowOptions::popup({{1240, 780, 24, 20}, PopupEdge::below, 4}, {320, 220}));
    auto content = std::make_shared<ui::ViewContent>(ui::View(AskingPopup{answers}));
    popup->setContent(content);
    content->presentInWindows(*host, *popup);
    popup->showAndActivate();
    ASSERT_TRUE(spin([&] { return viewable(*popup) && host->popupHoldsInput() && popup->isKey(); }));
    auto p = rootGeometry(static_cast<::Window>(popup->nativeID()));

    std::shared_ptr<display::Window> dialog;
    auto ask = [&] {
        dialog.reset();
        click(p.x + p.width / 2, p.y + p.height / 2);
        return spin([&] {
            dialog = popup->modalDialog();
            return dialog && viewable(*dialog) && dialog->isKey() && !dialog->needsDisplay();
        });
    };
    auto answered = [&](std::size_t count) {
        bool held = spin([&] { return answers->size() == count && !popup->modalDialog() && popup->isKey() && host->popupHoldsInput(); });
        EXPECT_TRUE(held) << answers->size() << " answers, the question " << (popup->modalDialog() ? "open" : "closed") << ", the popup "
                          << (popup->isKey() ? "with" : "without") << " the keyboard";
        return held;
    };
    auto type = [&](KeySym sym) {
        key(sym, true);
        key(sym, false);
    };

    ASSERT_TRUE(ask());
    settle();
    auto d = static_cast<::Window>(dialog->nativeID());
    auto g = rootGeometry(d);
    EXPECT_GE(g.x, 0);
    EXPECT_LE(g.x + g.width, 1280) << "the question stays on the screen";
    // What the screen shows where the question is: the question, not the popup under it.
    int x = g.x + g.width / 2, y = g.y + 12;
    EXPECT_TRUE(near(pixelAt(DefaultRootWindow(peer), x, y), pixelAt(d, x - g.x, y - g.y)))
        << std::hex << pixelAt(DefaultRootWindow(peer), x, y) << " on screen, the question draws " << pixelAt(d, x - g.x, y - g.y);
    EXPECT_FALSE(near(pixelAt(DefaultRootWindow(peer), x, y), 0xaebf92ul)) << "the popup covers the question";
    screenshot(DefaultRootWindow(peer), "question-above-popup");

    // Beside the question, on the desktop or on the popup, a press answers nothing.
    click(40, 40);
    settle();
    click(p.x + 10, p.y + p.height - 10);
    settle();
    EXPECT_TRUE(answers->empty());
    EXPECT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->modalDialog(), dialog);
    ASSERT_TRUE(spin([&] { return dialog->isKey(); }));

    type(XK_Escape);
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(answers->back(), "Keep Focusing");
    EXPECT_TRUE(popup->isVisible());

    ASSERT_TRUE(ask());
    type(XK_Return);
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(answers->back(), "Keep Focusing");

    ASSERT_TRUE(ask());
    type(XK_Tab);
    type(XK_space);
    ASSERT_TRUE(answered(3));
    EXPECT_EQ(answers->back(), "End Focus");

    ASSERT_TRUE(ask());
    settle();
    auto& question = content->graph().presentations().front()->graph();
    question.update();
    Rect end = ui::Inspected(question.root()).find([](const ui::Node& n) { return n.accessibility.label == std::optional<std::string>("End Focus"); }).frame();
    g = rootGeometry(static_cast<::Window>(dialog->nativeID()));
    click(g.x + int(end.midX()), g.y + int(end.midY()));
    ASSERT_TRUE(answered(4));
    EXPECT_EQ(answers->back(), "End Focus");
    EXPECT_TRUE(popup->isVisible());

    // Answered, the popup closes on Escape as before.
    std::vector<DismissReason> reasons;
    auto sub = popup->dismissed.connect([&](DismissReason r) { reasons.push_back(r); });
    type(XK_Escape);
    ASSERT_TRUE(spin([&] { return !reasons.empty(); }));
}

// A surface of the program and how it is put away: by Escape (the popover), hidden (Quick Focus)
// or closed (the dashboard).
enum class Away { escape, hides, closes };
struct Surface {
    const char* name;
    WindowOptions options;
    Away away;
};

// A question whose answer puts its window away: "End Focus" ends the session, and the window that
// asked hides (Quick Focus) or closes (the popover, a companion's or the dashboard's window).
struct AskingWindow {
    std::shared_ptr<std::vector<std::string>> answers;
    std::function<void()> onEnded;
    ui::View body(ui::Context& c) const {
        auto asking = c.state<bool>(false);
        auto a = answers;
        auto ended = onEnded;
        return ui::Button("End Session…", [asking] { asking.set(true); })
            .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
            .background(moss)
            .alert("End this focus early?", asking.binding(),
                   {ui::AlertButton::destructive("End Focus",
                                                 [a, ended] {
                                                     a->push_back("End Focus");
                                                     ended();
                                                 }),
                    ui::AlertButton::cancel("Keep Focusing", [a] { a->push_back("Keep Focusing"); })});
    }
};

// The question goes with the window it was asked from when its answer hides or closes that window,
// however it is answered: nothing stays on the screen, the window shown again asks nothing, and
// keys typed later answer nothing. The program that held the keyboard before has it again.
TEST_F(X11Fixture, AQuestionGoesWithTheWindowItsAnswerPutsAway) {
    enum class Answer { click, tabAndReturn, accessibleAction };
    const std::vector<Surface> surfaces{
        {"a panel that hides (Quick Focus)", [] {
             auto o = WindowOptions::panel("Quick Focus", {320, 220});
             o.hidesOnDeactivate = true;
             return o;
         }(), Away::hides},
        {"a popup that closes (the popover)", WindowOptions::popup({{1240, 780, 24, 20}, PopupEdge::below, 4}, {320, 220}), Away::closes},
        {"a window that closes (the dashboard)", WindowOptions::normal("Dashboard", {320, 220}), Away::closes},
    };
    auto type = [&](KeySym sym) {
        key(sym, true);
        key(sym, false);
    };
    auto focusHolder = [&] {
        ::Window w = 0;
        int revert;
        XGetInputFocus(peer, &w, &revert);
        return w;
    };
    for (const auto& surface : surfaces)
        for (Answer answer : {Answer::click, Answer::tabAndReturn, Answer::accessibleAction}) {
            SCOPED_TRACE(std::string(surface.name) + ", answered by " +
                         (answer == Answer::click ? "a click" : answer == Answer::tabAndReturn ? "Tab and Return" : "the accessible action"));
            ::Window other = focusAnotherProgram();
            ASSERT_TRUE(spin([&] { return focusHolder() == other; }));
            auto answers = std::make_shared<std::vector<std::string>>();
            std::shared_ptr<display::Window> window = host->createWindow(surface.options);
            std::weak_ptr<display::Window> weak = window;
            auto putAway = [weak, away = surface.away] {
                if (auto w = weak.lock()) away == Away::hides ? w->hide() : w->close();
            };
            auto content = std::make_shared<ui::ViewContent>(ui::View(AskingWindow{answers, putAway}));
            window->setContent(content);
            content->presentInWindows(*host, *window);
            window->showAndActivate();
            // Drawn before it is clicked: the first window of a run lays out its views slowly on a
            // busy machine, and a click before that finds no button.
            ASSERT_TRUE(spin([&] { return viewable(*window) && window->isKey() && !window->needsDisplay(); }));
            auto w = rootGeometry(static_cast<::Window>(window->nativeID()));
            click(w.x + w.width / 2, w.y + w.height / 2);
            std::shared_ptr<display::Window> dialog;
            ASSERT_TRUE(spin([&] {
                dialog = window->modalDialog();
                return dialog && viewable(*dialog) && dialog->isKey() && !dialog->needsDisplay();
            }));
            auto question = static_cast<::Window>(dialog->nativeID());
            auto& graph = content->graph().presentations().front()->graph();
            graph.update();
            ui::Node* end = &ui::Inspected(graph.root()).find([](const ui::Node& n) { return n.accessibility.label == std::optional<std::string>("End Focus"); }).node();
            switch (answer) {
            case Answer::click: {
                auto g = rootGeometry(question);
                Rect frame = end->frame();
                click(g.x + int(frame.midX()), g.y + int(frame.midY()));
                break;
            }
            case Answer::tabAndReturn:
                type(XK_Tab);
                type(XK_Return);
                break;
            case Answer::accessibleAction: EXPECT_TRUE(ui::accessibilityActivate(graph, end)); break;
            }
            ASSERT_TRUE(spin([&] { return !answers->empty(); }));
            EXPECT_EQ(answers->front(), "End Focus");
            EXPECT_TRUE(dialog->isClosed()) << "the question stays open";
            EXPECT_TRUE(content->graph().presentations().empty());
            settle();
            XWindowAttributes a{};
            bool exists = XGetWindowAttributes(peer, question, &a);
            EXPECT_FALSE(exists && a.map_state != IsUnmapped) << "the question is still mapped";
            EXPECT_TRUE(spin([&] { return focusHolder() == other; })) << "the keyboard went to " << focusHolder() << ", not back to " << other;
            if (surface.away == Away::hides) {
                // Shown again, it asks nothing, and Return there answers no old question.
                window->showAndActivate();
                ASSERT_TRUE(spin([&] { return viewable(*window) && window->isKey(); }));
                settle();
                EXPECT_FALSE(window->modalDialog());
                EXPECT_TRUE(content->graph().presentations().empty());
                type(XK_Return);
                settle();
                EXPECT_EQ(answers->size(), 1u);
            }
            window->close();
            XDestroyWindow(peer, other);
            settle();
        }
}

// A panel a person works from the keyboard: a menu and a question, each opened from its control.
struct KeyboardPanel {
    std::shared_ptr<std::vector<std::string>> answers;
    ui::View body(ui::Context& c) const {
        auto asking = c.state<bool>(false);
        auto a = answers;
        return ui::VStack(8, {
                                 ui::Button("Choose tree", [] {}),
                                 ui::Menu("Project: Work", {ui::MenuItem::button("Work", [a] { a->push_back("Work"); }),
                                                            ui::MenuItem::button("Thesis", [a] { a->push_back("Thesis"); })}),
                                 ui::Button("End Session…", [asking] { asking.set(true); }),
                             })
            .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
            .background(moss)
            .alert("End this focus early?", asking.binding(),
                   {ui::AlertButton::destructive("End Focus", [a] { a->push_back("End Focus"); }),
                    ui::AlertButton::cancel("Keep Focusing", [a] { a->push_back("Keep Focusing"); })});
    }
};

// A menu or a question opened from the keyboard and closed with Escape leaves the keyboard on the
// control that opened it, in the window, which holds the keyboard again.
TEST_F(X11Fixture, EscapeFromAMenuOrAQuestionLeavesTheKeyboardOnItsControl) {
    auto answers = std::make_shared<std::vector<std::string>>();
    auto options = WindowOptions::panel("Quick Focus", {320, 220});
    options.hidesOnDeactivate = true;
    auto window = host->createWindow(options);
    auto content = std::make_shared<ui::ViewContent>(ui::View(KeyboardPanel{answers}));
    window->setContent(content);
    content->presentInWindows(*host, *window);
    window->showAndActivate();
    ASSERT_TRUE(spin([&] { return viewable(*window) && window->isKey(); }));
    auto type = [&](KeySym sym) {
        key(sym, true);
        key(sym, false);
    };
    auto& graph = content->graph();
    auto focusedName = [&] {
        ui::Node* n = graph.focusedNode();
        return n ? ui::accessibleName(*n) : std::string();
    };
    for (const char* control : {"Project: Work", "End Session…"}) {
        SCOPED_TRACE(control);
        for (int tabs = 0; tabs < 6 && focusedName() != control; ++tabs) {
            type(XK_Tab);
            settle();
        }
        ASSERT_EQ(focusedName(), control);
        type(XK_Return);
        ASSERT_TRUE(spin([&] { return graph.presentations().size() == 1; }));
        settle();
        // The question is a window the manager gives the keyboard to as it maps it, as a person
        // sees it come: Escape is typed once it has it.
        if (std::string(control) == "End Session…") {
            ASSERT_TRUE(spin([&] {
                ::Window f = inputFocus();
                return f != None && f != PointerRoot && f != static_cast<::Window>(window->nativeID());
            })) << "the question never took the keyboard";
        }
        type(XK_Escape);
        EXPECT_TRUE(spin([&] { return graph.presentations().empty() && window->isKey() && focusedName() == control; }))
            << "the keyboard is on \"" << focusedName() << "\", the window " << (window->isKey() ? "with" : "without") << " it";
        EXPECT_TRUE(answers->empty() || answers->back() == "Keep Focusing");
    }
}

} // namespace hosted_content_test

namespace hosted_content_test {

// Which window holds the keyboard as each surface is shown, and where a typed key lands, and where
// it goes back as the surface is put away, after what came before it: another program holding the
// keyboard, keys typed there after keys typed into a window of ours, a question asked and answered
// in between. Quick Focus comes three ways: the program's own doing (a menu command), its hot key,
// and a later start's request (`--quick-focus`), which reaches the program on a later turn than
// any key it saw. The popover comes from the program's own doing and from a shell's menu, whose
// own surface holds the keyboard as the popover opens (GNOME's stage while "Open ORVANE" is
// chosen): the keyboard goes back to no such surface, but to the person's window before it, also
// where a busy program never heard the manager name that window (alone on screen, or after one it
// did hear named). The other program dates its user's input as toolkits do (_NET_WM_USER_TIME),
// which window managers that guard the keyboard weigh an activation against.
TEST_F(X11Fixture, TheKeyboardGoesToEachSurfaceAndBackWhereItCameFrom) {
    enum class Before { anotherProgram, keysInOursThenInAnother, oneUnheard, anotherThenOneUnheard };
    enum class Way { ownDoing, hotKey, laterStart, shellMenu };
    struct Row {
        Surface surface;
        Way way;
    };
    auto quickFocus = [] {
        auto o = WindowOptions::panel("Quick Focus", {320, 220});
        o.hidesOnDeactivate = true;
        return o;
    };
    const std::vector<Row> rows{
        {{"the popover", WindowOptions::popup({{1240, 780, 24, 20}, PopupEdge::below, 4}, {320, 220}), Away::escape}, Way::ownDoing},
        {{"the popover from a shell's menu", WindowOptions::popup({{1240, 780, 24, 20}, PopupEdge::below, 4}, {320, 220}), Away::escape}, Way::shellMenu},
        {{"Quick Focus", quickFocus(), Away::hides}, Way::ownDoing},
        {{"Quick Focus by its hot key", quickFocus(), Away::hides}, Way::hotKey},
        {{"Quick Focus by a later start", quickFocus(), Away::hides}, Way::laterStart},
        {{"the dashboard", WindowOptions::normal("Dashboard", {320, 220}), Away::closes}, Way::ownDoing},
    };
    auto type = [&](KeySym sym) { key(sym, true), key(sym, false); };
    auto keyboardWith = [&](::Window other) {
        return spin([&] { return inputFocus() == other && activeWindow() == other; }) && windowManagerCaughtUp(other);
    };
    // Keys that reach a window of ours and that nothing there uses.
    std::vector<std::pair<display::Window*, std::uint32_t>> oursHeard;
    display::Window::unhandledKeyHandler() = [&](display::Window& w, const KeyEvent& k) {
        if (k.kind == KeyEvent::Kind::press) oursHeard.push_back({&w, k.keysym});
        return false;
    };
    struct Unhook {
        ~Unhook() { display::Window::unhandledKeyHandler() = nullptr; }
    } unhook;
    std::function<void()> onHotKey;
    auto hotKey = host->createHotKey(HotKeyCombo::quickFocus(), [&] {
        if (onHotKey) onHotKey();
    });
    hotKey->registerHotKey();
    auto unheard = [](Before b) { return b == Before::oneUnheard || b == Before::anotherThenOneUnheard; };
    const std::vector<std::pair<Before, const char*>> befores{
        {Before::anotherProgram, ", after another program"},
        {Before::keysInOursThenInAnother, ", after keys in ours, then in another"},
        {Before::oneUnheard, ", after another program the program had not heard of as the shell's menu opened, under a panel"},
        {Before::anotherThenOneUnheard, ", after another program, then one the program had not heard of as the shell's menu opened"},
    };
    for (const auto& [surface, way] : rows)
        for (const auto& [before, beforeName] : befores)
            // Without a window manager nobody chooses where the keyboard goes. Only a shell's
            // surface leaves the program to know where the person was before it.
            if ((way != Way::shellMenu || windowManagerRuns()) && (way == Way::shellMenu || !unheard(before)))
            for (bool questionBetween : {false, true}) {
                SCOPED_TRACE(std::string(surface.name) + beforeName + (questionBetween ? ", a question answered between" : ""));
                ::Window firstOther = None;
                if (before == Before::anotherThenOneUnheard) {
                    firstOther = focusAnotherProgram();
                    ASSERT_TRUE(keyboardWith(firstOther));
                    settle();
                }
                // A panel docked above the windows, which nobody types in.
                ::Window panel = None;
                if (before == Before::oneUnheard) {
                    panel = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 1280, 24, 0, 0, 0);
                    Atom dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
                    XChangeProperty(peer, panel, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
                    XMapWindow(peer, panel);
                    ASSERT_TRUE(spin([&] { return !longsOf(panel, "WM_STATE").empty() && attributes(panel).map_state == IsViewable; }));
                }
                // The program, busy, is not run again until the shell's menu holds the keyboard:
                // the manager named the (next) program's window meanwhile.
                programHeld = unheard(before);
                TypingProgram other;
                focusATypingProgram(other);
                ASSERT_TRUE(keyboardWith(other.window));
                if (before == Before::keysInOursThenInAnother) {
                    auto earlier = host->createWindow(WindowOptions::normal("Earlier", {200, 120}));
                    ASSERT_TRUE(activate(*earlier));
                    type(XK_a);
                    ASSERT_TRUE(spin([&] { return !oursHeard.empty() && oursHeard.back().first == earlier.get(); }))
                        << "the key typed into ours went to " << other.keys;
                    earlier->close();
                    ASSERT_TRUE(keyboardWith(other.window));
                    type(XK_b);
                    ASSERT_TRUE(spin([&] { return other.keys == "b"; })) << "the other program heard \"" << other.keys << "\"";
                    ASSERT_TRUE(windowManagerCaughtUp(other.window));
                }
                auto answers = std::make_shared<std::vector<std::string>>();
                std::shared_ptr<display::Window> window = host->createWindow(surface.options);
                auto content = std::make_shared<ui::ViewContent>(ui::View(AskingWindow{answers, [] {}}));
                window->setContent(content);
                content->presentInWindows(*host, *window);
                bool asked = false;
                ::Window shellSurface = None;
                switch (way) {
                case Way::shellMenu: {
                    // The shell's own surface, out of the manager's hands, takes the keyboard for
                    // its menu; the menu's item opens the popover.
                    XSetWindowAttributes a{};
                    a.override_redirect = True;
                    shellSurface = XCreateWindow(peer, DefaultRootWindow(peer), -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                                 CWOverrideRedirect, &a);
                    XMapWindow(peer, shellSurface);
                    XSetInputFocus(peer, shellSurface, RevertToParent, CurrentTime);
                    XSync(peer, False);
                    ASSERT_TRUE(spin([&] { return inputFocus() == shellSurface; }));
                    // The manager has taken in the surface's focus, as the person chooses the item.
                    ASSERT_TRUE(windowManagerCaughtUp(other.window));
                    programHeld = false;
                    settle();
                    window->showAndActivate(), asked = true;
                    break;
                }
                case Way::ownDoing: window->showAndActivate(), asked = true; break;
                case Way::hotKey:
                    onHotKey = [&] { window->showAndActivate(), asked = true; };
                    pressQuickFocusHotKey();
                    break;
                case Way::laterStart:
                    // The start's request arrives with nothing of the desktop's to date it.
                    loop.post([&] { host->runForLaunch({}, [&] { window->showAndActivate(), asked = true; }); });
                    break;
                }
                ::Window ours = static_cast<::Window>(window->nativeID());
                // The window manager names a window it manages active; a popup it does not manage
                // holds the keyboard by the X focus alone.
                const bool managed = !attributes(ours).override_redirect;
                EXPECT_TRUE(spin([&] { return asked && viewable(*window) && window->isKey() && (!managed || activeWindow() == ours) && !window->needsDisplay(); }))
                    << "the keyboard is on " << inputFocus() << ", the active window " << activeWindow() << ", ours " << ours << ", the other program's " << other.window
                    << (has(atomsOf(ours, "_NET_WM_STATE"), "_NET_WM_STATE_DEMANDS_ATTENTION") ? "; ours asks for attention" : "");
                onHotKey = nullptr;
                // A key typed now lands in it, not in the other program.
                std::size_t heard = oursHeard.size();
                type(XK_x);
                EXPECT_TRUE(spin([&] { return oursHeard.size() > heard && oursHeard.back() == std::pair{window.get(), std::uint32_t(XK_x)}; }))
                    << "the key went elsewhere; the other program heard \"" << other.keys << "\"";
                if (HasFailure()) {
                    window->close();
                    XDestroyWindow(peer, other.window);
                    if (firstOther) XDestroyWindow(peer, firstOther);
                    if (panel) XDestroyWindow(peer, panel);
                    settle();
                    return;
                }
                if (questionBetween) {
                    auto w = rootGeometry(ours);
                    click(w.x + w.width / 2, w.y + w.height / 2);
                    std::shared_ptr<display::Window> dialog;
                    ASSERT_TRUE(spin([&] {
                        dialog = window->modalDialog();
                        return dialog && viewable(*dialog) && dialog->isKey();
                    }));
                    type(XK_Escape);
                    ASSERT_TRUE(spin([&] { return answers->size() == 1 && !window->modalDialog() && window->isKey(); }))
                        << "the window " << (window->isKey() ? "with" : "without") << " the keyboard, which is on " << inputFocus();
                }
                switch (surface.away) {
                case Away::escape: type(XK_Escape); break;
                case Away::hides: window->hide(); break;
                case Away::closes: window->close(); break;
                }
                EXPECT_TRUE(spin([&] { return !window->isVisible() && inputFocus() == other.window; }))
                    << "the keyboard went to " << inputFocus() << ", not back to " << other.window;
                // And a key typed then lands there.
                std::string had = other.keys;
                type(XK_y);
                EXPECT_TRUE(spin([&] { return other.keys == had + "y"; })) << "the other program heard \"" << other.keys << "\"";
                onPeerEvent = nullptr;
                window->close();
                XDestroyWindow(peer, other.window);
                if (shellSurface) XDestroyWindow(peer, shellSurface);
                if (firstOther) XDestroyWindow(peer, firstOther);
                if (panel) XDestroyWindow(peer, panel);
                settle();
            }
}

} // namespace hosted_content_test

namespace hosted_content_test {

// A window shown for a start the desktop ran takes the keyboard as that start's: the window
// manager is told the start's id on the window, and the start's notification is ended once,
// whichever way the start ends: a window shown, nothing shown, Quick Focus holding the keyboard
// put away (the keyboard given back ends no start by itself), or put away for the dashboard.
TEST_F(X11Fixture, AWindowShownForAStartTakesTheKeyboardAsItsAndEndsItsNotification) {
    std::vector<std::string> ended;
    std::string piece;
    XSelectInput(peer, DefaultRootWindow(peer), PropertyChangeMask);
    ::Window other = focusAnotherProgram();
    ASSERT_TRUE(spin([&] { return inputFocus() == other; }));
    onPeerEvent = [&](XEvent& e) {
        if (e.type != ClientMessage || e.xclient.format != 8) return;
        if (e.xclient.message_type == atom("_NET_STARTUP_INFO_BEGIN")) piece.clear();
        else if (e.xclient.message_type != atom("_NET_STARTUP_INFO")) return;
        piece.append(e.xclient.data.b, 20);
        if (auto end = piece.find('\0'); end != std::string::npos) ended.push_back(piece.substr(0, end));
    };
    auto panel = host->createWindow(WindowOptions::panel("Quick Focus", {320, 220}));
    auto dashboard = host->createWindow(WindowOptions::normal("Dashboard", {320, 220}));
    enum class Ends { showingQuickFocus, showingNothing, hidingQuickFocus, hidingQuickFocusForTheDashboard };
    struct Case {
        const char* name;
        LaunchActivation start;
        Ends ends;
        std::string removed;
    };
    const Case cases[] = {
        {"Quick Focus shown", {"orvane-test/\"quick\" focus_TIME0", "token"}, Ends::showingQuickFocus, "remove: ID=\"orvane-test/\\\"quick\\\" focus_TIME0\""},
        {"nothing shown", {"", "nothing-shown"}, Ends::showingNothing, "remove: ID=\"nothing-shown\""},
        {"Quick Focus put away", {"orvane-test/hide_TIME0", ""}, Ends::hidingQuickFocus, "remove: ID=\"orvane-test/hide_TIME0\""},
        {"Quick Focus put away for the dashboard", {"orvane-test/dashboard_TIME0", ""}, Ends::hidingQuickFocusForTheDashboard,
         "remove: ID=\"orvane-test/dashboard_TIME0\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ends == Ends::hidingQuickFocus || c.ends == Ends::hidingQuickFocusForTheDashboard) {
            panel->showAndActivate();
            ASSERT_TRUE(spin([&] { return panel->isKey(); }));
        }
        ended.clear();
        host->runForLaunch(c.start, [&] {
            switch (c.ends) {
            case Ends::showingQuickFocus: panel->showAndActivate(); break;
            case Ends::showingNothing: break;
            case Ends::hidingQuickFocus: panel->hide(); break;
            case Ends::hidingQuickFocusForTheDashboard:
                panel->hide();
                dashboard->showAndActivate();
                break;
            }
        });
        EXPECT_TRUE(spin([&] { return ended.size() == 1; })) << ended.size() << " ends";
        EXPECT_EQ(ended, std::vector<std::string>{c.removed});
        display::Window* shown = c.ends == Ends::showingQuickFocus ? panel.get() : c.ends == Ends::hidingQuickFocusForTheDashboard ? dashboard.get() : nullptr;
        if (shown) {
            EXPECT_TRUE(spin([&] { return shown->isKey(); }));
            if (windowManagerRuns()) {
                EXPECT_EQ(stringOf(static_cast<::Window>(shown->nativeID()), "_NET_STARTUP_ID"), c.start.startupId);
            }
        }
        settle();
        EXPECT_EQ(ended.size(), 1u) << "the start was ended " << ended.size() << " times";
        panel->hide();
        dashboard->hide();
        settle();
    }
    onPeerEvent = nullptr;
    XDestroyWindow(peer, other);
}

} // namespace hosted_content_test
