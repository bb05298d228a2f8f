// The program as composed, read and operated by assistive technology's own library from the
// desktop down, over a private accessibility bus with the AT-SPI registry: what a screen reader
// finds, says and does in the dashboard.

#include "AtspiClient.h"
#include "ComposedProgramFixture.h"
#include "app/windows/DashboardWindowController.h"
#include "app/notices/WhatsNewWindowController.h"
#include "diagnostics/DiagnosticsExport.h"
#include "model/projects/ProjectDraft.h"
#include "platform/atspi/AccessibilityBridge.h"
#include "platform/ui/AccessibilityAnnouncements.h"
#include "session/FocusAppController.h"
#include "session/FocusClockState.h"
#include "session/FocusClockText.h"
#include "session/TimerStartConfiguration.h"
#include "support/AccessibilityBus.h"
#include "ui/editors/ProjectEditorState.h"

#include <atspi/atspi.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>

namespace orvane::screen_reader_test {
namespace {

using namespace orvane::testing;
using namespace orvane::composed_program;

struct ScreenReader : ComposedProgram {
    AccessibilityBus& a11y = AccessibilityBus::shared();

    void SetUp() override {
        ComposedProgram::SetUp();
        if (IsSkipped()) return;
        if (a11y.address().empty()) GTEST_SKIP() << "no accessibility bus (at-spi2-core) here";
        // The desktop's bus, as the session hands it to the programs it starts.
        environment.set("AT_SPI_BUS_ADDRESS", a11y.address());
    }
    void TearDown() override {
        // The shared client's listeners end with the test that asked for them.
        if (!a11y.address().empty()) client().stopListening();
        ComposedProgram::TearDown();
        // A finished focus notifies through the standard session bus, which the environment
        // points at this test's private one: GLib keeps that connection for the process, and by
        // default ends the process when the bus goes away with the test.
        if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(shared, FALSE);
            g_object_unref(shared);
        }
    }
    AtspiClient& client() { return AtspiClient::shared(a11y.address()); }
    // Runs `job` as the screen reader, while the program runs.
    template <class R> R ask(std::function<R()> job) {
        return client().run<R>(std::move(job), [&] {
            loop.waitForWork(lookAgainAfter);
            loop.runUntilIdle();
            host.displayAll();
        });
    }
    // The dashboard open on its Today page, and the program on the accessibility bus.
    WindowProbe dashboardOnTheBus() {
        auto& d = launch();
        finishFirstRunSetup();
        d.perform(MenuAction::openDashboard);
        turn();
        EXPECT_TRUE(until([&] { return app->accessibility().isRegistered(); }));
        return dashboard();
    }
    FocusAppController& controller() { return *app->delegate().controller(); }
    // Shows each place a screen reader reads, one after another, and runs `check` on it: the
    // dashboard on each of its pages and Settings' sections, the tray's popover and Quick Focus.
    void everyPlace(const std::function<void(const std::string&)>& check);
};

// The first element below `root` that `wanted` takes (the caller unrefs it).
AtspiAccessible* findWhere(AtspiAccessible* root, const std::function<bool(AtspiAccessible*)>& wanted) {
    gint count = atspi_accessible_get_child_count(root, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(root, i, nullptr);
        if (!child) continue;
        if (wanted(child)) return child;
        AtspiAccessible* inner = findWhere(child, wanted);
        g_object_unref(child);
        if (inner) return inner;
    }
    return nullptr;
}

bool press(AtspiAccessible* element) {
    AtspiAction* action = atspi_accessible_get_action_iface(element);
    if (!action) return false;
    bool done = atspi_action_do_action(action, 0, nullptr);
    g_object_unref(action);
    return done;
}

// The window coordinates of the middle of the n-th element (depth first) with this name and
// role (any, when negative), as the screen reader reads them; none when there is no such element.
std::optional<platform::ui::Point> middleOf(AtspiAccessible* root, const std::string& name, int role, int n) {
    int seen = 0;
    AtspiAccessible* found = findWhere(root, [&](AtspiAccessible* a) {
        return AtspiClient::name(a) == name && (role < 0 || AtspiClient::role(a) == role) && seen++ == n;
    });
    if (!found) return std::nullopt;
    std::optional<platform::ui::Point> middle;
    if (AtspiComponent* component = atspi_accessible_get_component_iface(found)) {
        if (AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_WINDOW, nullptr)) {
            middle = platform::ui::Point{r->x + r->width / 2.0, r->y + r->height / 2.0};
            g_free(r);
        }
        g_object_unref(component);
    }
    g_object_unref(found);
    return middle;
}

// Does the first action of the n-th element with this name and role (any, when negative).
bool pressNth(const std::string& name, int role, int n) {
    AtspiAccessible* program = AtspiClient::application("ORVANE");
    int seen = 0;
    AtspiAccessible* found = program ? findWhere(program, [&](AtspiAccessible* a) {
        return AtspiClient::name(a) == name && (role < 0 || AtspiClient::role(a) == role) && seen++ == n;
    }) : nullptr;
    bool done = found && press(found);
    if (found) g_object_unref(found);
    if (program) g_object_unref(program);
    return done;
}

// A click of the left button at `at` in the window.
void click(display::HeadlessHost& host, display::Window& window, platform::ui::Point at) {
    display::PointerEvent e;
    e.button = display::PointerButton::left;
    e.location = at;
    e.clickCount = 1;
    for (auto kind : {display::PointerEvent::Kind::press, display::PointerEvent::Kind::release}) {
        e.kind = kind;
        host.sendPointer(window, e);
    }
}

// The text an element shows through its text interface ("" without one).
std::string shownText(AtspiAccessible* element) {
    AtspiText* text = atspi_accessible_get_text_iface(element);
    if (!text) return "";
    gchar* shown = atspi_text_get_text(text, 0, -1, nullptr);
    std::string s = shown ? shown : "";
    g_free(shown);
    g_object_unref(text);
    return s;
}

