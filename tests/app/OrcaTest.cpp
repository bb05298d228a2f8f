// The program as composed, used through Orca itself, the desktop's screen reader, as a blind user
// does: keys go to the program's windows, which hand each to the accessibility registry first, and
// what Orca says is read from its log.

#include "ComposedProgramFixture.h"
#include "app/windows/DashboardWindowController.h"
#include "app/windows/QuickFocusWindowController.h"
#include "app/notices/WhatsNewWindowController.h"
#include "model/projects/ProjectDraft.h"
#include "persistence/WorldStore.h"
#include "platform/atspi/AccessibilityBridge.h"
#include "platform/display/Xvfb.h"
#include "platform/ui/nodes/ScrollNode.h"
#include "session/FocusAppController.h"
#include "session/FocusClockState.h"
#include "session/FocusClockText.h"
#include "session/TimerStartConfiguration.h"
#include "model/species/TreeSpecies.h"
#include "support/AccessibilityBus.h"
#include "support/OrcaScreenReader.h"
#include "support/PrivatePulseServer.h"
#include "support/TempDirectory.h"
#include "ui/editors/ProjectEditorState.h"

#include <X11/keysym.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace orvane::orca_test {
namespace {

using namespace orvane::testing;
using namespace orvane::composed_program;

struct WithOrca : ComposedProgram {
    AccessibilityBus& a11y = AccessibilityBus::shared();
    std::unique_ptr<OrcaScreenReader> orca;
    std::uint32_t time = 1000;

    void SetUp() override {
        ComposedProgram::SetUp();
        if (IsSkipped()) return;
        if (a11y.address().empty()) GTEST_SKIP() << "no accessibility bus (at-spi2-core) here";
        if (Xvfb::displayName().empty()) GTEST_SKIP() << "Orca needs an X display: " << Xvfb::whyUnavailable();
        orca = std::make_unique<OrcaScreenReader>(Xvfb::displayName(), a11y);
        if (!orca->isRunning()) GTEST_SKIP() << "Orca cannot start: " << orca->whyUnavailable();
        environment.set("AT_SPI_BUS_ADDRESS", a11y.address());
    }
    void TearDown() override {
        ComposedProgram::TearDown();
        orca.reset();
        // A finished focus notifies through the standard session bus, which the environment
        // points at this test's private one: GLib keeps that connection for the process, and by
        // default ends the process when the bus goes away with the test.
        if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(shared, FALSE);
            g_object_unref(shared);
        }
    }

    // The dashboard on its Today page, on the bus and holding the keyboard, once Orca has
    // followed it there.
    WindowProbe dashboardWithTheKeyboard() {
        launch();
        finishFirstRunSetup();
        app->delegate().perform(MenuAction::openDashboard);
        turn();
        EXPECT_TRUE(until([&] { return app->accessibility().isRegistered(); }));
        auto window = dashboard();
        std::size_t mark = orca->spoken().size();
        host.focus(window.window.get());
        // Orca follows the window there, and the page it opens with focused.
        EXPECT_TRUE(shown([&] { return orca->said("Today page tab", mark); })) << orca->transcript(mark);
        return window;
    }

    // Runs the program, its windows drawn as the display draws them, until `done` holds.
    template <class F> bool shown(F done) {
        auto limit = std::chrono::steady_clock::now() + patience;
        for (;;) {
            loop.runUntilIdle();
            host.displayAll();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            loop.waitForWork(lookAgainAfter);
        }
    }

    // Presses and releases a key on the window with the keyboard, as the X server hands it to
    // the program, and waits until Orca has heard it.
    void key(std::uint32_t keysym, platform::display::Modifiers modifiers = {}) {
        int heard = orca->keyPressesHeard();
        platform::display::KeyEvent event;
        event.keysym = keysym;
        event.keycode = orca->keycodeOf(keysym);
        event.modifiers = modifiers;
        event.text = modifiers.bits() ? "" : platform::display::textForKeysym(keysym);
        // Far enough apart that no two read as a double press.
        event.timestamp = time += 1000;
        host.sendKey(event);
        event.kind = platform::display::KeyEvent::Kind::release;
        event.timestamp = time += 50;
        host.sendKey(event);
        ASSERT_TRUE(shown([&] { return orca->keyPressesHeard() > heard; })) << "Orca never heard the key " << keysym;
    }
    // What Orca says after `keysym` (a key that moves the focus), once it has said more than the
    // key's own echo: on a busy machine the control can come a second after it.
    std::string after(std::uint32_t keysym) {
        std::size_t before = orca->spoken().size();
        key(keysym);
        shown([&] { return orca->spoken().size() > before + 1; });
        return saidSince(before);
    }
    // What Orca says to a key of its own (a flat review key), which it does not echo.
    std::string review(std::uint32_t keysym) {
        std::size_t before = orca->spoken().size();
        key(keysym);
        shown([&] { return orca->spoken().size() > before; });
        return saidSince(before);
    }
    // All Orca said since `before`, one utterance after another, once it has been quiet for a
    // moment.
    std::string saidSince(std::size_t before) {
        for (std::size_t count = 0; count != orca->spoken().size();) {
            count = orca->spoken().size();
            auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
            shown([&] { return orca->spoken().size() != count || std::chrono::steady_clock::now() > quiet; });
        }
        std::string said;
        for (const auto& line : orca->spokenSince(before)) said += (said.empty() ? "" : " | ") + line;
        return said;
    }
    // The label of the control that holds the keyboard, in the window that has it ("" where none
    // does or the window shows no views).
    std::string focusedLabel() {
        auto* window = host.focusedWindow();
        if (!window || !dynamic_cast<platform::ui::ViewContent*>(window->content().get())) return "";
        return WindowProbe{&host, window->shared_from_this()}.focusedLabel();
    }
    // What Orca says asked where the keyboard is (KP Enter), once it has said `words`.
    std::string whereAmI(const std::string& words) {
        std::size_t mark = orca->spoken().size();
        key(XK_KP_Enter);
        EXPECT_TRUE(shown([&] { return orca->said(words, mark); })) << orca->transcript(mark);
        return saidSince(mark);
    }
    // Quick Focus shown by its command and given the keyboard: what Orca said of it, once it has
    // said the control with the keyboard and each of `words` (on a busy machine the control can
    // come seconds after the window).
    std::string openQuickFocus(const std::vector<std::string>& words = {}) {
        auto& quickFocus = *app->delegate().quickFocusWindowController();
        std::size_t mark = orca->spoken().size();
        app->delegate().perform(MenuAction::showQuickFocus);
        EXPECT_TRUE(shown([&] { return quickFocus.panel() && quickFocus.panel()->isVisible(); }));
        if (!quickFocus.panel()) return "";
        host.focus(quickFocus.panel());
        EXPECT_TRUE(shown([&] {
            std::string control = focusedLabel();
            return !control.empty() && orca->said(control, mark) &&
                   std::all_of(words.begin(), words.end(), [&](const std::string& w) { return orca->said(w, mark); });
        })) << "the keyboard on \"" << focusedLabel() << "\"; Orca said:\n" << orca->transcript(mark);
        return saidSince(mark);
    }
    FocusAppController& controller() { return *app->delegate().controller(); }
    // Lets Orca catch up: a key it hears after everything sent before it.
    void ask() { key(XK_Shift_L); }
};

