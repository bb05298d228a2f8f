// The dashboard window on the headless display: where requests open it, how they reach the open
// window, and how unsaved edits hold a request or a close back.

#include "ShellFixture.h"
#include "WindowProbe.h"

#include "app/windows/DashboardWindowController.h"
#include "app/windows/DeferredWindowResize.h"
#include "platform/display/Window.h"
#include "platform/scene/Renderer.h"
#include "platform/scene/SpriteNode.h"
#include "platform/scene/Texture.h"
#include "platform/scene/TextureImpl.h"
#include "platform/ui/Text.h"
#include "ui/editors/ProjectEditorState.h"
#include "ui/editors/TimerPresetEditorState.h"
#include "wallpaper/scene/ForestSceneCaches.h"

#include <limits>

namespace dashboard_window_test {

using namespace orvane;
using namespace orvane::testing;
using platform::display::Rect;
using platform::display::Size;
using Destination = DashboardNavigationState::Destination;

namespace {

// Drives a DashboardWindowController on the headless host and reads the result back from the
// window's own node tree. A test asks for a destination with show(), runs turn() so queued work is
// carried out, then compares section(), page() and the navigation revision. Edits are planted
// straight into the editors' state by editProject() and openPreset(), which is what makes a later
// request or close stop and ask. The controller outlives its window: closing drops the window and
// its editors, while the navigation state carries over to the next window. The last tests exercise
// DeferredWindowResize alone, on a run loop turned by hand.
struct DashboardWindow : ShellFixture {
    std::unique_ptr<DashboardWindowController> dashboard;
    std::vector<bool> opened;

    void SetUp() override {
        ShellFixture::SetUp();
        dashboard = std::make_unique<DashboardWindowController>(*controller, *host, engine.loop, nullptr,
                                                                std::weak_ptr<FennoluxPetWindowController>(), [] {},
                                                                [] {}, [] {});
        // Every notification is kept in order, repeats included, so a test can tell a window
        // brought forward (a second true) from one that closed (false).
        dashboard->onWindowOpenChanged = [this](bool open) { opened.push_back(open); };
    }
    void TearDown() override {
        // The controller was given references to the base fixture's controller, host and loop, so
        // it goes before the base takes those down.
        dashboard.reset();
        ShellFixture::TearDown();
    }

    // Needs an open window, since it dereferences the pointer. Tests that expect the window gone
    // ask dashboard->window() instead.
    platform::display::Window& window() { return *dashboard->window(); }
    std::int64_t revision() { return dashboard->navigationState().revision().get(); }
    // The section whose page the window shows ("Today" for either focus page too).
    std::string section() {
        // Goes by the page identifiers found in the tree, not by the navigation state, so it tells
        // what is really shown. The first match wins, and an empty string means no known page is
        // there.
        for (DashboardSection s : allDashboardSections)
            if (showsPage("dashboard." + std::string(toString(s)))) return std::string(title(s));
        // A running or finished session puts a focus page in place of the Today page, under an
        // identifier of its own, so the loop above finds nothing then.
        for (const char* focusPage : {"dashboard.focusInProgress", "dashboard.focusComplete"})
            if (showsPage(focusPage)) return "Today";
        return "";
    }
    // The settings page shown, by its title.
    std::string page() {
        for (DashboardSettingsSection s : allDashboardSettingsSections)
            if (showsPage("dashboard.settings." + std::string(toString(s)))) return std::string(title(s));
        return "";
    }
    // Searches the whole tree for a node with exactly this identifier. Content that is not a
    // ViewContent counts as not showing the page.
    bool showsPage(const std::string& identifier) {
        auto content = std::dynamic_pointer_cast<platform::ui::ViewContent>(window().content());
        if (!content) return false;
        // Brings the tree up to date first; otherwise the search could see the nodes from before
        // the last state change.
        content->graph().update();
        return static_cast<bool>(platform::ui::Inspected(content->graph().root()).find([&](const platform::ui::Node& n) {
            return n.accessibility.identifier == identifier;
        }));
    }
    // The project editor with a change not saved yet.
    void editProject() {
        auto& editor = *dashboard->projectEditorState();
        auto draft = ProjectDraft::newProject(engine.now());
        // The original is stored before the rename, so the two drafts differ by the name alone.
        // That difference is the unsaved change, and discarding goes back to this original.
        editor.originalDraft.set(draft);
        draft.project.name = "Thesis";
        editor.draft.set(draft);
    }
    // Opens the first timer preset in its editor. Left unchanged, the draft may be closed without
    // a question; renamed to "Long days", it holds requests and closes back.
    void openPreset(bool changed) {
        auto& editor = *dashboard->timerEditorState();
        editor.begin(controller->timerPresets().get().front(), false);
        if (changed) editor.draft.modify([](auto& preset) { preset->name = "Long days"; });
    }
    // The visible area equals the full frame, so the sizes a test expects follow from this one
    // rectangle with no panel to subtract.
    static platform::display::Screen screenWith(Rect visible) {
        platform::display::Screen s;
        s.displayNumber = 7;
        s.frame = visible;
        s.visibleFrame = visible;
        return s;
    }
};

} // namespace

// A plain dashboard request names no page, so the revision stays at 0 both times. The second call
// must keep the same window object yet still reports it as open.
TEST_F(DashboardWindow, ADashboardRequestOpensTodayOrOnlyBringsTheWindowForward) {
    dashboard->show(Destination::dashboard);
    ASSERT_TRUE(dashboard->window());
    EXPECT_EQ(window().options().title, "ORVANE");
    EXPECT_EQ(window().kind(), platform::display::WindowKind::normal);
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().isKey());
    EXPECT_EQ(section(), "Today");
    EXPECT_EQ(revision(), 0);