TEST_F(ScreenReader, FindsTheProgramAndReadsTheTodayPagesStartCard) {
    dashboardOnTheBus();
    struct Read {
        std::vector<std::string> windows;
        std::vector<int> windowRoles;
        int routineRole = -1;
        std::vector<std::string> selectedRoutines;
        int projectRole = -1;
        std::string projectShows;
        int intentionRole = -1;
        bool intentionEditable = false;
        int sidebarRole = -1;
    };
    Read read = ask<Read>([] {
        Read r;
        AtspiAccessible* program = AtspiClient::application("ORVANE");
        if (!program) return r;
        gint count = atspi_accessible_get_child_count(program, nullptr);
        for (gint i = 0; i < count; ++i) {
            AtspiAccessible* window = atspi_accessible_get_child_at_index(program, i, nullptr);
            r.windows.push_back(AtspiClient::name(window));
            r.windowRoles.push_back(AtspiClient::role(window));
            g_object_unref(window);
        }
        if (AtspiAccessible* routine = AtspiClient::find(program, "Routine")) {
            r.routineRole = AtspiClient::role(routine);
            AtspiSelection* selection = atspi_accessible_get_selection_iface(routine);
            if (selection) {
                gint n = atspi_selection_get_n_selected_children(selection, nullptr);
                for (gint i = 0; i < n; ++i)
                    if (AtspiAccessible* chosen = atspi_selection_get_selected_child(selection, i, nullptr)) {
                        r.selectedRoutines.push_back(AtspiClient::name(chosen));
                        g_object_unref(chosen);
                    }
                g_object_unref(selection);
            }
            g_object_unref(routine);
        }
        if (AtspiAccessible* project = AtspiClient::find(program, "Project", ATSPI_ROLE_COMBO_BOX)) {
            r.projectRole = AtspiClient::role(project);
            r.projectShows = shownText(project);
            g_object_unref(project);
        }
        if (AtspiAccessible* intention = AtspiClient::find(program, "Focus intention, optional")) {
            r.intentionRole = AtspiClient::role(intention);
            r.intentionEditable = AtspiClient::hasState(intention, ATSPI_STATE_EDITABLE);
            g_object_unref(intention);
        }
        if (AtspiAccessible* today = AtspiClient::find(program, "Today", ATSPI_ROLE_PAGE_TAB)) {
            AtspiAccessible* parent = atspi_accessible_get_parent(today, nullptr);
            if (parent) {
                r.sidebarRole = AtspiClient::role(parent);
                g_object_unref(parent);
            }
            g_object_unref(today);
        }
        g_object_unref(program);
        return r;
    });
    ASSERT_FALSE(read.windows.empty()) << "no ORVANE on the desktop";
    // The dashboard is a frame with its title, among the program's windows.
    auto shown = dashboard().window->options().title;
    auto at = std::find(read.windows.begin(), read.windows.end(), shown);
    ASSERT_NE(at, read.windows.end()) << shown;
    EXPECT_EQ(read.windowRoles[static_cast<std::size_t>(at - read.windows.begin())], ATSPI_ROLE_FRAME);
    // The routines read as a group, with the chosen one selected.
    EXPECT_EQ(read.routineRole, ATSPI_ROLE_GROUPING);
    ASSERT_EQ(read.selectedRoutines.size(), 1u);
    EXPECT_TRUE(read.selectedRoutines[0].starts_with("Custom")) << read.selectedRoutines[0];
    // The project a combo box showing its choice, which a screen reader reads as its value.
    EXPECT_EQ(read.projectRole, ATSPI_ROLE_COMBO_BOX);
    EXPECT_EQ(read.projectShows, controller().selectedProject().name);
    EXPECT_EQ(read.intentionRole, ATSPI_ROLE_ENTRY);
    EXPECT_TRUE(read.intentionEditable);
    EXPECT_EQ(read.sidebarRole, ATSPI_ROLE_PAGE_TAB_LIST);
}

TEST_F(ScreenReader, TypesAnIntentionStartsTheFocusAndReadsTheClock) {
    dashboardOnTheBus();
    bool typed = ask<bool>([] {
        AtspiAccessible* program = AtspiClient::application("ORVANE");
        AtspiAccessible* field = program ? AtspiClient::find(program, "Focus intention, optional") : nullptr;
        AtspiEditableText* editable = field ? atspi_accessible_get_editable_text_iface(field) : nullptr;
        bool done = editable && atspi_editable_text_set_text_contents(editable, "Chapter two", nullptr);
        if (editable) g_object_unref(editable);
        if (field) g_object_unref(field);
        if (program) g_object_unref(program);
        return done;
    });
    ASSERT_TRUE(typed);
    ASSERT_TRUE(until([&] { return controller().timerStartConfiguration().focusIntention() == "Chapter two"; }))
        << controller().timerStartConfiguration().focusIntention();

    const std::string start = "Start " + std::to_string(controller().timerStartConfiguration().focusMinutes()) + " min focus";
    bool pressed = ask<bool>([start] {
        AtspiAccessible* program = AtspiClient::application("ORVANE");
        AtspiAccessible* button = program ? AtspiClient::find(program, start, ATSPI_ROLE_PUSH_BUTTON) : nullptr;
        bool done = button && press(button);
        if (button) g_object_unref(button);
        if (program) g_object_unref(program);
        return done;
    });
    ASSERT_TRUE(pressed) << start;
    ASSERT_TRUE(until([&] { return !controller().isIdle(); }));

    // The clock reads by its label and tells the time left as its text.
    std::string clock = ask<std::string>([] {
        AtspiAccessible* program = AtspiClient::application("ORVANE");
        AtspiAccessible* found = program ? AtspiClient::find(program, "Time remaining") : nullptr;
        std::string said;
        if (AtspiText* text = found ? atspi_accessible_get_text_iface(found) : nullptr) {
            gchar* shown = atspi_text_get_text(text, 0, -1, nullptr);
            said = shown ? shown : "";
            g_free(shown);
            g_object_unref(text);
        }
        if (found) g_object_unref(found);
        if (program) g_object_unref(program);
        return said;
    });
    EXPECT_EQ(clock, FocusClockText::clockString(controller().clock().remainingWholeSeconds.get()));
}

