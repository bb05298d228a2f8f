// The timer controls over the engine: numbers typed into the durations, and the reset button with
// its alert.

#include "TimerSettingsFixture.h"

#include "platform/ui/Stack.h"
#include "ui/design/TimerNumberControl.h"
#include "ui/settings/TimerResetButton.h"

#include <gtest/gtest.h>

namespace timer_settings_controller_test {

using namespace orvane;
using namespace orvane::platform::ui;
using orvane::testing::ObservingSettings;
namespace keys = orvane::platform::display::keys;

namespace {

struct TimerControls : orvane::testing::TimerSettingsFixture {
    // Launches the engine itself, so a test calls this once and before it reads `controller` or
    // `store`. The observing wrapper matters for the bounds: a write publishes the settings, which
    // rebuilds the controls with the new value.
    View durations() {
        FocusAppController* c = &launch();
        return View(ObservingSettings{c, [c] {
                                          return VStack(8, {
                                                               TimerNumberControl{"Focus", settingsBinding(*c, &PomodoroSettings::focusMinutes), {1, 180}, "min"},
                                                               TimerNumberControl{"Long break after", settingsBinding(*c, &PomodoroSettings::longBreakInterval), {1, 12}, "rounds"},
                                                           });
                                      }});
    }
    // The tap focuses the field and the select-all makes the typed text replace the old number
    // instead of joining it. Return commits the entry, and the final update lets the rebuilt view
    // settle before anything is read.
    static void typeInto(ViewDriver& d, std::string_view title, std::string_view text) {
        d.tap(d.label(title));
        d.key('a', command);
        d.type(text);
        d.key(keys::returnKey);
        d.update();
    }
    // Reads the text field found under the label, not the label itself. A field without an
    // accessibility value reads as an empty string, so a comparison fails instead of dereferencing
    // nothing.
    static std::string shown(ViewDriver& d, std::string_view title) {
        return d.label(title).find([](const Node& n) { return std::string_view(n.kindName()) == "TextField"; }).accessibility().value.value_or("");
    }
};

} // namespace

// Follows each typed number to three places: the field, the settings the controller holds and
// those loaded back from the store. Typing 500 into Focus, for example, must give 180 in all
// three, so the raw entry may not linger in any of them.
TEST_F(TimerControls, TypedDurationsSaveAndShowWithinTheirBounds) {
    auto d = drive(durations());
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
        std::int64_t PomodoroSettings::*value;
        std::int64_t stored;
    };
    const Case cases[] = {
        {"Focus", "0", "1", &PomodoroSettings::focusMinutes, 1},
        {"Focus", "500", "180", &PomodoroSettings::focusMinutes, 180},
        {"Focus", "45", "45", &PomodoroSettings::focusMinutes, 45},
        {"Long break after", "13", "12", &PomodoroSettings::longBreakInterval, 12},
    };
    // The cases share one driver and one engine, so each starts from what the last one left: Focus
    // goes to 1, then 180, then 45.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        typeInto(*d, c.field, c.typed);
        EXPECT_EQ(shown(*d, c.field), c.shown);
        EXPECT_EQ(controller->settings().get().*c.value, c.stored);
        EXPECT_EQ(store->loadPomodoroSettings().*c.value, c.stored);
    }
}

TEST_F(TimerControls, ResetAsksFirstAndRestoresTheDefaultsButKeepsTheSpecies) {
    FocusAppController& c = launch();
    PomodoroSettings changed = c.settings().get();
    // These values have to differ from the defaults for the reset to prove anything: the repeat
    // count is 3 here against a default of 10, and the interval 60 against 30.
    changed.focusMinutes = 50;
    changed.shortBreakMinutes = 10;
    changed.longBreakMinutes = 30;
    changed.longBreakInterval = 6;
    changed.autoStartBreak = changed.autoStartFocus = true;
    changed.chimeIntervalMinutes = 5;
    changed.nagAlarmEnabled = true;
    changed.nagAlarmRepeatCount = 3;
    changed.nagAlarmIntervalSeconds = 60;
    changed.completionSoundEnabled = false;
    changed.selectedTreeSpeciesID = "birch";
    c.saveTimerSettings(changed);
    // Confirms that saving kept every value as given, since the check after Cancel compares
    // against the same `changed`.
    ASSERT_EQ(c.settings().get(), changed);

    auto d = drive(View(TimerResetButton{&c}), {520, 260});
    d->tap(d->label("Reset to defaults"));
    ASSERT_EQ(d->presentations().size(), 1u);
    EXPECT_TRUE(d->text("Reset timer settings?"));
    EXPECT_TRUE(d->text("Restore default durations, automation and the signals in Sound. Your presets and current preset, project "
                        "and world element selections will be kept."));
    d->tap(d->label("Cancel"));
    EXPECT_TRUE(d->presentations().empty());
    EXPECT_EQ(c.settings().get(), changed);

    // The two labels differ only in the capital D: the first is the button on the page, the second
    // the alert's confirming button.
    d->tap(d->label("Reset to defaults"));
    d->tap(d->label("Reset to Defaults"));
    // A default-built value with only the species carried over is the whole expected result, so a
    // setting the reset forgets makes the comparison fail.
    PomodoroSettings expected;
    expected.selectedTreeSpeciesID = "birch";
    EXPECT_EQ(c.settings().get(), expected);
    EXPECT_EQ(store->loadPomodoroSettings(), expected);
    // Pins two of the defaults themselves, which the comparisons above would not notice changing.
    EXPECT_EQ(expected.nagAlarmRepeatCount, 10);
    EXPECT_EQ(expected.nagAlarmIntervalSeconds, 30);
}

TEST_F(TimerControls, ResetIsDisabledWhileSomethingRunsAndChangesNothingOnceASessionStarted) {
    FocusAppController& c = launch();
    PomodoroSettings changed = c.settings().get();
    changed.focusMinutes = 50;
    c.saveTimerSettings(changed);
    auto d = drive(View(TimerResetButton{&c}), {520, 260});
    // Looks the button up on each call, so every check reads its current state and not one from an
    // earlier build.
    auto enabled = [&] { return d->label("Reset to defaults").isEnabled(); };
    EXPECT_TRUE(enabled());

    // The alert is open when a session starts: its reset is refused by the controller.
    d->tap(d->label("Reset to defaults"));
    // The alert has to be open before this call, because the button that opens it is disabled once
    // a session runs. Focus staying at 50 then shows that confirming had no effect.
    c.startFocus();
    d->tap(d->label("Reset to Defaults"));
    EXPECT_EQ(c.settings().get().focusMinutes, 50);
    EXPECT_FALSE(enabled());
    // A paused session still counts as running, so the button stays disabled.
    c.togglePause();
    EXPECT_FALSE(enabled());
    c.cancelSession();
    EXPECT_TRUE(enabled());

    // Choosing a preset before starting makes this a routine run instead of a plain session; the
    // assertion below makes sure of that.
    c.selectTimerPreset(c.timerPresets().get()[0].id);
    c.startFocus();
    ASSERT_TRUE(c.activeTimerPresetRun().get());
    EXPECT_FALSE(enabled());
    // The run is expected to be gone, and the button enabled, only after both calls.
    c.cancelSession();
    c.cancelSession();
    EXPECT_EQ(c.activeTimerPresetRun().get(), std::nullopt);
    EXPECT_TRUE(enabled());
}

} // namespace timer_settings_controller_test