    auto* first = dashboard->window();
    dashboard->show(Destination::dashboard);
    EXPECT_EQ(dashboard->window(), first);
    EXPECT_EQ(revision(), 0);
    EXPECT_EQ(opened, (std::vector<bool>{true, true}));
}

TEST_F(DashboardWindow, ClosingLetsGoWhatItsPagesLeftInTheCaches) {
    dashboard->show(Destination::dashboard);
    // A forest texture a page's preview made and no scene holds any more.
    ForestSceneCaches::gradients().setObject("left by a page", platform::scene::Texture::fromDrawing(2, 2, [](cairo_t*) {}), 16);
    // A texture the wallpaper keeps, which a preview drew in a colour of its own, and the
    // wallpaper, still open, in another.
    auto shared = platform::scene::Texture::fromDrawing(2, 2, [](cairo_t*) {});
    // The reference stays good after the window closes because the test itself still holds the
    // texture through `shared`.
    auto& storage = *shared->impl().storage;
    // This tint stands for the preview's: no renderer in the test draws with it, so nothing should
    // hold on to it once the window closes.
    storage.tinted(0.5, 1, 1);
    auto wallpaper = platform::scene::Scene::make({2, 2});
    auto sprite = platform::scene::SpriteNode::make(shared, {2, 2});
    sprite->setPosition({1, 1});
    sprite->setColor({1, 0, 0, 1});
    sprite->setColorBlendFactor(1);
    wallpaper->addChild(sprite);
    // Declared in the test's own scope so that it is still alive when the window closes, as the
    // renderer of an open wallpaper would be.
    platform::scene::Renderer wallpaperRenderer;
    auto* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    // Drawing the sprite in full red with a blend factor of 1 makes this renderer a user of the
    // (1, 0, 0) tint.
    wallpaperRenderer.render(*wallpaper, frame);
    cairo_surface_destroy(frame);
    cairo_surface_t* wallpapersCopy = storage.tinted(1, 0, 0);
    dashboard->closeWindow();
    turn();
    EXPECT_FALSE(dashboard->window());
    EXPECT_EQ(ForestSceneCaches::gradients().count(), 0u);
    EXPECT_EQ(storage.tintKeys(), std::vector<std::uint64_t>{*platform::scene::TextureStorage::tintKey(1, 0, 0)})
        << "the preview's tinted copy went with the window, the wallpaper's stayed";
    // The same pointer shows that the wallpaper's copy was kept, which the key list alone would
    // not tell from one dropped and drawn again.
    EXPECT_EQ(storage.tinted(1, 0, 0), wallpapersCopy);
}