// Where no portal shows a file chooser, the program's own save dialog for the diagnostics is read
// like its other windows: its title, what it saves, the path to edit and its buttons; saving
// through it writes the report, a JSON file.
TEST_F(ScreenReader, ReadsAndUsesTheDiagnosticsSaveDialogWhereNoPortalShowsOne) {
    bus.hasFileChooser = false;
    auto& d = launch();
    finishFirstRunSetup();
    d.perform(MenuAction::exportDiagnostics);
    ASSERT_TRUE(until([&] {
        auto all = host.windows();
        return std::any_of(all.begin(), all.end(), [](const auto& w) { return w->isVisible() && w->options().title == "Export Diagnostics"; });
    }));
    ASSERT_TRUE(until([&] { return app->accessibility().isRegistered(); }));
    struct Read {
        bool window = false, message = false, saveButton = false, cancelButton = false;
        int pathRole = -1;
        std::string path;
    };
    const std::string message = DiagnosticsExport::panelMessage;
    Read read = ask<Read>([message] {
        Read r;
        AtspiAccessible* program = AtspiClient::application("ORVANE");
        if (!program) return r;
        auto check = [&](const std::string& name, int role, bool& found) {
            AtspiAccessible* a = AtspiClient::find(program, name, role);
            found = a != nullptr;
            if (a) g_object_unref(a);
        };
        check("Export Diagnostics", ATSPI_ROLE_FRAME, r.window);
        check(message, -1, r.message);
        check("Save", ATSPI_ROLE_PUSH_BUTTON, r.saveButton);
        check("Cancel", ATSPI_ROLE_PUSH_BUTTON, r.cancelButton);
        if (AtspiAccessible* field = findWhere(program, [](AtspiAccessible* a) { return AtspiClient::role(a) == ATSPI_ROLE_ENTRY; })) {
            r.pathRole = AtspiClient::role(field);
            if (AtspiText* text = atspi_accessible_get_text_iface(field)) {
                gchar* shown = atspi_text_get_text(text, 0, -1, nullptr);
                r.path = shown ? shown : "";
                g_free(shown);
                g_object_unref(text);
            }
            g_object_unref(field);
        }
        g_object_unref(program);
        return r;
    });
    EXPECT_TRUE(read.window);
    EXPECT_TRUE(read.message) << "the dialog says what it saves";
    EXPECT_TRUE(read.saveButton);
    EXPECT_TRUE(read.cancelButton);
    EXPECT_EQ(read.pathRole, ATSPI_ROLE_ENTRY);
    EXPECT_TRUE(read.path.ends_with("/ORVANE-diagnostics.json")) << read.path;

    bool pressed = ask<bool>([] {
        AtspiAccessible* program = AtspiClient::application("ORVANE");
        AtspiAccessible* button = program ? AtspiClient::find(program, "Save", ATSPI_ROLE_PUSH_BUTTON) : nullptr;
        bool done = button && press(button);
        if (button) g_object_unref(button);
        if (program) g_object_unref(program);
        return done;
    });
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(until([&] { return fs::exists(read.path); }));
    std::ifstream written(read.path);
    std::string report((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(report.find("\"formatVersion\""), std::string::npos) << report.substr(0, 200);
}

// The words of a text, lower case, as a listener tells them apart.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words(1);
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c))) words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!words.back().empty()) words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

// What each element below `root` says twice or wrongly, as "role 'name' / 'description'": a
// description (read right after the name) whose every word the name says already, and a check
// box, switch or option read "on" or "off" beside the state that tells it.
void repeatedWords(AtspiAccessible* root, std::vector<std::string>& out) {
    gint count = atspi_accessible_get_child_count(root, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(root, i, nullptr);
        if (!child) continue;
        std::string name = AtspiClient::name(child);
        gchar* about = atspi_accessible_get_description(child, nullptr);
        std::string description = about ? about : "";
        g_free(about);
        int role = AtspiClient::role(child);
        auto said = wordsOf(description), named = wordsOf(name);
        bool repeats = !said.empty() && !named.empty() &&
                       std::all_of(said.begin(), said.end(), [&](const std::string& w) { return std::find(named.begin(), named.end(), w) != named.end(); });
        bool toggle = role == ATSPI_ROLE_CHECK_BOX || role == ATSPI_ROLE_TOGGLE_BUTTON || role == ATSPI_ROLE_RADIO_BUTTON;
        if (repeats || (toggle && (description == "on" || description == "off")))
            out.push_back(std::to_string(role) + " '" + name + "' / '" + description + "'");
        repeatedWords(child, out);
        g_object_unref(child);
    }
}

// The value of an element as a screen reader reads it after its name: a combo box's choice (its
// text, else its selected child's name), a value control's text, a field's text.
std::string valueRead(AtspiAccessible* element) {
    int role = AtspiClient::role(element);
    if (role == ATSPI_ROLE_COMBO_BOX) {
        if (atspi_accessible_get_child_count(element, nullptr) == 0) return shownText(element);
        std::string chosen;
        if (AtspiSelection* selection = atspi_accessible_get_selection_iface(element)) {
            if (AtspiAccessible* child = atspi_selection_get_selected_child(selection, 0, nullptr)) {
                chosen = AtspiClient::name(child);
                g_object_unref(child);
            }
            g_object_unref(selection);
        }
        return chosen;
    }
    bool shows = role == ATSPI_ROLE_SPIN_BUTTON || role == ATSPI_ROLE_SLIDER || role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_TEXT;
    return shows ? shownText(element) : "";
}

