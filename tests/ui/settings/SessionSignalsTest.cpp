// The Signals block of the Sound page over the engine.

#include "TimerSettingsFixture.h"

#include "audio/FakeAudio.h"
#include "audio/FocusSoundEngine.h"
#include "ui/settings/SessionSignalsSettingsView.h"

#include <gtest/gtest.h>

namespace session_signals_test {

using namespace orvane;
using namespace orvane::platform::ui;
using namespace orvane::testing;

namespace {

// Checks the signals block against the timer settings it edits, its locking during a routine, and
// the sound its test button makes. block() draws over the controller a test has launched, or
// launches one. Taps, typed text and menu actions go through the view, and the controller's
// settings, the alarm's state and the recorded chimes show what came of them. The last test adds a
// fake audio system, so that ducking can be read from the real noise renderer.
struct Signals : TimerSettingsFixture {
    std::unique_ptr<ViewDriver> block() { return drive(SessionSignalsSettingsView{controller ? controller.get() : &launch()}, {640, 460}); }

    static std::vector<std::string> titles(MenuButtonNode& menu) {
        std::vector<std::string> list;
        for (const auto& item : menu.items()) list.push_back(item.title);
        return list;
    }
    // Needs a launched controller with at least one preset, and no session running. The assertion
    // returns only from this helper: the test that called it goes on, though it is marked as
    // failed.
    void startRoutine() {
        controller->selectTimerPreset(controller->timerPresets().get().front().id);
        controller->startFocus();
        ASSERT_TRUE(controller->activeTimerPresetRun().get());
    }
};

} // namespace

TEST_F(Signals, TheDefaultsAndTheRowsOfTheRepeatedAlarm) {
    auto& c = launch();
    auto d = block();
    EXPECT_TRUE(isOn(*d, "Sound when a session ends"));
    EXPECT_EQ(choiceIn(*d, "Gentle chime"), "Off");
    EXPECT_EQ(titles(popUp(*d, "Gentle chime")), (std::vector<std::string>{"Off", "Every 5 min", "Every 10 min", "Every 15 min"}));
    // The pop-up is its row's fixed width, however short the option it shows.
    EXPECT_DOUBLE_EQ(named(*d, "Gentle chime").frame().width, 130);
    EXPECT_FALSE(isOn(*d, "Repeat until acknowledged"));
    // While the alarm is off its rows are left out of the page, not merely disabled.
    EXPECT_FALSE(control(*d, "TextField", "Repeats"));
    EXPECT_FALSE(d->text("Interval"));

    d->tap(toggle(*d, "Repeat until acknowledged"));
    d->update();
    ASSERT_TRUE(c.settings().get().nagAlarmEnabled);
    EXPECT_EQ(shownIn(*d, "Repeats"), "10");
    EXPECT_EQ(choiceIn(*d, "Interval"), "Every 30 s");
    EXPECT_EQ(titles(popUp(*d, "Interval")), (std::vector<std::string>{"Every 15 s", "Every 30 s", "Every 60 s"}));
    EXPECT_DOUBLE_EQ(named(*d, "Interval").frame().width, 130);
    // The count is held between 1 and 20: 25 becomes 20 and 0 becomes 1, and the field shows the
    // corrected number instead of what was typed.
    for (auto [typed, kept] : {std::pair{"25", 20}, std::pair{"0", 1}}) {
        typeInto(*d, "Repeats", typed);
        EXPECT_EQ(c.settings().get().nagAlarmRepeatCount, kept) << typed;
        EXPECT_EQ(shownIn(*d, "Repeats"), std::to_string(kept)) << typed;
    }
    // The third entry, "Every 10 min", so 10 is stored.
    popUp(*d, "Gentle chime").items()[2].action();
    EXPECT_EQ(c.settings().get().chimeIntervalMinutes, 10);

    // Switching the alarm off hides its rows and silences it when it rings.
    c.startNagAlarm();
    ASSERT_TRUE(c.isNagAlarmActive().get());
    d->tap(toggle(*d, "Repeat until acknowledged"));
    d->update();
    EXPECT_FALSE(c.isNagAlarmActive().get());
    EXPECT_FALSE(control(*d, "TextField", "Repeats"));
}

TEST_F(Signals, DuringARoutineOnlyTheTestStaysAvailable) {
    auto& c = launch();
    PomodoroSettings alarm = c.settings().get();
    // The alarm has to be on, or the "Repeats" and "Interval" rows that states() reads would not
    // exist.
    alarm.nagAlarmEnabled = true;
    c.saveTimerSettings(alarm);
    auto d = block();
    // Redraws first, so each call shows the controller's present state. The flags keep the order
    // written here, with the test button third.
    auto states = [&] {
        d->update();
        return std::vector<bool>{
            toggle(*d, "Sound when a session ends").isEnabled(),
            named(*d, "Gentle chime").isEnabled(),
            named(*d, "Test gentle chime").isEnabled(),
            toggle(*d, "Repeat until acknowledged").isEnabled(),
            control(*d, "TextField", "Repeats").isEnabled(),
            named(*d, "Interval").isEnabled(),
        };
    };
    const std::vector<bool> all(6, true);
    EXPECT_EQ(states(), all) << "idle";
    c.startFocus();
    EXPECT_EQ(states(), all) << "plain session";
    // Ends the plain session so that the routine starts from idle.
    c.cancelSession();
    startRoutine();
    // "Repeats" waits too: the controller would drop whatever is typed there.
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true, false, false, false})) << "routine run";
}

TEST_F(Signals, TheTestPlaysTheChimeWhateverIsChosenAndDucksRenderingNoise) {
    FakeAudioSystem audio;
    audio.setDevice("alsa_output.speakers", "Speakers");
    // Set before launch(), so that the controller is built over the fake device.
    audioSystem = &audio;
    auto& c = launch();
    auto d = block();
    ASSERT_EQ(choiceIn(*d, "Gentle chime"), "Off");
    // "Off" stops only the repeated chime; the button still plays it once.
    d->tap(named(*d, "Test gentle chime"));
    EXPECT_EQ(feedback->chimeCount, 1);

    WallpaperSettings sound = c.wallpaperSettings().get();
    // The noise is enabled and its setup acknowledged before a session starts, and an output is
    // chosen below; the routine's focus then makes it render.
    sound.focusSound.isEnabled = true;
    sound.focusSound.hasAcknowledgedSetup = true;
    ASSERT_TRUE(c.saveWallpaperSettings(sound));
    ASSERT_TRUE(c.focusSound().output.get());
    ASSERT_TRUE(c.updateFocusSoundSettings(c.focusSound().output.get()->id, 0.5));
    startRoutine();
    // The renderer is reached through the concrete engine, so the cast must succeed before its
    // controls can be read.
    auto* engine = dynamic_cast<FocusSoundEngine*>(&c.focusSound().player());
    ASSERT_TRUE(engine && engine->renderer()) << "the focus noise renders during the routine's focus";
    // Read just before the tap, so that exactly one duck can be tied to it whatever came earlier.
    std::uint64_t before = engine->renderer()->controls().duckRevision;
    d->tap(named(*d, "Test gentle chime"));
    EXPECT_EQ(feedback->chimeCount, 2);
    EXPECT_EQ(engine->renderer()->controls().duckRevision, before + 1);
    // The noise's stream belongs to the audio system here, which goes first.
    d.reset();
    controller.reset();
}

} // namespace session_signals_test