// Tabs until Orca speaks a line containing `words`; what it said on the way, one line per Tab.
// Each line waits for the control that then holds the keyboard: on a busy machine Orca can say a
// Tab's control after the next Tab's echo, and a line ended early would hand that control to the
// next Tab, stopping there with the keyboard one control further on.
std::vector<std::string> tabUntil(WithOrca& t, const std::string& words, int most = 30) {
    std::vector<std::string> heard;
    for (int i = 0; i < most; ++i) {
        std::size_t before = t.orca->spoken().size();
        t.key(XK_Tab);
        // A pop-up choice's label holds its choice after a colon, which Orca says apart.
        std::string label = t.focusedLabel();
        label = label.substr(0, label.find(':'));
        t.shown([&] { return t.orca->spoken().size() > before + 1 && (label.empty() || t.orca->said(label, before)); });
        heard.push_back(t.saidSince(before));
        if (heard.back().find(words) != std::string::npos) break;
    }
    return heard;
}

std::string lines(const std::vector<std::string>& heard) {
    std::string all;
    for (const auto& h : heard) all += "  " + h + "\n";
    return all;
}

TEST_F(WithOrca, HearsTheTodayCardsControlsWithTheirRolesAndStates) {
    dashboardWithTheKeyboard();
    // The pages are tabs of one list, one Tab stop, which the arrows go through, opening each:
    // down to World and back up to Today, whose card Tab goes through.
    std::string down = after(XK_Down);
    EXPECT_NE(down.find("World page tab"), std::string::npos) << down;
    std::string up = after(XK_Up);
    EXPECT_NE(up.find("Today page tab"), std::string::npos) << up;
    auto heard = tabUntil(*this, "Project");
    std::string all = lines(heard);
    auto spoken = [&](const std::string& words) { return all.find(words) != std::string::npos; };
    // The routines the options of one choice, one stop on the chosen one; the project a menu.
    EXPECT_FALSE(spoken("page tab")) << all;
    EXPECT_TRUE(spoken("selected radio button")) << all;
    EXPECT_FALSE(spoken("not selected radio button")) << all;
    EXPECT_TRUE(spoken("Project combo box")) << all;
    // Every Tab says something: no stop is silent.
    for (const auto& line : heard) EXPECT_NE(line.find(' '), std::string::npos) << all;
}

TEST_F(WithOrca, HearsEachKeyAndKeepsItsOwnCommandsFromTheProgram) {
    dashboardWithTheKeyboard();
    int before = orca->keyPressesHeard();
    auto chosen = controller().selectedTimerPresetID().get();
    auto heard = tabUntil(*this, "selected radio button");
    ASSERT_NE(heard.back().find("selected radio button"), std::string::npos) << lines(heard);
    // The arrows go on to another routine of the group.
    heard.push_back(after(XK_Right));
    ASSERT_NE(heard.back().find("not selected radio button"), std::string::npos) << lines(heard);
    int tabs = static_cast<int>(heard.size());
    // Where am I: Orca keeps the key and says where the focus is; the routine the focus is on is
    // not chosen by the key.
    std::size_t mark = orca->spoken().size();
    key(XK_KP_Enter);
    ASSERT_TRUE(shown([&] { return orca->said("radio button", mark); })) << orca->transcript(mark);
    EXPECT_EQ(controller().selectedTimerPresetID().get(), chosen) << "the program acted on a key the screen reader kept";
    // The same key, which Orca lets through, chooses it.
    key(XK_space);
    EXPECT_TRUE(shown([&] { return controller().selectedTimerPresetID().get() != chosen; }));
    // One key event per key, nothing lost and nothing doubled.
    EXPECT_EQ(orca->keyPressesHeard() - before, tabs + 2);
}

// The intention field reached by Tab and heard as focused, then each letter typed into it echoed
// and the one erased said.
TEST_F(WithOrca, EchoesWhatIsTypedIntoTheIntentionAndWhatIsErased) {
    dashboardWithTheKeyboard();
    auto heard = tabUntil(*this, "Focus intention");
    ASSERT_NE(heard.back().find("Focus intention"), std::string::npos) << lines(heard);
    std::size_t mark = orca->spoken().size();
    key(XK_o);
    key(XK_k);
    ASSERT_TRUE(shown([&] { return controller().timerStartConfiguration().focusIntention() == "ok"; }))
        << controller().timerStartConfiguration().focusIntention();
    key(XK_BackSpace);
    ASSERT_TRUE(shown([&] { return controller().timerStartConfiguration().focusIntention() == "o"; }));
    // Each typed letter echoed, and the erased one said.
    ASSERT_TRUE(shown([&] {
        auto said = orca->spokenSince(mark);
        auto has = [&](const std::string& line) { return std::find(said.begin(), said.end(), line) != said.end(); };
        return has("o ") && has("k ") && has("k");
    })) << orca->transcript(mark);
}