// Opening a closed window on Settings takes the revision from 0 to 2. In a window already open, a
// request adds one, as the next test shows with three requests ending at 3.
TEST_F(DashboardWindow, ASettingsRequestOpensTheTimerPageAndCountsTwice) {
    dashboard->show(Destination::settings);
    EXPECT_EQ(section(), "Settings");
    EXPECT_EQ(page(), "Timer");
    EXPECT_EQ(revision(), 2);
}

TEST_F(DashboardWindow, RequestsReachAnOpenWindow) {
    dashboard->show(Destination::dashboard);
    EXPECT_EQ(section(), "Today");
    dashboard->show(Destination::soundSettings);
    turn();
    EXPECT_EQ(section(), "Settings");
    EXPECT_EQ(page(), "Sound");
    // A general settings request keeps the page already chosen, here Sound, but still counts in
    // the revision.
    dashboard->show(Destination::settings);  // the page stays
    turn();
    EXPECT_EQ(page(), "Sound");
    dashboard->show(Destination::today);
    turn();
    EXPECT_EQ(section(), "Today");
    EXPECT_EQ(revision(), 3);
}

// The requested page lives in the controller's navigation state, not in the window, so a plain
// dashboard request after a close comes back to Settings and Sound. The editors do belong to the
// window: both are null once it closes.
TEST_F(DashboardWindow, AWindowBuiltLaterOpensOnTheLastPageRequested) {
    dashboard->show(Destination::soundSettings);
    EXPECT_TRUE(window().performClose());
    EXPECT_FALSE(dashboard->window());
    EXPECT_FALSE(dashboard->projectEditorState());
    EXPECT_FALSE(dashboard->timerEditorState());
    EXPECT_EQ(opened, (std::vector<bool>{true, false}));
    turn();  // the closed window is let go

    dashboard->show(Destination::dashboard);
    EXPECT_EQ(section(), "Settings");
    EXPECT_EQ(page(), "Sound");
    EXPECT_TRUE(dashboard->projectEditorState());  // fresh editors with the new window
}

TEST_F(DashboardWindow, UnsavedProjectChangesAskBeforeARequestMoves) {
    // Runs the same held request through both answers. Confirming moves to Settings, adds one to
    // the revision and restores the name "New Project"; keeping on leaves the page, the revision
    // and "Thesis" as they were.
    for (bool confirm : {true, false}) {
        dashboard->show(Destination::dashboard);
        editProject();
        auto before = revision();
        dashboard->show(Destination::soundSettings);
        turn();
        auto& editor = *dashboard->projectEditorState();
        EXPECT_TRUE(editor.showDiscard.get());
        EXPECT_EQ(section(), "Today");
        // A held request must leave the revision alone; it counts only once it is carried out.
        EXPECT_EQ(revision(), before);
        if (confirm) editor.discardChanges();
        else editor.keepEditing();
        turn();
        EXPECT_EQ(section(), confirm ? "Settings" : "Today") << confirm;
        EXPECT_EQ(revision(), before + (confirm ? 1 : 0));
        EXPECT_EQ(editor.draft.get()->project.name, confirm ? "New Project" : "Thesis");
        dashboard->closeWindow();
        // The first pass ends on Settings, and that would survive the close. Asking for Today puts
        // the navigation state back, since the second pass opens with a plain dashboard request
        // and expects Today.
        dashboard->show(Destination::today);  // back to a clean start
        dashboard->closeWindow();
        turn();
    }
}

