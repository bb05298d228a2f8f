/*
 * Builds the rows for the end sound, the focus chime and the repeating alarm, each bound to a
 * field of the timer settings. The body observes the settings and the active routine, so a saved
 * change or a routine that starts or ends redraws the rows. While a routine runs the setting
 * controls are disabled, and the alarm's two detail rows exist only while the alarm is on. The
 * test button goes straight to the controller's sound and feedback and changes no setting.
 */
#include "ui/settings/SessionSignalsSettingsView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Picker.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Toggle.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"
#include "ui/design/TimerNumberControl.h"
#include "ui/settings/TimerSettingsView.h"

#include <vector>

namespace orvane {

using namespace platform::ui;

namespace {

// Makes one option per allowed value, with its label from the given function, so the chime and the
// alarm share a picker and differ only in values and wording.
View intervalPicker(const std::string& title, Binding<std::int64_t> selection, const std::vector<std::int64_t>& values,
                    std::string (*text)(std::int64_t)) {
    std::vector<PickerOption<std::int64_t>> options;
    for (std::int64_t value : values) options.push_back({value, text(value)});
    return Picker(title, std::move(selection), std::move(options)).labelsHidden().frame({.width = 130});
}

// Zero minutes stands for no chime: 0 reads "Off", while 10 reads "Every 10 min".
std::string chimeText(std::int64_t minutes) { return minutes == 0 ? "Off" : "Every " + std::to_string(minutes) + " min"; }
std::string ringText(std::int64_t seconds) { return "Every " + std::to_string(seconds) + " s"; }

} // namespace

// The focus sound is ducked before the chime starts, so the chime doesn't begin over the noise at
// full level.
void SessionSignalsSettingsView::playTestChime(FocusAppController& controller) {
    controller.focusSound().duck();
    controller.feedback().playChime();
}

View SessionSignalsSettingsView::body(Context& context) const {
    FocusAppController* c = controller;
    context.observe(c->settings());
    context.observe(c->activeTimerPresetRun());

    // An active preset run is what counts as a routine here; the value is read once per draw so
    // that the rows agree with each other.
    const bool routineRuns = c->activeTimerPresetRun().get().has_value();
    // A generic lambda, since the fields differ in type: a bool member gives the binding a switch
    // needs, a number member the one a picker needs.
    auto binding = [c](auto field) { return TimerSettingsView::settingsBinding(c, field); };

    // In the chime row only the picker is disabled, not the whole row as in its neighbours;
    // disabling the row would take the test button with it.
    std::vector<View> rows{
        View(SettingsRow{"Sound when a session ends", "Plays once when a focus session completes.",
                         settingsSwitch("Sound when a session ends", binding(&PomodoroSettings::completionSoundEnabled))})
            .disabled(routineRuns),
        SettingsRow{"Gentle chime during focus", "A soft mark of time, without interrupting.",
                    HStack(VerticalAlignment::center, 8, {
                        intervalPicker("Gentle chime", binding(&PomodoroSettings::chimeIntervalMinutes), PomodoroSettings::chimeIntervalOptions(), chimeText)
                            .disabled(routineRuns),
                        Button("Test", "play.fill", [c] { playTestChime(*c); })
                            .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textSecondary(), OrvanePrimaryButtonStyle::Size::compact})
                            .accessibilityLabel("Test gentle chime"),
                    })},
        View(SettingsRow{"Repeat until acknowledged", "Keeps ringing until you start, skip or end. Silent during automatic countdowns.",
                         settingsSwitch("Repeat until acknowledged", binding(&PomodoroSettings::nagAlarmEnabled))})
            .disabled(routineRuns),
    };
    // Read from the observed settings, so flipping the switch above adds or removes these two rows
    // on the next draw. Their stored values aren't touched when they disappear.
    if (c->settings().get().nagAlarmEnabled) {
        // Disabled during a routine like its neighbours: the controller drops every change then.
        rows.push_back(View(SettingsRow{"Repeats", std::nullopt,
                                        TimerNumberControl{"Repeats", binding(&PomodoroSettings::nagAlarmRepeatCount), {1, 20}, "times"}})
                           .padding(Edges::leading, 16)
                           .disabled(routineRuns));
        rows.push_back(View(SettingsRow{"Interval", std::nullopt,
                                        intervalPicker("Interval", binding(&PomodoroSettings::nagAlarmIntervalSeconds),
                                                       PomodoroSettings::nagAlarmIntervalOptions(), ringText)})
                           .padding(Edges::leading, 16)
                           .disabled(routineRuns));
    }
    return SettingsSection{"Signals", "Short sounds at session events. Notifications stay on either way.", {}, {SettingsCard{ViewList(std::move(rows))}}};
}

} // namespace orvane