// Where the focus goes when the focus starts, heard: on the control that replaces the pressed one.
TEST_F(WithOrca, HearsWhereTheFocusWentWhenTheFocusStarts) {
    dashboardWithTheKeyboard();
    const std::string start = "Start " + std::to_string(controller().timerStartConfiguration().focusMinutes()) + " min focus";
    auto heard = tabUntil(*this, start);
    ASSERT_NE(heard.back().find(start), std::string::npos) << lines(heard);
    std::size_t mark = orca->spoken().size();
    key(XK_Return);
    ASSERT_TRUE(shown([&] { return !controller().isIdle(); }));
    EXPECT_TRUE(shown([&] { return orca->said("Pause push button", mark); })) << orca->transcript(mark);
}

// Ctrl+Return typed in the intention starts the focus as Start does, and the focus moves on to
// Pause, heard.
TEST_F(WithOrca, HearsWhereTheFocusWentWhenCtrlReturnStartsTheFocus) {
    dashboardWithTheKeyboard();
    auto heard = tabUntil(*this, "Focus intention");
    ASSERT_NE(heard.back().find("Focus intention"), std::string::npos) << lines(heard);
    std::size_t mark = orca->spoken().size();
    key(XK_Return, platform::display::Modifiers(platform::display::Modifier::control));
    ASSERT_TRUE(shown([&] { return !controller().isIdle(); }));
    EXPECT_TRUE(shown([&] { return orca->said("Pause push button", mark); })) << orca->transcript(mark);
}

// Settings' start choices each say their choice, on Tab and where asked. Then every start, pause,
// resume and early end is said wherever it happens: by the menu's keys in Settings, where no
// control of the focus shows, and from Quick Focus, whose panel goes as the focus starts and whose
// question ends it.
TEST_F(WithOrca, SaysTheSettingsChoicesAndEveryStartPauseAndEndWhereverItHappens) {
    dashboardWithTheKeyboard();
    app->delegate().dashboardWindowController()->show(DashboardNavigationState::Destination::timerSettings);
    auto heard = tabUntil(*this, "Routine on launch combo box");
    const std::string all = lines(heard);
    const std::string tree = TreeSpecies::resolve(controller().settings().get().selectedTreeSpeciesID).name;
    for (const std::string& words : {std::string("Project combo box"), controller().selectedProject().name, std::string("Tree combo box"), tree,
                                     std::string("Routine on launch combo box. | Custom focus")})
        EXPECT_NE(all.find(words), std::string::npos) << words << ":\n" << all;
    EXPECT_NE(whereAmI("Custom focus").find("Routine on launch combo box"), std::string::npos);
    // On from the choice, whose menu Return opens with any modifier.
    after(XK_Tab);

    const platform::display::Modifiers control(platform::display::Modifier::control);
    auto says = [&](std::uint32_t keysym, platform::display::Modifiers modifiers, const std::string& words) {
        std::size_t mark = orca->spoken().size();
        key(keysym, modifiers);
        EXPECT_TRUE(shown([&] { return orca->said(words, mark); })) << words << ":\n" << orca->transcript(mark);
    };
    const std::string started = "Focus started, " + std::to_string(controller().settings().get().focusMinutes) + " min";
    says(XK_Return, control, started);
    says(XK_p, control, "Focus paused");
    says(XK_p, control, "Focus resumed");
    says(XK_period, control, "Focus ended early");
    ASSERT_TRUE(shown([&] { return controller().isIdle(); }));

    // Quick Focus: Ctrl+Return starts the focus there and the panel goes.
    auto& quickFocus = *app->delegate().quickFocusWindowController();
    openQuickFocus();
    says(XK_Return, control, started);
    ASSERT_TRUE(shown([&] { return !quickFocus.panel()->isVisible() && !controller().isIdle(); }));
    // Shown again during the focus, its Cancel Session asks, and End Focus ends it.
    openQuickFocus();
    heard = tabUntil(*this, "Cancel Session");
    ASSERT_NE(heard.back().find("Cancel Session"), std::string::npos) << lines(heard);
    says(XK_Return, {}, "End this focus early?");
    heard = tabUntil(*this, "End Focus");
    ASSERT_NE(heard.back().find("End Focus"), std::string::npos) << lines(heard);
    says(XK_Return, {}, "Focus ended early");
    EXPECT_TRUE(shown([&] { return controller().isIdle(); }));
}

