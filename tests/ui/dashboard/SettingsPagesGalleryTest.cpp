// Every settings page in both appearances (loose snapshots, for a look), and each page in a
// window of the headless host.

#include "ui/settings/TimerSettingsFixture.h"

#include "focusmode/RecordingShortcutRunner.h"
#include "focusmode/SystemFocusController.h"
#include "platform/display/HeadlessHost.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewContent.h"
#include "support/ProcessSettings.h"
#include "support/SnapshotSupport.h"
#include "support/TempDirectory.h"
#include "ui/audio/FocusSoundSettingsView.h"
#include "ui/design/OrvaneDesign.h"
#include "ui/editors/TimerPresetEditorState.h"
#include "ui/settings/FocusReminderSettingsView.h"
#include "ui/settings/LegalSettingsView.h"
#include "ui/settings/LookSettingsView.h"
#include "ui/settings/PrivacySettingsView.h"
#include "ui/settings/SessionSignalsSettingsView.h"
#include "ui/settings/SystemFocusSettingsView.h"
#include "ui/settings/TimerResetButton.h"
#include "ui/settings/TimerSettingsView.h"
#include "ui/settings/UpdateSettingsView.h"
#include "updates/UpdateController.h"
#include "updates/UpdateFakes.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orvane;
using namespace orvane::platform::ui;
using namespace orvane::testing;
namespace display = orvane::platform::display;

namespace {

// Renders the settings pages from one shared list, as snapshots in the dark and the light
// appearance and as picture files written by a headless window host. An entry pairs a view with
// the size that shows it and a name that ends up in the file or folder names. The fixture owns
// what the views point to, such as the preset editor, the update controller and the system focus
// controller, so the list must not outlive it. The Do Not Disturb test changes the state of its
// controller between pictures and draws the same view again.
struct Page {
    const char* name;
    View view;
    Size size;
};

// Members are built in the order written and destroyed in reverse. `config` therefore stands
// before `configFolder`, which takes its path.
struct SettingsGallery : TimerSettingsFixture {
    TimerPresetEditorState editor;
    RecordingAlerts alerts;
    // As this desktop builds it: no update framework, so updates are unavailable.
    UpdateController updates{defaults, [] { return false; }, alerts, engine.loop};
    // Shared with the recording runner that the focus controller owns, so a test can still change
    // the list of shortcuts after handing the runner over.
    std::shared_ptr<ShortcutRunnerLog> log = std::make_shared<ShortcutRunnerLog>(engine.loop);
    TempDirectory config;
    ScopedStandardDefaults standard{defaults};
    ScopedConfigFolder configFolder{config.path()};
    std::unique_ptr<SystemFocusController> focus;
    // The companion as the program has it: on the desktop and kept on top.
    platform::Published<bool> pibbetShown{true}, pibbetOnTop{true};

    SettingsGallery() {
        focus = std::make_unique<SystemFocusController>(std::make_unique<RecordingShortcutRunner>(log), &defaults, nullptr, 2, &engine.loop);
    }
    // Releases the controller before any member or the base goes, because it holds pointers to the
    // defaults and the loop and shares the log.
    ~SettingsGallery() override { focus.reset(); }

    // A page as the settings detail shows it: on the page background, inset.
    static View onCanvas(View page) {
        // The order matters: the padding insets the page, the unbounded frame then grows to the
        // window with the page at its top left, and the background applied last fills all of it,
        // inset included.
        return page.padding(24)
            .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
            .background(OrvanePalette::canvas());
    }