// What each element below `root` loses as a screen reader reads it, as "role 'name'": a labelled
// element is read by its label in place of its name, so the label and the value read after it
// must say every word of the name; and a combo box must have a choice to read.
void lostWords(AtspiAccessible* root, std::vector<std::string>& out) {
    gint count = atspi_accessible_get_child_count(root, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(root, i, nullptr);
        if (!child) continue;
        std::string name = AtspiClient::name(child), labels;
        if (GArray* relations = atspi_accessible_get_relation_set(child, nullptr)) {
            for (guint r = 0; r < relations->len; ++r) {
                AtspiRelation* relation = g_array_index(relations, AtspiRelation*, r);
                if (atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY)
                    for (gint t = 0; t < atspi_relation_get_n_targets(relation); ++t)
                        if (AtspiAccessible* label = atspi_relation_get_target(relation, t)) {
                            labels += AtspiClient::name(label) + " ";
                            g_object_unref(label);
                        }
                g_object_unref(relation);
            }
            g_array_free(relations, TRUE);
        }
        int role = AtspiClient::role(child);
        std::string value = valueRead(child);
        auto heard = wordsOf(labels + " " + value);
        auto named = wordsOf(name);
        bool lost = !labels.empty() &&
                    !std::all_of(named.begin(), named.end(), [&](const std::string& w) { return std::find(heard.begin(), heard.end(), w) != heard.end(); });
        if (lost || (role == ATSPI_ROLE_COMBO_BOX && value.empty()))
            out.push_back(std::to_string(role) + " '" + name + "' read as '" + labels + "' / '" + value + "'");
        lostWords(child, out);
        g_object_unref(child);
    }
}

void ScreenReader::everyPlace(const std::function<void(const std::string&)>& check) {
    auto window = dashboardOnTheBus();
    check("Today");
    for (const char* page : {"World", "Progress", "History"}) {
        ASSERT_TRUE(ask<bool>([page] { return pressNth(page, ATSPI_ROLE_PAGE_TAB, 0); })) << page;
        check(page);
    }
    auto* dashboards = app->delegate().dashboardWindowController();
    for (auto section : {DashboardNavigationState::Destination::settings, DashboardNavigationState::Destination::timerSettings,
                         DashboardNavigationState::Destination::soundSettings}) {
        dashboards->show(section);
        check("Settings " + std::to_string(static_cast<int>(section)));
    }
    app->delegate().showPopover();
    ASSERT_TRUE(until([&] { return app->delegate().isPopoverShown(); }));
    check("the popover");
    app->delegate().perform(MenuAction::showQuickFocus);
    check("Quick Focus");
}

// No element of any window says the same words twice, or loses words of its name or its value
// to the text that labels it, read as a screen reader reads them.
TEST_F(ScreenReader, NoElementOfAnyWindowSaysAWordTwiceOrLosesOneToItsLabel) {
    everyPlace([&](const std::string& where) {
        turn();
        auto found = ask<std::vector<std::string>>([] {
            std::vector<std::string> out;
            if (AtspiAccessible* program = AtspiClient::application("ORVANE")) {
                repeatedWords(program, out);
                lostWords(program, out);
                g_object_unref(program);
            }
            return out;
        });
        EXPECT_TRUE(found.empty()) << where << ":\n" << ::testing::PrintToString(found);
    });
}

// Each value control below `root` that can change, set to a value of its range other than its
// own (the middle, on its steps from the lower end) and read back; what does not hold, as
// "role 'name': ...". `seen` counts the controls.
void setEveryValue(AtspiAccessible* root, std::vector<std::string>& out, int& seen) {
    gint count = atspi_accessible_get_child_count(root, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(root, i, nullptr);
        if (!child) continue;
        AtspiValue* value = atspi_accessible_get_value_iface(child);
        if (value && AtspiClient::hasState(child, ATSPI_STATE_SENSITIVE) && AtspiClient::hasState(child, ATSPI_STATE_SHOWING)) {
            ++seen;
            const std::string what = std::to_string(AtspiClient::role(child)) + " '" + AtspiClient::name(child) + "': ";
            const double lower = atspi_value_get_minimum_value(value, nullptr), upper = atspi_value_get_maximum_value(value, nullptr);
            const double step = atspi_value_get_minimum_increment(value, nullptr), before = atspi_value_get_current_value(value, nullptr);
            if (!(std::abs(lower) < 1e12 && std::abs(upper) < 1e12 && lower <= upper && step > 0)) {
                out.push_back(what + "range " + std::to_string(lower) + "…" + std::to_string(upper) + " by " + std::to_string(step));
            } else {
                double target = lower + std::round((upper - lower) / 2 / step) * step;
                if (std::abs(target - before) < step / 2) target = before == lower ? upper : lower;
                bool taken = atspi_value_set_current_value(value, target, nullptr);
                double after = atspi_value_get_current_value(value, nullptr);
                if (!taken || std::abs(after - target) > 1e-9)
                    out.push_back(what + std::to_string(before) + " set to " + std::to_string(target) + " reads " + std::to_string(after));
            }
        }
        if (value) g_object_unref(value);
        setEveryValue(child, out, seen);
        g_object_unref(child);
    }
}