// Values said in words, as Orca reads a toolkit's: the volume as a percentage, the dial in
// minutes, at 1 (a length the settings hold below the dial's arc), 5 and 25, its arrows reaching
// each. Then what Quick Focus changes is said: "5 minutes more" the minutes it makes, a tree
// picked with Return its name (the keyboard back on the control that opened the trees), a focus
// started there though its window goes as it starts, and the time left when it opens again.
TEST_F(WithOrca, SaysValuesInWordsAndWhatQuickFocusChanges) {
    // A sound server with speakers, where the program looks for one: the volume is for an output.
    const char* named = std::getenv("PULSE_SERVER");
    ASSERT_TRUE(named && std::string(named).starts_with("unix:")) << "the test programs name no sound server";
    TempDirectory folder;
    PrivatePulseServer speakers(folder.path(), true, std::string(named).substr(5));
    if (auto reason = speakers.unusable()) GTEST_SKIP() << *reason;
    dashboardWithTheKeyboard();
    auto focusSound = [&](bool on) {
        WallpaperSettings settings = controller().wallpaperSettings().get();
        settings.focusSound.hasAcknowledgedSetup = true;
        settings.focusSound.isEnabled = on;
        ASSERT_TRUE(controller().saveWallpaperSettings(settings));
    };
    focusSound(true);
    app->delegate().dashboardWindowController()->show(DashboardNavigationState::Destination::soundSettings);
    auto heard = tabUntil(*this, "Focus Sound volume");
    ASSERT_NE(heard.back().find("Focus Sound volume slider"), std::string::npos) << lines(heard);
    EXPECT_NE(heard.back().find(" percent"), std::string::npos) << lines(heard);
    std::string louder = after(XK_Right);
    EXPECT_NE(louder.find(" percent"), std::string::npos) << louder;
    EXPECT_EQ(louder.find("0."), std::string::npos) << louder;
    focusSound(false);

    // Quick Focus opens on the dial.
    controller().setFocusMinutes(1);
    auto& quickFocus = *app->delegate().quickFocusWindowController();
    std::string opened = openQuickFocus();
    EXPECT_NE(opened.find("Focus duration slider"), std::string::npos) << opened;
    EXPECT_NE(opened.find("1 minute"), std::string::npos) << opened;
    auto says = [&](std::uint32_t keysym, const std::string& words) {
        std::size_t mark = orca->spoken().size();
        key(keysym);
        EXPECT_TRUE(shown([&] { return orca->said(words, mark); })) << words << ":\n" << orca->transcript(mark);
        return saidSince(mark);
    };
    for (int minutes : {5, 10, 15, 20, 25}) says(XK_Right, std::to_string(minutes) + " minutes");
    EXPECT_EQ(controller().timerStartConfiguration().focusMinutes(), 25);

    heard = tabUntil(*this, "5 minutes more");
    ASSERT_NE(heard.back().find("5 minutes more push button"), std::string::npos) << lines(heard);
    says(XK_Return, "30 minutes");
    EXPECT_EQ(controller().timerStartConfiguration().focusMinutes(), 30);

    const std::string planted = TreeSpecies::resolve(controller().timerStartConfiguration().treeSpeciesID()).name;
    heard = tabUntil(*this, "Choose tree, currently");
    ASSERT_NE(heard.back().find("Choose tree, currently " + planted), std::string::npos) << lines(heard);
    says(XK_Return, planted + " push button");
    std::string next = after(XK_Right);
    ASSERT_EQ(next.find(planted), std::string::npos) << next;
    const std::string picked = next.substr(0, next.find(" push button"));
    says(XK_Return, "Choose tree, currently " + picked.substr(picked.rfind(" | ") == std::string::npos ? 0 : picked.rfind(" | ") + 3));
    EXPECT_NE(TreeSpecies::resolve(controller().timerStartConfiguration().treeSpeciesID()).name, planted);

    // Started there, the focus is said though the panel goes as it starts.
    std::size_t mark = orca->spoken().size();
    key(XK_Return, platform::display::Modifiers(platform::display::Modifier::control));
    EXPECT_TRUE(shown([&] { return orca->said("Focus started, 30 min", mark); })) << orca->transcript(mark);
    ASSERT_TRUE(shown([&] { return !quickFocus.panel()->isVisible() && !controller().isIdle(); }));
    // Opened again during the focus, it says the time left.
    opened = openQuickFocus({"Focus, 30:00 remaining"});
    EXPECT_NE(opened.find("Pause push button"), std::string::npos) << opened;
    EXPECT_NE(opened.find("Focus, 30:00 remaining"), std::string::npos) << opened;
}

// A number with its arrows is one spin button: reached once, named once, and Up says the new value.
TEST_F(WithOrca, HearsANumberAndItsArrowsAsOneSpinButtonThatSaysItsNewValue) {
    dashboardWithTheKeyboard();
    app->delegate().dashboardWindowController()->show(DashboardNavigationState::Destination::timerSettings);
    auto heard = tabUntil(*this, "spin button");
    ASSERT_NE(heard.back().find("spin button"), std::string::npos) << lines(heard);
    const std::string reached = heard.back();
    // Its name, the words Orca said last before the role.
    std::string name = reached.substr(0, reached.find(" spin button"));
    if (auto cut = name.rfind(" | "); cut != std::string::npos) name.erase(0, cut + 3);
    auto once = [&](const std::string& said) {
        std::size_t times = 0;
        for (std::size_t at = said.find(name); at != std::string::npos; at = said.find(name, at + name.size())) ++times;
        return times == 1;
    };
    EXPECT_TRUE(once(reached)) << reached;
    const std::int64_t before = controller().settings().get().focusMinutes;
    // Where am I: its name once, its role and its number.
    std::size_t asked = orca->spoken().size();
    key(XK_KP_Enter);
    ASSERT_TRUE(shown([&] { return orca->said("spin button", asked); })) << orca->transcript(asked);
    const std::string where = saidSince(asked);
    EXPECT_TRUE(once(where)) << where;
    EXPECT_NE(where.find(std::to_string(before)), std::string::npos) << where;
    std::size_t mark = orca->spoken().size();
    key(XK_Up);
    ASSERT_TRUE(shown([&] { return controller().settings().get().focusMinutes == before + 1; }));
    EXPECT_TRUE(shown([&] { return orca->said(std::to_string(before + 1), mark); })) << orca->transcript(mark);
    // The arrows are no second stop: the next Tab leaves the number.
    std::string next = after(XK_Tab);
    EXPECT_EQ(next.find(name + " spin button"), std::string::npos) << next;
    EXPECT_NE(next.find(' '), std::string::npos) << "a silent stop";
}

// The menu bar as a desktop program's: F10, Alt with a letter and Left and Right along the bar
// say the menu that opens ("Edit menu"), Down goes into it and says its item, and Escape gives
// the focus back to where it was before the bar, in the dashboard and in the first-run window.
struct MenuBarStep {
    std::uint32_t keysym;
    platform::display::Modifiers modifiers;
    std::string heard;
};