    std::vector<Page> pages() {
        // Launches on the first call and reuses the running controller afterwards, so a test need
        // not launch by itself.
        FocusAppController* c = controller ? controller.get() : &launch();
        c->saveFocusReminderSettings(true, 7, 30, {2, 4, 1});
        // Settings are saved as a whole, so the current ones are copied and one switch is changed;
        // the rest stays as it was.
        PomodoroSettings alarm = c->settings().get();
        alarm.nagAlarmEnabled = true;
        c->saveTimerSettings(alarm);
        return {
            {"timer", VStack(HorizontalAlignment::leading, 16, {TimerResetButton{c}, TimerSettingsView{c, &editor}}), {900, 870}},
            {"signals", SessionSignalsSettingsView{c}, {720, 400}},
            {"sound", FocusSoundSettingsView{*c, c->focusSound(), c->sessionAudio().youtube()}, {720, 1000}},
            {"reminder", FocusReminderSettingsView{c}, {720, 350}},
            {"updates", UpdateSettingsView{&updates, {"1.2.2", 42}}, {720, 320}},
            {"privacy", PrivacySettingsView{}, {720, 460}},
            {"legal", LegalSettingsView{}, {620, 240}},
            {"look", LookSettingsView{c, PibbetSettingsSection::Companion{&pibbetShown, &pibbetOnTop, {}, {}, {}}, [] {}, [] {}}, {860, 900}},
            {"do-not-disturb", SystemFocusSettingsView{focus.get()}, {720, 380}},
        };
    }

    // The first update lets the views start their work, the loop then runs what they queued, and
    // the second update shows the outcome.
    void settle(ViewDriver& d) {
        d.update();
        engine.loop.runUntilIdle();
        d.update();
    }
    void shoot(View page, Size size, const std::string& name) {
        for (auto [scheme, suffix] : {std::pair{ColorScheme::dark, "-dark"}, std::pair{ColorScheme::light, "-light"}}) {
            // A new driver for each appearance, so nothing from the dark picture, such as a
            // running animation, carries over into the light one. The names come out as
            // "settings-timer-dark" and "settings-timer-light".
            auto d = drive(onCanvas(page), size);
            d->setColorScheme(scheme);
            settle(*d);
            snapshot(*d, name + suffix);
        }
    }
};

} // namespace

TEST_F(SettingsGallery, EveryPageInBothAppearances) {
    for (Page& page : pages()) {
        SCOPED_TRACE(page.name);
        shoot(page.view, page.size, std::string("settings-") + page.name);
    }
}

TEST_F(SettingsGallery, TheDoNotDisturbBlockInItsThreeForms) {
    // The view holds a pointer to the controller, so this one value shows all three forms as the
    // controller changes.
    View block = SystemFocusSettingsView{focus.get()};
    shoot(block, {720, 380}, "do-not-disturb-add");
    log->shortcuts = {"ORVANE Focus", "Lights Down", "Lights Up"};
    // The new list in the log takes effect when the controller asks for it again. The loop has to
    // run before the picture, so that the answer has arrived.
    focus->refreshShortcuts();
    engine.loop.runUntilIdle();
    shoot(block, {720, 380}, "do-not-disturb-added");
    focus->updateSettings({true, SystemFocusSettings::Source::custom, "Lights Down", "Lights Up"});
    shoot(block, {720, 480}, "do-not-disturb-pair");
}

TEST_F(SettingsGallery, EveryPageInAWindowOfTheHeadlessHost) {
    // Stored before any window exists, so that the appearance modifier finds the theme when the
    // first page is built.
    defaults.set(orvaneAppearanceThemeKey, "cream");
    display::HeadlessHost host(engine.loop);
    TempDirectory output;
    for (Page& page : pages()) {
        SCOPED_TRACE(page.name);
        auto window = host.createWindow(display::WindowOptions::normal(page.name, {page.size.width, page.size.height}));
        window->setContent(std::make_shared<ViewContent>(onCanvas(page.view).modifier(OrvaneAppearanceModifier{}), environment()));
        window->show();
        engine.loop.runUntilIdle();
        std::filesystem::create_directories(output / page.name);
        auto files = host.writeVisibleWindows(output / page.name);
        // One file for one visible window. This holds because the window of the previous page is
        // closed at the end of its turn, and each page writes to a folder of its own.
        ASSERT_EQ(files.size(), 1u);
        // A floor on the size in bytes, which catches a missing or nearly empty picture but does
        // not judge what it shows.
        EXPECT_GT(std::filesystem::file_size(files[0]), 1000u);
        window->close();
    }
}