// An untouched preset is closed on the way and the request goes through at once. A renamed one
// keeps its draft, raises the question and holds the request until dismiss() lets the draft go.
TEST_F(DashboardWindow, AnOpenPresetClosesBeforeARequestAndAsksWhenChanged) {
    dashboard->show(Destination::dashboard);
    openPreset(false);
    dashboard->show(Destination::settings);
    turn();
    EXPECT_FALSE(dashboard->timerEditorState()->draft.get());
    EXPECT_EQ(section(), "Settings");

    openPreset(true);
    auto before = revision();
    dashboard->show(Destination::today);
    turn();
    auto& editor = *dashboard->timerEditorState();
    EXPECT_TRUE(editor.showDiscard.get());
    EXPECT_TRUE(editor.draft.get());
    EXPECT_EQ(section(), "Settings");
    EXPECT_EQ(revision(), before);
    editor.dismiss();  // "Discard Changes"
    turn();
    EXPECT_EQ(section(), "Today");
}

TEST_F(DashboardWindow, AClickOnTheSidebarNeverLeavesAnEditorWithChanges) {
    // Fetched anew at each use rather than kept, so the helper works on whatever content the
    // window has at that moment.
    auto content = [&] { return std::dynamic_pointer_cast<platform::ui::ViewContent>(window().content()); };
    auto clickSidebar = [&](const std::string& title) {
        content()->graph().update();
        // The row's title, in the sidebar at the window's leading edge.
        platform::ui::Inspected row;
        for (auto& found : platform::ui::Inspected(content()->graph().root()).findAll([](const platform::ui::Node& n) { return n.kind() == platform::ui::NodeKind::text; }))
            if (found.text() == title && found.frame().x < 260 && (!row || found.frame().x < row.frame().x)) row = found;
        ASSERT_TRUE(row) << title;
        // A click is a press and a release at the row's middle, with a turn after each so the
        // window handles one before the other arrives.
        for (auto kind : {platform::display::PointerEvent::Kind::press, platform::display::PointerEvent::Kind::release}) {
            platform::display::PointerEvent e;
            e.kind = kind;
            e.button = platform::display::PointerButton::left;
            e.location = {row.frame().midX(), row.frame().midY()};
            e.clickCount = 1;
            host->sendPointer(window(), e);
            turn();
        }
    };
    // A routine's name changed in its sheet: the window behind takes no click, the sheet stays
    // with its draft and comes forward.
    dashboard->show(Destination::timerSettings);
    turn();
    openPreset(true);
    turn();
    auto sheet = window().modalDialog();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->kind(), platform::display::WindowKind::dialog);
    // The main window is given the focus on purpose, so that the check for the sheet being focused
    // afterwards proves the click brought it forward.
    host->focus(&window());
    clickSidebar("Today");
    EXPECT_EQ(section(), "Settings");
    EXPECT_EQ(dashboard->timerEditorState()->draft.get()->name, "Long days");
    EXPECT_EQ(host->focusedWindow(), sheet.get());
    // Whatever moves the page asks first.
    dashboard->show(Destination::today);
    turn();
    EXPECT_TRUE(dashboard->timerEditorState()->showDiscard.get());
    EXPECT_EQ(section(), "Settings");
    // The order matters: keepEditing() drops the held request for Today first. With dismiss()
    // alone the request would be carried out, as in the preset test above, and the project part
    // below needs Settings still showing.
    dashboard->timerEditorState()->keepEditing();
    dashboard->timerEditorState()->dismiss();
    turn();
    EXPECT_FALSE(window().modalDialog());

    // A project's name changed in its editor on the page: the sidebar asks before it moves.
    editProject();
    turn();
    clickSidebar("Today");
    EXPECT_TRUE(dashboard->projectEditorState()->showDiscard.get());
    EXPECT_EQ(section(), "Settings");
    auto question = window().modalDialog();
    ASSERT_TRUE(question);
    // The question is modal, so this second click does nothing: the page stays, and discarding
    // then leads to Today, the first click's target, not to History.
    clickSidebar("History");
    EXPECT_EQ(section(), "Settings");
    dashboard->projectEditorState()->discardChanges();
    turn();
    EXPECT_EQ(section(), "Today");
}