void walkMenuBar(WithOrca& t, const std::vector<MenuBarStep>& steps) {
    for (const MenuBarStep& step : steps) {
        std::size_t mark = t.orca->spoken().size();
        t.key(step.keysym, step.modifiers);
        EXPECT_TRUE(t.shown([&] { return t.orca->said(step.heard, mark); })) << "after " << step.keysym << ":\n" << t.orca->transcript(mark);
        // No menu is said without its name, and no window again as a menu closes into it.
        auto said = t.orca->spokenSince(mark);
        EXPECT_EQ(std::count(said.begin(), said.end(), "menu"), 0) << "after " << step.keysym << ":\n" << t.orca->transcript(mark);
        auto* window = t.host.focusedWindow();
        const std::string title = window ? window->options().title : std::string();
        if (!title.empty()) {
            EXPECT_EQ(std::count(said.begin(), said.end(), title), 0) << "after " << step.keysym << ":\n" << t.orca->transcript(mark);
        }
    }
}

TEST_F(WithOrca, OpensTheMenuBarWithF10AndGoesAlongItWithTheArrows) {
    dashboardWithTheKeyboard();
    const platform::display::Modifiers none, alt(platform::display::Modifier::alt);
    walkMenuBar(*this, {{XK_F10, none, "ORVANE menu"},
                        {XK_Down, none, "About ORVANE"},
                        {XK_Right, none, "Focus menu"},
                        {XK_Down, none, "Quick Focus"},
                        {XK_Escape, none, "Today page tab"},
                        {XK_e, alt, "Edit menu"},
                        {XK_Left, none, "Focus menu"},
                        {XK_Escape, none, "Today page tab"}});
    // An item's keys read as a toolkit's menu gives them, never as a raw accelerator.
    std::size_t mark = orca->spoken().size();
    key(XK_F10);
    for (int i = 0; i < 3; ++i) key(XK_Down);
    ASSERT_TRUE(shown([&] { return orca->said("Settings", mark); })) << orca->transcript(mark);
    std::string heard = saidSince(mark);
    EXPECT_EQ(heard.find("<Control>"), std::string::npos) << heard;
    EXPECT_NE(heard.find("Settings\u2026 Ctrl+,"), std::string::npos) << heard;
    key(XK_Escape);
}

TEST_F(WithOrca, OpensTheFirstRunWindowsMenusWithF10) {
    launch();
    EXPECT_TRUE(until([&] { return app->accessibility().isRegistered(); }));
    auto* window = host.focusedWindow();
    ASSERT_TRUE(window);
    const platform::display::Modifiers none;
    walkMenuBar(*this, {{XK_F10, none, "ORVANE menu"},
                        {XK_Down, none, "About ORVANE"},
                        {XK_Down, none, "What's New"},
                        {XK_Right, none, "Focus menu"},
                        {XK_Down, none, "Quick Focus"},
                        {XK_Escape, none, "Continue"}});
}

// A pop-up choice opened from the keys lights the option chosen, as a toolkit's combo box does:
// Orca says it, not the first; the arrows go on from it, and Escape gives the keyboard back.
TEST_F(WithOrca, OpensThePopUpChoiceOnTheOptionChosen) {
    dashboardWithTheKeyboard();
    // The third of the four projects.
    const UUID personal = UUID::fromString("33333333-3333-3333-3333-333333333333");
    controller().timerStartConfiguration().selectProject(personal);
    auto heard = tabUntil(*this, "Project combo box");
    // Named by the text over it, its choice said after it, as a toolkit's combo box is; and said
    // again where the keyboard is asked.
    ASSERT_NE(heard.back().find("Project combo box"), std::string::npos) << lines(heard);
    EXPECT_NE(heard.back().find("Personal"), std::string::npos) << lines(heard);
    std::string where = whereAmI("Personal");
    EXPECT_NE(where.find("Project combo box"), std::string::npos) << where;
    std::size_t mark = orca->spoken().size();
    key(XK_space);
    ASSERT_TRUE(shown([&] { return orca->said("Personal", mark); })) << orca->transcript(mark);
    std::string opened = saidSince(mark);
    EXPECT_EQ(opened.find("Work"), std::string::npos) << opened;
    std::string down = after(XK_Down);
    EXPECT_NE(down.find("Deep Work"), std::string::npos) << down;
    // Closed, by Escape or by the choice Return makes, the menu leaves the choice and its value to
    // be said, and no more: the window it opened from is no news.
    for (auto [keysym, value] : {std::pair<std::uint32_t, const char*>{XK_Escape, "Personal"}, {XK_Return, "Deep Work"}}) {
        std::string closed = after(keysym);
        EXPECT_NE(closed.find("Project combo box"), std::string::npos) << closed;
        EXPECT_NE(closed.find(value), std::string::npos) << closed;
        EXPECT_EQ(closed.find("ORVANE"), std::string::npos) << closed;
        if (keysym != XK_Escape) break;
        EXPECT_EQ(controller().timerStartConfiguration().projectID(), personal) << "the arrows alone chose";
        key(XK_space);
        std::string next = after(XK_Down);
        ASSERT_NE(next.find("Deep Work"), std::string::npos) << next;
    }
}

// The popover's tree picker from the keys: Return on the tree's button opens the trees on the one
// planted, each a named button the arrows move along, and Escape closes the picker alone.
TEST_F(WithOrca, GoesAlongThePopoversTreesAndClosesThemAlone) {
    launch();
    finishFirstRunSetup();
    ASSERT_TRUE(until([&] { return app->accessibility().isRegistered(); }));
    app->delegate().showPopover();
    ASSERT_TRUE(shown([&] { return app->delegate().isPopoverShown() && app->delegate().popoverWindow(); }));
    std::size_t mark = orca->spoken().size();
    host.focus(app->delegate().popoverWindow());
    ASSERT_TRUE(shown([&] { return orca->spoken().size() > mark; }));
    saidSince(mark);
    auto heard = tabUntil(*this, "Choose tree");
    ASSERT_NE(heard.back().find("Choose tree, currently "), std::string::npos) << lines(heard);
    const std::string planted = heard.back().substr(heard.back().find("currently ") + 10);
    const std::string tree = planted.substr(0, planted.find(' '));
    std::string opened = after(XK_Return);
    EXPECT_NE(opened.find(tree + " push button"), std::string::npos) << opened;
    std::string next = after(XK_Right);
    EXPECT_NE(next.find("push button"), std::string::npos) << next;
    EXPECT_EQ(next.find(tree), std::string::npos) << next;
    std::string closed = after(XK_Escape);
    EXPECT_NE(closed.find("Choose tree, currently "), std::string::npos) << closed;
    EXPECT_TRUE(app->delegate().isPopoverShown());
}

