// The number fields of the dashboard's pages and of its routine sheet keep what the person typed,
// whichever way the typing ends: Return, the keypad's Enter, Tab, a click elsewhere, the sheet's own
// button pressed with the pointer or by a screen reader, the sheet or the window closing. What the
// store holds is read back from it.

#include "DashboardFixture.h"

#include "platform/display/InputEvent.h"
#include "platform/ui/Presentation.h"
#include "ui/audio/FocusSoundSettingsView.h"
#include "ui/settings/TimerSettingsView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orvane {
namespace {

using namespace platform::ui;
namespace keys = platform::display::keys;
using S = DashboardSettingsSection;

struct NumberFields : testing::DashboardFixture {
    // The page alone, tall enough to show it whole, as the dashboard's detail shows it.
    void show(View page) {
        window = std::make_unique<ViewDriver>(std::move(page), Size{960, 2400}, Environment{}.withRunLoop(engine.loop));
        settle();
    }
    // The number field titled `title`, the sheet's over the page's when both have one.
    Inspected field(const std::string& title) {
        auto all = window->findAll([&](const Node& n) { return std::string_view(n.kindName()) == "TextField" && n.accessibility.label == title; });
        return all.empty() ? Inspected() : all.back();
    }
    void typeInto(const std::string& title, const std::string& text) {
        Inspected f = field(title);
        ASSERT_TRUE(f) << "no field " << title;
        window->tap(f);
        window->key('a', platform::display::Modifier::control);
        window->type(text);
        settle();
    }
    bool sheetShown() {
        auto shown = window->presentations();
        return !shown.empty() && shown[0]->kind() == PresentationKind::sheet;
    }
};

// How the person ends their typing; for the sheet it is then saved with its button, once it is
// still open (a question about the change answered with Keep Editing).
enum class On { both, sheet, pages };
struct Commit {
    const char* name;
    // `elsewhere`: a text beside the field, no control.
    std::function<void(NumberFields&, const std::string& elsewhere)> end;
    On on = On::both;
};

const Commit ways[] = {
    {"Return", [](NumberFields& t, const std::string&) { t.window->key(keys::returnKey); }},
    {"the keypad's Enter", [](NumberFields& t, const std::string&) { t.window->key(keys::keypadEnter); }},
    {"Tab", [](NumberFields& t, const std::string&) { t.window->key(keys::tab); }},
    {"a click elsewhere", [](NumberFields& t, const std::string& elsewhere) { t.window->tap(t.window->text(elsewhere)); }},
    {"the sheet's button", [](NumberFields& t, const std::string&) { t.window->tap(t.window->label("Create Preset")); }, On::sheet},
    {"the sheet's button pressed by a screen reader",
     [](NumberFields& t, const std::string&) { t.window->accessibilityActivate(t.window->accessibilityElement("Create Preset")); }, On::sheet},
    {"Escape on the sheet", [](NumberFields& t, const std::string&) { t.window->key(keys::escape); }, On::sheet},
    {"the sheet closed by the system", [](NumberFields& t, const std::string&) { t.window->presentations()[0]->dismiss(); }, On::sheet},
    // With a sheet open the window asks first (the dashboard's own tests).
    {"the window closing", [](NumberFields& t, const std::string&) { t.window->graph().windowHidden(); }, On::pages},
};

struct PageField {
    S section;
    const char* title;
    // A heading of its page, as shown.
    const char* heading;
    std::string typed;
    std::int64_t PomodoroSettings::*stored;
};

TEST_F(NumberFields, ThePagesFieldsStoreWhatWasTyped) {
    launch();
    PomodoroSettings signals = c().settings().get();
    signals.nagAlarmEnabled = true;
    c().saveTimerSettings(signals);
    const PageField fields[] = {
        {S::timer, "Focus", "CUSTOM FOCUS", "40", &PomodoroSettings::focusMinutes},
        {S::timer, "Short break", "CUSTOM FOCUS", "7", &PomodoroSettings::shortBreakMinutes},
        {S::timer, "Long break", "CUSTOM FOCUS", "20", &PomodoroSettings::longBreakMinutes},
        {S::timer, "Long break after", "CUSTOM FOCUS", "3", &PomodoroSettings::longBreakInterval},
        {S::sound, "Repeats", "SIGNALS", "6", &PomodoroSettings::nagAlarmRepeatCount},
    };
    for (const PageField& f : fields) {
        if (f.section == S::timer) show(View(TimerSettingsView{&c(), presets.get()}));
        else show(View(FocusSoundSettingsView{c(), c().focusSound(), c().sessionAudio().youtube()}));
        for (const Commit& way : ways) {
            if (way.on == On::sheet) continue;
            SCOPED_TRACE(std::string(f.title) + ", ended by " + way.name);
            PomodoroSettings before = c().settings().get();
            before.*f.stored = 2;
            c().saveTimerSettings(before);
            settle();
            typeInto(f.title, f.typed);
            way.end(*this, f.heading);
            settle();
            EXPECT_EQ(store->loadPomodoroSettings().*f.stored, std::stoll(f.typed));
        }
    }
}

TEST_F(NumberFields, TheRoutineSheetsFieldsSaveWhatWasTyped) {
    launch();
    const std::pair<const char*, std::int64_t TimerPreset::*> fields[] = {
        {"Focus", &TimerPreset::focusMinutes}, {"Break", &TimerPreset::breakMinutes}, {"Rounds", &TimerPreset::roundCount}};
    show(View(TimerSettingsView{&c(), presets.get()}));
    for (auto [title, stored] : fields)
        for (const Commit& way : ways) {
            if (way.on == On::pages) continue;
            SCOPED_TRACE(std::string(title) + ", ended by " + way.name);
            const std::size_t count = store->loadTimerPresets().size();
            window->tap(window->label("New routine"));
            settle();
            ASSERT_TRUE(sheetShown());
            typeInto("Preset name", std::string(title) + " " + std::to_string(count));
            typeInto(title, "3");
            way.end(*this, "Create timer preset");
            settle();
            if (window->text("Discard unsaved changes?")) window->tap(window->label("Keep Editing"));
            if (sheetShown()) window->tap(window->label("Create Preset"));
            settle();
            EXPECT_FALSE(sheetShown());
            auto presets = store->loadTimerPresets();
            ASSERT_EQ(presets.size(), count + 1);
            EXPECT_EQ(presets.back().*stored, 3);
            c().deleteTimerPreset(presets.back().id);
        }
}

} // namespace
} // namespace orvane