TEST_F(DashboardWindow, TheKeyboardFocusGoesOnToWhatReplacesStartPauseCancelAndAClosedQuestion) {
    dashboard->show(Destination::dashboard);
    turn();
    host->focus(&window());
    turn();
    WindowProbe probe{host.get(), nullptr};
    // The probe needs the shared pointer, while the controller hands out a plain one, so the owner
    // is looked up among the host's windows.
    for (const auto& w : host->windows())
        if (w.get() == &window()) probe.window = w;
    // The window opens with its first control focused.
    EXPECT_EQ(probe.focusedLabel(), "Today");
    // The last control of that label (the page's own, after the sidebar's).
    auto focusOn = [&](const std::string& label) {
        // Labels are read from whatever has the focus, so the search focuses controls one by one
        // from the end until the label matches. The order is fetched again at each step and the
        // index checked against it, because moving the focus may change the list.
        for (std::size_t i = probe.graph().focusOrder().size(); i-- > 0;) {
            auto order = probe.graph().focusOrder();
            if (i >= order.size()) continue;
            probe.graph().focus(*order[i], platform::ui::FocusReason::keyboard);
            if (probe.focusedLabel() == label) return;
        }
        FAIL() << "no control " << label;
    };
    auto press = [&](std::uint32_t key) {
        probe.key(key);
        turn();
    };
    struct Step {
        const char* focus;  // empty: where the focus is
        std::uint32_t key;
        const char* lands;
    };
    namespace keys = platform::display::keys;
    // The rows run in order and each starts from the state the one before left. For example, Space
    // on "Cancel Session" opens the question and Return answers it by keeping on; the next Space
    // opens it again, Tab moves to its other button with the question still up, and Space there
    // ends the session.
    const Step steps[] = {
        // The Today page's Start: the focus page's Pause takes over, and keeps it as it turns.
        {"Start 25 min focus", keys::returnKey, "Pause"},
        {"", keys::space, "Resume"},
        {"", keys::space, "Pause"},
        // Its Cancel asks first; keeping on gives the focus back to Cancel.
        {"Cancel Session", keys::space, ""},
        {"", keys::returnKey, "Cancel Session"},
        // Ending it brings the Today page back, its Start focused.
        {"", keys::space, ""},
        {"", keys::tab, ""},
        {"", keys::space, "Start 25 min focus"},
        // The sidebar's card: its Start gives way to its Pause, its Cancel to its Start.
        {"Start 25 minute focus", keys::space, "Pause"},
        {"", keys::tab, "Cancel Session"},
        {"", keys::space, "Start 25 minute focus"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.focus) + " then " + std::to_string(step.key));
        if (*step.focus) focusOn(step.focus);
        press(step.key);
        // Empty: a question opened, which takes the keyboard.
        if (*step.lands) EXPECT_EQ(probe.focusedLabel(), step.lands);
        else EXPECT_TRUE(window().modalDialog());
    }
    // The last row cancels the session started from the sidebar's card, so nothing may be running
    // at the end.
    EXPECT_TRUE(controller->isIdle());
}