// The tray's own menu, opened from the item's context menu: a menu whose items the arrows go
// through, each said, and Return chooses.
TEST_F(WithOrca, ReadsAndMovesThroughTheTrayMenu) {
    auto& d = launch();
    finishFirstRunSetup();
    ASSERT_TRUE(until([&] { return app->accessibility().isRegistered(); }));
    std::size_t mark = orca->spoken().size();
    host.clickStatusItem(*d.statusItem(), platform::display::PointerButton::right);
    ASSERT_TRUE(shown([&] { return d.statusMenuWindow() != nullptr; }));
    EXPECT_TRUE(shown([&] { return orca->said("Settings", mark); })) << orca->transcript(mark);
    const platform::display::Modifiers none;
    walkMenuBar(*this, {{XK_Down, none, "What's New"}, {XK_Down, none, "Quit ORVANE"}, {XK_Down, none, "Settings"}, {XK_Up, none, "Quit ORVANE"},
                        {XK_Up, none, "What's New"}});
    key(XK_Return);
    EXPECT_TRUE(shown([&] {
        auto* notes = d.whatsNewWindowController();
        return d.statusMenuWindow() == nullptr && notes && notes->window() && notes->window()->isVisible();
    }));
}

// Tab goes through the page as a desktop window's would: no menu title is a stop, the sidebar's
// pages are one, and Settings' sections another; the arrows go through either list, opening each
// page they reach.
TEST_F(WithOrca, TabsThroughTodayAndSettingsWithoutTheMenuBarAndWithTheSectionsOneStop) {
    dashboardWithTheKeyboard();
    auto heard = tabUntil(*this, "Today page tab");
    ASSERT_NE(heard.back().find("Today page tab"), std::string::npos) << lines(heard);
    std::string all = lines(heard);
    for (const char* title : {"ORVANE menu", "Focus menu", "Edit menu"}) EXPECT_EQ(all.find(title), std::string::npos) << all;
    // The arrows stay in the sidebar's list: past History to Settings, and no further. Each tab
    // they reach is said, and its page opens.
    auto window = dashboard();
    auto showsPage = [&](const std::string& identifier) {
        return static_cast<bool>(window.root().find([&](const platform::ui::Node& n) { return n.accessibility.identifier == identifier; }));
    };
    const std::pair<const char*, const char*> pages[] = {{"World page tab", "dashboard.liveWorld"},
                                                          {"Progress page tab", "dashboard.progress"},
                                                          {"History page tab", "dashboard.history"},
                                                          {"Settings page tab", "dashboard.settings"}};
    for (const auto& [tab, page] : pages) {
        std::size_t mark = orca->spoken().size();
        key(XK_Down);
        ASSERT_TRUE(shown([&] { return orca->said(tab, mark); })) << orca->transcript(mark);
        EXPECT_TRUE(shown([&] { return showsPage(page); })) << page;
    }
    key(XK_Down);
    EXPECT_EQ(window.focusedLabel(), "Settings");

    // Ctrl+, opens Settings with the keyboard on the tab of the page it shows, as a notebook
    // takes it, though the sidebar's tab that had it stays.
    std::size_t mark = orca->spoken().size();
    key(XK_comma, platform::display::Modifiers(platform::display::Modifier::control));
    ASSERT_TRUE(shown([&] { return orca->said("Timer page tab", mark); })) << orca->transcript(mark);
    EXPECT_EQ(window.focusedLabel(), "Timer");
    // The arrows open each page they reach.
    std::string down = after(XK_Down);
    EXPECT_NE(down.find("Sound page tab"), std::string::npos) << down;
    auto isSoundPage = [](const platform::ui::Node& n) { return n.accessibility.identifier == std::optional<std::string>("dashboard.settings.sound"); };
    EXPECT_TRUE(shown([&] { return static_cast<bool>(window.root().find(isSoundPage)); }));
    // One stop: the next Tab leaves the sections, into the page now shown.
    std::string next = after(XK_Tab);
    EXPECT_EQ(next.find("page tab"), std::string::npos) << next;
    const platform::ui::Node* focused = window.graph().focusedNode();
    ASSERT_TRUE(focused);
    bool inSound = false;
    for (const platform::ui::Node* n = focused; n && !inSound; n = n->parent()) inSound = isSoundPage(*n);
    EXPECT_TRUE(inSound) << next;
}

// "Session 000" and on, 300 sessions kept: the newest forty today, ten a day on the 26 days before.
std::string sessionNamed(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "Session %03d", i);
    return std::string(name);
}

void keepLongHistory(ComposedProgram& t) {
    WorldStore store;
    const Date now = t.loop.clock().now(), midnight = utc(2026, 3, 2);
    for (int i = 0; i < 300; ++i) {
        FocusSession s;
        s.id = UUID::random();
        s.startedAt = i < 40 ? now - (i + 1) * 12 * 60 : midnight - (1 + (i - 40) / 10) * 86400.0 + (12 + (i - 40) % 10) * 3600.0;
        s.endedAt = s.startedAt + 600;
        s.plannedDurationSeconds = s.runtimeDurationSeconds = s.actualDurationSeconds = 600;
        s.focusIntention = sessionNamed(i);
        s.status = SessionStatus::completed;
        store.upsertSession(s);
    }
    store.save();
}