// Every value control of every window takes the value a screen reader sets, at once and within
// its range, and reads it back; its range is its own. The duration's typed field is an entry.
TEST_F(ScreenReader, EveryValueControlOfAnyWindowTakesTheValueSetAndReadsItBack) {
    struct Found {
        std::vector<std::string> wrong;
        int controls = 0;
        int minutesEntries = 0;
    };
    int controls = 0, minutesEntries = 0;
    everyPlace([&](const std::string& where) {
        turn();
        auto found = ask<Found>([] {
            Found f;
            if (AtspiAccessible* program = AtspiClient::application("ORVANE")) {
                setEveryValue(program, f.wrong, f.controls);
                if (AtspiAccessible* field = AtspiClient::find(program, "Focus duration in minutes")) {
                    f.minutesEntries += AtspiClient::role(field) == ATSPI_ROLE_ENTRY && AtspiClient::hasState(field, ATSPI_STATE_EDITABLE);
                    g_object_unref(field);
                }
                g_object_unref(program);
            }
            return f;
        });
        controls += found.controls;
        minutesEntries += found.minutesEntries;
        EXPECT_TRUE(found.wrong.empty()) << where << ":\n" << ::testing::PrintToString(found.wrong);
    });
    // The dial (popover, Quick Focus), Settings' numbers and the volume.
    EXPECT_GE(controls, 5);
    EXPECT_EQ(minutesEntries, 2) << "the popover's and Quick Focus's typed minutes";
}

TEST_F(ScreenReader, FollowsTheFocusAlongTheSidebarsPages) {
    auto window = dashboardOnTheBus();
    host.focus(window.window.get());
    turn();
    // The window takes the keyboard with its first page focused.
    EXPECT_EQ(window.focusedLabel(), "Today");
    client().listen("object:state-changed:focused");
    // The listener reaches the bus before the first key.
    ask<bool>([] { return true; });
    client().forget();
    std::vector<std::string> focused;
    auto announced = [&] {
        focused.clear();
        for (const auto& line : client().heard())
            if (line.ends_with("|1")) focused.push_back(line.substr(line.find('|') + 1, line.rfind('|') - line.find('|') - 1));
        return std::find(focused.begin(), focused.end(), "History") != focused.end();
    };
    // The pages are one Tab stop: arrow by arrow, each focus heard before the next key, until
    // the last page is reached.
    for (int i = 0; i < 20 && !announced(); ++i) {
        const std::size_t before = client().heard().size();
        platform::display::KeyEvent down;
        down.keysym = platform::display::keys::down;
        host.sendKey(down);
        down.kind = platform::display::KeyEvent::Kind::release;
        host.sendKey(down);
        ASSERT_TRUE(until([&] {
            host.displayAll();
            return client().heard().size() > before;
        })) << "no focus event after arrow " << i;
    }
    ASSERT_TRUE(announced()) << ::testing::PrintToString(client().heard());
    // The pages after it in their order, each announced as it takes the focus.
    std::vector<std::string> pages;
    for (const auto& name : focused)
        if (name == "Today" || name == "World" || name == "Progress" || name == "History") pages.push_back(name);
    EXPECT_EQ(pages, (std::vector<std::string>{"World", "Progress", "History"})) << ::testing::PrintToString(focused);
}

TEST_F(ScreenReader, MovesThroughEveryPageOfOneTabListAndStepsASettingThroughItsValue) {
    dashboardOnTheBus();
    struct Visit {
        std::vector<std::string> chosen;  // the page the sidebar says is selected after each choice
        double before = 0, after = 0;     // a stepper of the settings, moved one step up
        bool stepped = false;
    };
    Visit visit = ask<Visit>([] {
        Visit v;
        AtspiAccessible* program = AtspiClient::application("ORVANE");
        AtspiAccessible* today = program ? AtspiClient::find(program, "Today", ATSPI_ROLE_PAGE_TAB) : nullptr;
        AtspiAccessible* pages = today ? atspi_accessible_get_parent(today, nullptr) : nullptr;
        AtspiSelection* selection = pages ? atspi_accessible_get_selection_iface(pages) : nullptr;
        gint count = pages ? atspi_accessible_get_child_count(pages, nullptr) : 0;
        for (gint i = 0; selection && i < count; ++i) {
            atspi_selection_select_child(selection, i, nullptr);
            AtspiAccessible* chosen = atspi_selection_get_selected_child(selection, 0, nullptr);
            v.chosen.push_back(chosen ? AtspiClient::name(chosen) : "");
            if (chosen) g_object_unref(chosen);
        }
        AtspiAccessible* stepper = program ? findWhere(program, [](AtspiAccessible* a) { return AtspiClient::role(a) == ATSPI_ROLE_SPIN_BUTTON; })
                                           : nullptr;
        if (AtspiValue* value = stepper ? atspi_accessible_get_value_iface(stepper) : nullptr) {
            v.before = atspi_value_get_current_value(value, nullptr);
            v.stepped = atspi_value_set_current_value(value, v.before + atspi_value_get_minimum_increment(value, nullptr), nullptr);
            v.after = atspi_value_get_current_value(value, nullptr);
            g_object_unref(value);
        }
        for (AtspiAccessible* a : {stepper, today, pages, program})
            if (a) g_object_unref(a);
        if (selection) g_object_unref(selection);
        return v;
    });
    EXPECT_EQ(visit.chosen, (std::vector<std::string>{"Today", "World", "Progress", "History", "Settings"}));
    ASSERT_TRUE(visit.stepped);
    EXPECT_EQ(visit.after, visit.before + 1);
}