// performClose() returns false while an edit is unsaved and raises the question instead. Letting
// the edit go then finishes the held close at once, with no turn needed in between; keeping on
// drops the close, so it has to be asked for again.
TEST_F(DashboardWindow, AWindowWithUnsavedEditsClosesOnlyOnceTheyAreLetGo) {
    dashboard->show(Destination::dashboard);
    openPreset(true);
    EXPECT_FALSE(window().performClose());
    EXPECT_TRUE(dashboard->window());
    EXPECT_TRUE(dashboard->timerEditorState()->showDiscard.get());
    dashboard->timerEditorState()->dismiss();
    EXPECT_FALSE(dashboard->window());
    EXPECT_EQ(opened, (std::vector<bool>{true, false}));
    turn();

    dashboard->show(Destination::dashboard);
    editProject();
    EXPECT_FALSE(window().performClose());
    EXPECT_TRUE(dashboard->projectEditorState()->showDiscard.get());
    dashboard->projectEditorState()->keepEditing();
    EXPECT_TRUE(dashboard->window());
    EXPECT_FALSE(window().performClose());
    dashboard->projectEditorState()->discardChanges();
    EXPECT_FALSE(dashboard->window());
    turn();

    // A number typed into the routine sheet and not committed yet is such an edit too.
    dashboard->show(Destination::settings);
    openPreset(false);
    turn();
    std::shared_ptr<platform::display::Window> sheet;
    // The routine sheet is a window of its own, found by being visible and of the dialog kind.
    for (const auto& w : host->windows())
        if (w->isVisible() && w->kind() == platform::display::WindowKind::dialog) sheet = w;
    ASSERT_TRUE(sheet) << "no sheet";
    WindowProbe typing{host.get(), sheet};
    auto fields = typing.root().findAll([](const platform::ui::Node& n) { return n.accessibility.label == "Focus" && std::string_view(n.kindName()) == "TextField"; });
    ASSERT_EQ(fields.size(), 1u);
    typing.press(fields.front());
    // Control+A selects the number already in the field, so the 4 replaces it instead of being
    // added to its digits.
    host->sendKey({platform::display::KeyEvent::Kind::press, 'a', "a", platform::display::Modifier::control, false});
    host->sendKey({platform::display::KeyEvent::Kind::press, '4', "4", {}, false});
    // The preset was opened unchanged and the 4 never confirmed with a key. The close must
    // therefore take the typed text into the draft before it looks for changes, or it would find
    // none and go through.
    EXPECT_FALSE(window().performClose());
    ASSERT_TRUE(dashboard->window() && dashboard->timerEditorState()->draft.get());
    EXPECT_TRUE(dashboard->timerEditorState()->showDiscard.get());
    EXPECT_EQ(dashboard->timerEditorState()->draft.get()->focusMinutes, 4);
}

TEST_F(DashboardWindow, ANewProjectOpensItsEditorOnlyWhenNothingRuns) {
    // With a session running, the request for a new project falls back to Today: no draft is made
    // and the revision stays at 0.
    controller->startFocus();
    ASSERT_FALSE(controller->isIdle());
    dashboard->show(Destination::newProject);
    EXPECT_EQ(section(), "Today");
    EXPECT_EQ(revision(), 0);
    EXPECT_FALSE(dashboard->projectEditorState()->draft.get());
    dashboard->closeWindow();
    controller->cancelSession();

    dashboard->show(Destination::newProject);
    EXPECT_EQ(section(), "Settings");
    EXPECT_EQ(page(), "Projects");
    EXPECT_EQ(revision(), 2);
    const auto& editor = *dashboard->projectEditorState();
    ASSERT_TRUE(editor.draft.get());
    EXPECT_TRUE(editor.draft.get()->isNew);
    // A fresh draft equals its original, so leaving the editor untouched raises no question.
    EXPECT_FALSE(editor.hasUnsavedChanges());
}

TEST_F(DashboardWindow, TheWindowFitsTheScreenItOpensOn) {
    // This screen is smaller than the usual least size of 1100 by 720, so the window takes all of
    // it and the minimum shrinks to match; otherwise the window could not be held within the
    // screen.
    dashboard->show(Destination::dashboard, screenWith({100, 50, 1000, 700}));
    EXPECT_EQ(window().frame(), (Rect{100, 50, 1000, 700}));
    EXPECT_EQ(window().options().minSize, (Size{1000, 700}));
    dashboard->closeWindow();

    dashboard->show(Destination::dashboard, screenWith({0, 0, 2560, 1415}));
    // On a large screen the window has its full 1320 by 820 and is centred: (2560 - 1320) / 2 =
    // 620 and (1415 - 820) / 2 = 297.5.
    EXPECT_EQ(window().frame(), (Rect{620, 297.5, 1320, 820}));
    EXPECT_EQ(window().options().minSize, (Size{1100, 720}));
    dashboard->closeWindow();

    // A screen with no visible area opens the window as if there were no screen: full size,
    // centred on the primary screen.
    for (Rect empty : {Rect{0, 0, 0, 0}, Rect{300, 300, 0, 500}}) {
        dashboard->show(Destination::dashboard, screenWith(empty));
        EXPECT_EQ(window().frame().size(), (Size{1320, 820}));
        EXPECT_DOUBLE_EQ(window().frame().midX(), 640);
        EXPECT_EQ(window().options().minSize, (Size{1100, 720}));
        dashboard->closeWindow();
    }
}