// The History page, the fourth of the sidebar's tab list, opened by the arrows that reach it.
void openHistory(WithOrca& t) {
    for (const char* page : {"World page tab", "Progress page tab", "History page tab"}) {
        std::size_t mark = t.orca->spoken().size();
        t.key(XK_Down);
        ASSERT_TRUE(t.shown([&] { return t.orca->said(page, mark); })) << t.orca->transcript(mark);
    }
}

// A long history, hundreds of sessions over many days: in its list, Page Down moves the selection
// and the keyboard by a page, End to the list's last row (the oldest day's header) and Home to
// its first (today's header), rows the list builds only as it scrolls to them, and Orca reads
// each row it lands on.
TEST_F(WithOrca, ReadsTheRowPageDownAndEndGoToInALongHistory) {
    // Days counted in UTC, where the program's clock stands at 09:00 on 2 March.
    ScopedCalendar utcDays{platform::Calendar("UTC", 2, "en_US")};
    auto named = sessionNamed;
    keepLongHistory(*this);
    auto window = dashboardWithTheKeyboard();
    // The pages are one stop, History the fourth, opened by Space; the list's first session is a
    // few Tabs on, after today's header.
    openHistory(*this);
    auto heard = tabUntil(*this, "Session ");
    ASSERT_NE(heard.back().find(named(0)), std::string::npos) << lines(heard);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_NE(heard[heard.size() - 2].find("Today"), std::string::npos) << lines(heard);
    // Each key's row, once the keyboard is on it and Orca has said it: on a busy machine Orca can
    // be quiet for a while between the key's echo and the row.
    auto goTo = [&](std::uint32_t keysym, const std::function<bool(const std::string&)>& reached) {
        std::size_t mark = orca->spoken().size();
        key(keysym);
        shown([&] { return reached(window.focusedLabel()); });
        const std::string row = window.focusedLabel();
        shown([&] { return row.size() >= 11 && orca->said(row.substr(0, 11), mark); });
        return std::pair{row, saidSince(mark)};
    };
    // A page down among today's forty.
    auto [row, paged] = goTo(XK_Page_Down, [&](const std::string& label) { return label.rfind(named(0), 0) != 0; });
    ASSERT_EQ(row.rfind("Session ", 0), 0u) << row;
    EXPECT_NE(paged.find(row.substr(0, 11)), std::string::npos) << paged;
    // End: the oldest day's header, 26 days before today, closed.
    auto [last, ended] = goTo(XK_End, [&](const std::string& label) { return label.rfind("Wednesday, 4 February", 0) == 0; });
    EXPECT_EQ(last.rfind("Wednesday, 4 February", 0), 0u) << last;
    EXPECT_NE(ended.find("collapsed"), std::string::npos) << ended;
    // And Home back to today's header.
    auto [first, home] = goTo(XK_Home, [&](const std::string& label) { return label.rfind("Today", 0) == 0; });
    EXPECT_EQ(first.rfind("Today", 0), 0u) << first;
    EXPECT_NE(home.find("Today"), std::string::npos) << home;
}

// The same history's list read as a whole, though it builds only the rows that show: the rows are
// counted and placed among all 67 of it (27 day headers, today's forty sessions); End, Page Up and
// Home count the headers as rows, the keys scroll each row they reach whole into view, and Space
// on a closed day opens it, heard as expanded.
TEST_F(WithOrca, CountsPlacesAndScrollsToEveryRowOfALongHistoryAndSaysADayOpening) {
    ScopedCalendar utcDays{platform::Calendar("UTC", 2, "en_US")};
    keepLongHistory(*this);
    auto window = dashboardWithTheKeyboard();
    openHistory(*this);
    // On the way, the project filter says the projects it shows, on Tab and where asked.
    auto filter = tabUntil(*this, "Project combo box");
    ASSERT_NE(filter.back().find("Project combo box"), std::string::npos) << lines(filter);
    EXPECT_NE(filter.back().find("All projects"), std::string::npos) << lines(filter);
    EXPECT_NE(whereAmI("All projects").find("Project combo box"), std::string::npos);
    auto heard = tabUntil(*this, "Session ");
    ASSERT_NE(heard.back().find(sessionNamed(0)), std::string::npos) << lines(heard);
    // The list is entered at its first row, today's header.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_NE(heard[heard.size() - 2].find("List with 67 items"), std::string::npos) << lines(heard);
    EXPECT_NE(heard[heard.size() - 2].find("Today 40 sessions"), std::string::npos) << lines(heard);
    // Where am I, said of the row the keyboard is on.
    auto placed = [&](const std::string& words) {
        std::size_t mark = orca->spoken().size();
        key(XK_KP_Enter);
        return shown([&] { return orca->said(words, mark); }) ? ::testing::AssertionSuccess()
                                                                : ::testing::AssertionFailure() << window.focusedLabel() << ":\n" << orca->transcript(mark);
    };
    // Today's header first, then the session, the second of the whole list.
    EXPECT_TRUE(placed("2 of 67"));
    // Whatever the keys reach shows whole in the list's scroll view, whose height makes a page.
    double listHeight = 0;
    auto inView = [&] {
        const platform::ui::Node* focused = window.graph().focusedNode();
        for (const platform::ui::Node* n = focused ? focused->parent() : nullptr; n; n = n->parent())
            if (dynamic_cast<const platform::ui::ScrollNode*>(n)) {
                listHeight = n->frame().height;
                return focused->frame().minY() >= n->frame().minY() - 0.5 && focused->frame().maxY() <= n->frame().maxY() + 0.5;
            }
        return false;
    };
    ASSERT_TRUE(inView());
    const int page = static_cast<int>(listHeight / 50);
    ASSERT_GT(page, 1);
    ASSERT_LT(page, 20);
    // End to the last row, the oldest day's header; a page up from it, headers counted.
    std::size_t mark = orca->spoken().size();
    key(XK_End);
    ASSERT_TRUE(shown([&] { return orca->said("Wednesday, 4 February", mark); })) << orca->transcript(mark);
    EXPECT_TRUE(shown([&] { return inView(); })) << window.focusedLabel();
    EXPECT_TRUE(placed("67 of 67"));
    std::string up = after(XK_Page_Up);
    EXPECT_NE(up.find("collapsed"), std::string::npos) << up;
    EXPECT_TRUE(shown([&] { return inView(); })) << window.focusedLabel();
    const int at = 67 - page;
    EXPECT_TRUE(placed(std::to_string(at) + " of 67"));
    // Up along the closed days, one header after another, each said with its state.
    for (int day = 1; day <= 3; ++day) {
        std::string said = after(XK_Up);
        SCOPED_TRACE(said);
        EXPECT_NE(said.find("collapsed"), std::string::npos);
        ASSERT_TRUE(shown([&] { return inView(); })) << window.focusedLabel();
    }
    EXPECT_TRUE(placed(std::to_string(at - 3) + " of 67"));
    // Space opens the day: the header is heard expanded, and its ten sessions join the list.
    mark = orca->spoken().size();
    key(XK_space);
    EXPECT_TRUE(shown([&] { return orca->said("expanded", mark); })) << orca->transcript(mark);
    EXPECT_FALSE(orca->said("collapsed", mark)) << orca->transcript(mark);
    mark = orca->spoken().size();
    key(XK_Down);
    ASSERT_TRUE(shown([&] { return orca->said("Session ", mark); })) << orca->transcript(mark);
    EXPECT_TRUE(placed(std::to_string(at - 2) + " of 77"));
    // Home: today's header, the first row, whole in view.
    mark = orca->spoken().size();
    key(XK_Home);
    ASSERT_TRUE(shown([&] { return orca->said("Today", mark); })) << orca->transcript(mark);
    EXPECT_TRUE(shown([&] { return inView(); })) << window.focusedLabel();
    EXPECT_TRUE(placed("1 of 77"));
}