TEST_F(ScreenReader, AnnouncesTheDiscardQuestionAsItOpensAndGivesTheFocusBackWhenItCloses) {
    auto window = dashboardOnTheBus();
    host.focus(window.window.get());
    turn();
    client().listen("window:activate");
    client().listen("object:state-changed:focused");
    ask<bool>([] { return true; });
    client().forget();
    auto heard = [&](const std::string& line) {
        auto all = client().heard();
        return std::find(all.begin(), all.end(), line) != all.end();
    };

    // A project draft with a change, and a move away from it: the question.
    auto* dashboards = app->delegate().dashboardWindowController();
    auto& editor = *dashboards->projectEditorState();
    auto draft = ProjectDraft::newProject(loop.clock().now());
    editor.originalDraft.set(draft);
    draft.project.name = "Thesis";
    editor.draft.set(draft);
    dashboards->show(DashboardNavigationState::Destination::soundSettings);
    // As it opens: the alert takes the keyboard under its question, then its safe answer the focus.
    ASSERT_TRUE(until([&] {
        host.displayAll();
        return heard("window:activate|Discard unsaved changes?|0") && heard("object:state-changed:focused|Keep Editing|1");
    })) << ::testing::PrintToString(client().heard());
    auto all = client().heard();
    auto activated = std::find(all.begin(), all.end(), "window:activate|Discard unsaved changes?|0");
    auto focused = std::find(all.begin(), all.end(), "object:state-changed:focused|Keep Editing|1");
    EXPECT_LT(activated, focused);

    struct Read {
        int role = -1;
        bool modal = false;
        std::vector<std::string> parts;  // name and role of each child
        bool defaultFocused = false;
        bool destroyingIsDefault = true;
    };
    Read read = ask<Read>([] {
        Read r;
        AtspiAccessible* program = AtspiClient::application("ORVANE");
        AtspiAccessible* alert = program ? AtspiClient::find(program, "Discard unsaved changes?", ATSPI_ROLE_ALERT) : nullptr;
        if (alert) {
            r.role = AtspiClient::role(alert);
            r.modal = AtspiClient::hasState(alert, ATSPI_STATE_MODAL);
            gint count = atspi_accessible_get_child_count(alert, nullptr);
            for (gint i = 0; i < count; ++i)
                if (AtspiAccessible* child = atspi_accessible_get_child_at_index(alert, i, nullptr)) {
                    gchar* role = atspi_accessible_get_role_name(child, nullptr);
                    r.parts.push_back(AtspiClient::name(child) + " " + (role ? role : ""));
                    g_free(role);
                    g_object_unref(child);
                }
            if (AtspiAccessible* keep = AtspiClient::find(alert, "Keep Editing", ATSPI_ROLE_PUSH_BUTTON)) {
                r.defaultFocused = AtspiClient::hasState(keep, ATSPI_STATE_IS_DEFAULT) && AtspiClient::hasState(keep, ATSPI_STATE_FOCUSED);
                g_object_unref(keep);
            }
            if (AtspiAccessible* discard = AtspiClient::find(alert, "Discard Changes", ATSPI_ROLE_PUSH_BUTTON)) {
                r.destroyingIsDefault = AtspiClient::hasState(discard, ATSPI_STATE_IS_DEFAULT);
                g_object_unref(discard);
            }
            g_object_unref(alert);
        }
        if (program) g_object_unref(program);
        return r;
    });
    ASSERT_EQ(read.role, ATSPI_ROLE_ALERT) << "no alert named by its question";
    EXPECT_TRUE(read.modal);
    // Its question, its explanation and its answers, with no unnamed dialog between.
    EXPECT_EQ(read.parts, (std::vector<std::string>{"Discard unsaved changes? heading", "Your project changes have not been saved. label",
                                                    "Discard Changes push button", "Keep Editing push button"}));
    EXPECT_TRUE(read.defaultFocused);
    EXPECT_FALSE(read.destroyingIsDefault);

    // Return answers it: the dashboard takes the keyboard back, and a control of it the focus.
    client().forget();
    for (auto kind : {platform::display::KeyEvent::Kind::press, platform::display::KeyEvent::Kind::release}) {
        platform::display::KeyEvent key;
        key.kind = kind;
        key.keysym = platform::display::keys::returnKey;
        host.sendKey(key);
    }
    EXPECT_FALSE(editor.showDiscard.get());
    const std::string title = window.window->options().title;
    ASSERT_TRUE(until([&] {
        host.displayAll();
        auto now = client().heard();
        bool back = heard("window:activate|" + title + "|0");
        bool focus = std::any_of(now.begin(), now.end(), [](const std::string& l) { return l.starts_with("object:state-changed:focused|") && l.ends_with("|1"); });
        return back && focus;
    })) << ::testing::PrintToString(client().heard());
}

TEST_F(ScreenReader, HearsNothingEachSecondOfAFocusWithTheCompanionShown) {
    auto& d = launch();
    finishFirstRunSetup();
    d.perform(MenuAction::toggleFennolux);
    turn();
    ASSERT_TRUE(until([&] { return app->accessibility().isRegistered(); }));
    controller().startFocus();
    ASSERT_TRUE(until([&] { return !controller().isIdle(); }));
    // The companion is read once, as a screen reader reads it when it shows.
    std::string read = ask<std::string>([] {
        AtspiAccessible* program = AtspiClient::application("ORVANE");
        AtspiAccessible* pet = program ? AtspiClient::find(program, "Pibbet") : nullptr;
        std::string name = pet ? AtspiClient::name(pet) : "";
        if (pet) g_object_unref(pet);
        if (program) g_object_unref(program);
        return name;
    });
    ASSERT_EQ(read, "Pibbet");
    // The start is said once, as a notice that shows for a while; then the ticks alone.
    turn();
    loop.advance(11);
    turn();
    client().listen("object:");
    ask<bool>([] { return true; });
    client().forget();
    // A minute of the focus, second by second, every window drawn as it would be.
    for (int second = 0; second < 60; ++second) {
        loop.advance(1);
        turn();
        host.displayAll();
    }
    // What a listener heard meanwhile reaches it before what it asks next.
    ask<bool>([] { return true; });
    EXPECT_TRUE(client().heard().empty()) << ::testing::PrintToString(client().heard());
}