// The bar's 28 points go on top of both heights, 820 + 28 = 848 and 720 + 28 = 748, and the widths
// stay. On a screen too small for that, the bar gets no extra room: the window still ends at 1000
// by 700.
TEST_F(DashboardWindow, ATopBarAddsItsHeight) {
    dashboard->menuBar = [] { return DashboardWindowController::TopBar{platform::ui::Text("Menus"), 28}; };
    dashboard->show(Destination::dashboard);
    EXPECT_EQ(window().frame().size(), (Size{1320, 848}));
    EXPECT_EQ(window().options().minSize, (Size{1100, 748}));
    dashboard->closeWindow();
    dashboard->show(Destination::dashboard, screenWith({0, 0, 1000, 700}));
    EXPECT_EQ(window().frame(), (Rect{0, 0, 1000, 700}));
    EXPECT_EQ(window().options().minSize, (Size{1000, 700}));
}

TEST_F(DashboardWindow, Snapshots) {
    for (auto theme : {OrvaneAppearanceTheme::cream, OrvaneAppearanceTheme::dark}) {
        useTheme(theme);
        for (auto [destination, name] : {std::pair{Destination::today, "today"}, std::pair{Destination::timerSettings, "timer"},
                                         std::pair{Destination::soundSettings, "sound"}}) {
            dashboard->show(destination);
            turn();
            snapshotWindow(window(), std::string("dashboard-") + name + "-" + std::string(toString(theme)));
            // Closing between pictures makes each one show a newly built window in the current
            // theme.
            dashboard->closeWindow();
            turn();
        }
    }
}

TEST(DeferredWindowResize, RequestsOfOneTurnApplyOnceWithTheLastSize) {
    platform::ManualRunLoop loop;
    DeferredWindowResize resize(loop);
    std::vector<Size> applied;
    auto apply = [&](Size s) { applied.push_back(s); };
    // Three requests before the loop runs lead to a single call with the last size, and nothing is
    // applied while they are still waiting.
    resize.schedule({300, 200}, apply);
    resize.schedule({320, 210}, apply);
    resize.schedule({340, 220}, apply);
    EXPECT_TRUE(resize.isScheduled());
    EXPECT_TRUE(applied.empty());
    loop.runUntilIdle();
    EXPECT_EQ(applied, (std::vector<Size>{{340, 220}}));
    EXPECT_FALSE(resize.isScheduled());

    const double inf = std::numeric_limits<double>::infinity();
    resize.schedule({360, 230}, apply);
    // Sizes with a zero, negative, infinite or NaN side are ignored. They must not replace the
    // good request already waiting, so 360 by 230 is still applied, and just once.
    for (Size bad : {Size{0, 100}, Size{inf, 100}, Size{100, -5}, Size{std::nan(""), 10}}) resize.schedule(bad, apply);
    loop.runUntilIdle();
    EXPECT_EQ(applied.back(), (Size{360, 230}));
    EXPECT_EQ(applied.size(), 2u);

    // A request dropped before its turn applies nothing; the next one is queued afresh.
    resize.schedule({380, 240}, apply);
    resize.clearPending();
    loop.runUntilIdle();
    EXPECT_EQ(applied.size(), 2u);
    resize.schedule({400, 250}, apply);
    loop.runUntilIdle();
    EXPECT_EQ(applied.back(), (Size{400, 250}));
}

// The loop still runs after the resizer is destroyed, so whatever was queued must not call back.
// The counter sits outside the inner block so it can be read afterwards.
TEST(DeferredWindowResize, AResizerGoneBeforeItsTurnDoesNothing) {
    platform::ManualRunLoop loop;
    int applied = 0;
    {
        DeferredWindowResize resize(loop);
        resize.schedule({300, 200}, [&](Size) { ++applied; });
    }
    loop.runUntilIdle();
    EXPECT_EQ(applied, 0);
}

} // namespace dashboard_window_test