// The question a move away from unsaved changes asks, spoken as it opens, then its focused answer.
TEST_F(WithOrca, SpeaksTheDiscardQuestionAsItOpens) {
    dashboardWithTheKeyboard();
    auto* dashboards = app->delegate().dashboardWindowController();
    auto& editor = *dashboards->projectEditorState();
    auto draft = ProjectDraft::newProject(loop.clock().now());
    editor.originalDraft.set(draft);
    draft.project.name = "Thesis";
    editor.draft.set(draft);
    std::size_t mark = orca->spoken().size();
    dashboards->show(DashboardNavigationState::Destination::soundSettings);
    ASSERT_TRUE(shown([&] { return orca->said("Discard unsaved changes?", mark); })) << orca->transcript(mark);
    EXPECT_TRUE(shown([&] { return orca->said("Keep Editing", mark); })) << orca->transcript(mark);
}

// A focus completing while nobody acts, said by Orca (which takes no announcements: a notification
// shows), once.
TEST_F(WithOrca, SaysOnceThatTheFocusIsComplete) {
    dashboardWithTheKeyboard();
    // A focus of two seconds, on the session's own clock.
    controller().beginFocusSession(2.0, false);
    ASSERT_TRUE(shown([&] { return !controller().isIdle(); }));
    std::size_t mark = orca->spoken().size();
    loop.advance(3);
    ASSERT_TRUE(shown([&] { return orca->said("Focus complete", mark); })) << controller().statusText().get() << "\n" << orca->transcript(mark);
    // Said once, however often the windows are drawn meanwhile.
    ask();
    auto said = orca->spokenSince(mark);
    EXPECT_EQ(std::count_if(said.begin(), said.end(), [](const std::string& line) { return line.find("Focus complete") != std::string::npos; }), 1)
        << orca->transcript(mark);
}

// Flat review reads the window as it is drawn: with a focus running, line by line down the
// dashboard to the time remaining, which no Tab reaches; back a line and forward again to it.
TEST_F(WithOrca, FlatReviewReadsTheTimeRemainingDuringAFocus) {
    dashboardWithTheKeyboard();
    controller().startFocus();
    ASSERT_TRUE(shown([&] { return !controller().isIdle(); }));
    const std::string clock = FocusClockText::clockString(controller().clock().remainingWholeSeconds.get());
    std::vector<std::string> heard{review(XK_KP_Up)};
    EXPECT_FALSE(heard.front().empty()) << "flat review read nothing of the current line";
    for (int i = 0; i < 40 && heard.back().find(clock) == std::string::npos; ++i) heard.push_back(review(XK_KP_Page_Up));
    ASSERT_NE(heard.back().find(clock), std::string::npos) << lines(heard);
    // The line before it, then the clock's again.
    std::string above = review(XK_KP_Home);
    EXPECT_EQ(above.find(clock), std::string::npos) << above;
    EXPECT_NE(review(XK_KP_Page_Up).find(clock), std::string::npos);
    // Its first item, read on its own.
    EXPECT_FALSE(review(XK_KP_Begin).empty());
}

// Flat review reads the Progress page's tiles, texts no Tab reaches: with the page chosen from the
// sidebar's tab list, the line under the focus holds each tile's title and value.
TEST_F(WithOrca, FlatReviewReadsTheProgressPagesTiles) {
    dashboardWithTheKeyboard();
    std::size_t mark = orca->spoken().size();
    key(XK_Down);
    key(XK_Down);
    ASSERT_TRUE(shown([&] { return orca->said("Progress page tab", mark); })) << orca->transcript(mark);
    key(XK_space);
    // The page follows once the program has drawn it.
    std::vector<std::string> heard{review(XK_KP_Up)};
    for (int i = 0; i < 5 && heard.back().find("Focused time") == std::string::npos; ++i) heard.push_back(review(XK_KP_Up));
    EXPECT_NE(heard.back().find("Focused time, 0 min"), std::string::npos) << lines(heard);
    EXPECT_NE(heard.back().find("Typical session, 0 min"), std::string::npos) << lines(heard);
}

} // namespace
} // namespace orvane::orca_test