TEST_F(ScreenReader, ShowsWhatChangesUnaskedOnceWhereNoListenerTakesAnnouncements) {
    auto window = dashboardOnTheBus();
    host.focus(window.window.get());
    turn();
    client().listen("object:state-changed:showing");
    client().listen("object:state-changed:focused");
    ask<bool>([] { return true; });
    client().forget();
    auto field = window.labelled("Focus intention, optional");
    ASSERT_TRUE(field);
    window.graph().focus(field.node(), platform::ui::FocusReason::keyboard);
    ASSERT_TRUE(until([&] {
        host.displayAll();
        auto all = client().heard();
        return std::find(all.begin(), all.end(), "object:state-changed:focused|Focus intention, optional|1") != all.end();
    })) << ::testing::PrintToString(client().heard());
    // A screen reader that takes no announcements (Orca 43) reads a notification that shows.
    platform::ui::announceForAccessibility("Focus complete. Your tree was planted.");
    const std::string line = "object:state-changed:showing|Focus complete. Your tree was planted.|1";
    ASSERT_TRUE(until([&] {
        host.displayAll();
        auto all = client().heard();
        return std::find(all.begin(), all.end(), line) != all.end();
    })) << ::testing::PrintToString(client().heard());
    // Drawing the windows again shows it no more.
    for (int i = 0; i < 3; ++i) turn();
    ask<bool>([] { return true; });
    auto all = client().heard();
    EXPECT_EQ(std::count(all.begin(), all.end(), line), 1) << ::testing::PrintToString(all);
}


// Each item of the tray's menu chosen by a screen reader does what a click on it does, and the
// program lives on after the choice closes the menu that held it.
TEST_F(ScreenReader, ChoosesEachItemOfTheTrayMenuAsAClickDoes) {
    auto& d = launch();
    finishFirstRunSetup();
    ASSERT_TRUE(until([&] { return app->accessibility().isRegistered(); }));
    auto menu = [&]() -> std::shared_ptr<display::Window> {
        host.clickStatusItem(*d.statusItem(), display::PointerButton::right);
        turn();
        for (const auto& w : host.windows())
            if (w.get() == d.statusMenuWindow()) return w;
        return nullptr;
    };
    auto settingsShown = [&] {
        auto* dashboards = d.dashboardWindowController();
        return dashboards && dashboards->window() && dashboards->window()->isVisible() &&
               dashboards->navigationState().destination() == DashboardNavigationState::Destination::settings;
    };
    auto whatsNewShown = [&] {
        auto* notes = d.whatsNewWindowController();
        return notes && notes->window() && notes->window()->isVisible() && !notes->window()->isClosed();
    };
    auto closeAll = [&] {
        for (const auto& w : host.windows())
            if (w->isVisible() && w->kind() != display::WindowKind::desktop) w->close();
        turn();
    };
    struct Case {
        const char* item;
        std::function<bool()> done;
    };
    for (const Case& c : {Case{"Settings\u2026", settingsShown}, Case{"What's New\u2026", whatsNewShown}}) {
        for (bool byScreenReader : {false, true}) {
            SCOPED_TRACE(std::string(c.item) + (byScreenReader ? " by the screen reader" : " by a click"));
            closeAll();
            ASSERT_FALSE(c.done());
            auto window = menu();
            ASSERT_TRUE(window);
            ASSERT_TRUE(until([&] { host.displayAll(); return app->accessibility().isRegistered(); }));
            std::string item = c.item;
            auto middle = ask<std::optional<platform::ui::Point>>([item] {
                AtspiAccessible* program = AtspiClient::application("ORVANE");
                auto m = program ? middleOf(program, item, -1, 0) : std::nullopt;
                if (program) g_object_unref(program);
                return m;
            });
            ASSERT_TRUE(middle) << "the menu has no item " << item;
            if (byScreenReader) ASSERT_TRUE(ask<bool>([item] { return pressNth(item, -1, 0); }));
            else click(host, *window, *middle);
            window.reset();
            EXPECT_TRUE(until([&] { return c.done(); }));
            EXPECT_EQ(d.statusMenuWindow(), nullptr) << "the menu stays open";
        }
    }
    // The last one quits.
    ASSERT_TRUE(menu());
    host.displayAll();
    ASSERT_TRUE(ask<bool>([] { return pressNth("Quit ORVANE", -1, 0); }));
    EXPECT_TRUE(until([&] { return d.hasTerminated(); }));
}

// The tray's menu and a menu opened in the first-run window read as menus: named, their items
// menu items whose keys read as a toolkit gives them, the lit one focused.
TEST_F(ScreenReader, ReadsTheTrayMenuAndAMenuDrawnInItsWindowAsMenus) {
    auto& d = launch();
    ASSERT_TRUE(until([&] { return app->accessibility().isRegistered(); }));
    struct Read {
        int menuRole = -1;
        std::string menuName;
        std::vector<std::pair<std::string, int>> items;  // name, role
        std::vector<std::string> focused;
        std::string keys;
    };
    // The items of the first element of `role`, and which of them are focused.
    auto readMenu = [&](int role, std::string item, std::string keysOf) {
        return ask<Read>([role, item, keysOf] {
            Read r;
            AtspiAccessible* program = AtspiClient::application("ORVANE");
            AtspiAccessible* menu = program ? findWhere(program, [&](AtspiAccessible* a) {
                if (AtspiClient::role(a) != role) return false;
                AtspiAccessible* found = AtspiClient::find(a, item);
                if (found) g_object_unref(found);
                return found != nullptr;
            }) : nullptr;
            if (menu) {
                r.menuRole = AtspiClient::role(menu);
                r.menuName = AtspiClient::name(menu);
                gint count = atspi_accessible_get_child_count(menu, nullptr);
                for (gint i = 0; i < count; ++i) {
                    AtspiAccessible* child = atspi_accessible_get_child_at_index(menu, i, nullptr);
                    if (!child) continue;
                    r.items.emplace_back(AtspiClient::name(child), AtspiClient::role(child));
                    if (AtspiClient::hasState(child, ATSPI_STATE_FOCUSED)) r.focused.push_back(AtspiClient::name(child));
                    if (AtspiClient::name(child) == keysOf)
                        if (AtspiAction* action = atspi_accessible_get_action_iface(child)) {
                            if (gchar* keys = atspi_action_get_key_binding(action, 0, nullptr)) {
                                r.keys = keys;
                                g_free(keys);
                            }
                            g_object_unref(action);
                        }
                    g_object_unref(child);
                }
                g_object_unref(menu);
            }
            if (program) g_object_unref(program);
            return r;
        });
    };
    // The first-run window's first menu, opened from F10, then its first item lit.
    WindowProbe setup{&host, nullptr};
    for (const auto& w : host.windows())
        if (w.get() == host.focusedWindow()) setup.window = w;
    ASSERT_TRUE(setup.window);
    setup.key(0xffc7);
    setup.key(platform::display::keys::down);
    turn();
    host.displayAll();
    Read first = readMenu(ATSPI_ROLE_MENU, "About ORVANE", "Settings\u2026");
    ASSERT_FALSE(first.items.empty()) << "no menu holds About ORVANE";
    // Its items held by the menu of the bar they belong to, as a toolkit's menu bar holds them: no
    // menu without a name between them.
    EXPECT_EQ(first.menuName, "ORVANE");
    for (const auto& [name, role] : first.items) {
        EXPECT_TRUE(role == ATSPI_ROLE_MENU_ITEM || role == ATSPI_ROLE_HEADING) << name << " " << role;
    }
    EXPECT_EQ(first.focused, std::vector<std::string>{"About ORVANE"});
    EXPECT_EQ(first.keys, ";;<Control>comma");
    setup.key(platform::display::keys::escape);
    turn();

    finishFirstRunSetup();
    host.clickStatusItem(*d.statusItem(), display::PointerButton::right);
    turn();
    ASSERT_TRUE(d.statusMenuWindow());
    host.displayAll();
    Read tray = readMenu(ATSPI_ROLE_POPUP_MENU, "Settings\u2026", "");
    EXPECT_EQ(tray.menuName, "ORVANE");
    std::vector<std::pair<std::string, int>> items{
        {"Settings\u2026", ATSPI_ROLE_MENU_ITEM}, {"What's New\u2026", ATSPI_ROLE_MENU_ITEM}, {"Quit ORVANE", ATSPI_ROLE_MENU_ITEM}};
    EXPECT_EQ(tray.items, items);
    EXPECT_EQ(tray.focused, std::vector<std::string>{"Settings\u2026"});
}

// A focus ends early only after "End this focus early?" wherever its click asks that: each
// "Cancel Session" a screen reader presses does what a click where it says it is does.
TEST_F(ScreenReader, CancelsASessionAsAClickOnTheSameButtonDoes) {
    auto window = dashboardOnTheBus();
    controller().startFocus();
    ASSERT_TRUE(until([&] { return !controller().isIdle(); }));
    host.displayAll();
    int buttons = ask<int>([] {
        AtspiAccessible* program = AtspiClient::application("ORVANE");
        int n = 0;
        if (AtspiAccessible* none = program ? findWhere(program, [&](AtspiAccessible* a) {
                return AtspiClient::name(a) == "Cancel Session" && AtspiClient::role(a) == ATSPI_ROLE_PUSH_BUTTON && (++n, false);
            }) : nullptr)
            g_object_unref(none);
        if (program) g_object_unref(program);
        return n;
    });
    ASSERT_GE(buttons, 1);
    // The window that asks "End this focus early?", if one does.
    auto question = [&]() -> std::optional<WindowProbe> {
        for (const auto& w : host.windows())
            if (w->isVisible() && dynamic_cast<platform::ui::ViewContent*>(w->content().get()))
                if (WindowProbe probe{&host, w}; probe.shows("End this focus early?")) return probe;
        return std::nullopt;
    };
    // What pressing it did: ended the focus, or asked first.
    auto outcome = [&] {
        until([&] { return controller().isIdle() || question(); });
        return controller().isIdle() ? std::string("ended") : question() ? std::string("asked") : std::string("nothing");
    };
    auto restart = [&] {
        if (auto asking = question()) asking->press("Keep Focusing");
        if (controller().isIdle()) controller().startFocus();
        ASSERT_TRUE(until([&] { return !controller().isIdle() && !question(); }));
        host.displayAll();
    };
    for (int n = 0; n < buttons; ++n) {
        SCOPED_TRACE("the Cancel Session button " + std::to_string(n));
        auto middle = ask<std::optional<platform::ui::Point>>([n] {
            AtspiAccessible* program = AtspiClient::application("ORVANE");
            auto m = program ? middleOf(program, "Cancel Session", ATSPI_ROLE_PUSH_BUTTON, n) : std::nullopt;
            if (program) g_object_unref(program);
            return m;
        });
        ASSERT_TRUE(middle);
        click(host, *window.window, *middle);
        std::string clicked = outcome();
        EXPECT_NE(clicked, "nothing");
        restart();
        ASSERT_TRUE(ask<bool>([n] { return pressNth("Cancel Session", ATSPI_ROLE_PUSH_BUTTON, n); }));
        EXPECT_EQ(outcome(), clicked);
        restart();
    }
}

} // namespace
} // namespace orvane::screen_reader_test
