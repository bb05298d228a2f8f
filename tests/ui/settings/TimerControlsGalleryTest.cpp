// The timer controls side by side in both appearances, for a look (loose snapshots).

#include "TimerSettingsFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Stack.h"
#include "support/SnapshotSupport.h"
#include "ui/design/OrvaneDesign.h"
#include "ui/design/TimerNumberControl.h"
#include "ui/design/TimerPrimaryButtonStyle.h"
#include "ui/design/TimerSettingRow.h"
#include "ui/settings/TimerResetButton.h"

#include <gtest/gtest.h>

namespace timer_controls_gallery_test {

using namespace orvane;
using namespace orvane::platform::ui;

using TimerControlsGallery = orvane::testing::TimerSettingsFixture;

// The test body states no expectations of its own: it builds one gallery and hands a rendering per
// color scheme to `snapshot`, so a change in looks has to be judged from the images.
TEST_F(TimerControlsGallery, BothAppearances) {
    // The controller is held as a pointer and captured by value, because the content closure is
    // stored in the view and runs again on rebuilds.
    FocusAppController* c = &launch();
    View gallery = View(orvane::testing::ObservingSettings{c, [c] {
        // The member pointer picks which setting is bound, so one lambda serves all three rows.
        // The lower bound is 1 for each and only the upper differs, as with 1 to 180 for Focus.
        auto field = [c](const char* title, std::int64_t PomodoroSettings::*f, std::int64_t upper, const char* unit) {
            return View(TimerNumberControl{title, settingsBinding(*c, f), {1, upper}, unit});
        };
        return VStack(HorizontalAlignment::leading, 16, {
            HStack(16, {TimerResetButton{c}, Button("Create Preset", [] {}).buttonStyle(TimerPrimaryButtonStyle{}),
                        Button("Save Changes", [] {}).buttonStyle(TimerPrimaryButtonStyle{}).disabled()}),
            SettingsCard{{
                TimerSettingRow{"leaf", "Focus", "", field("Focus", &PomodoroSettings::focusMinutes, 180, "min")},
                TimerSettingRow{"cup.and.saucer", "Break", "", field("Break", &PomodoroSettings::shortBreakMinutes, 60, "min")},
                TimerSettingRow{"repeat", "Rounds", "Long break after this many rounds.", field("Rounds", &PomodoroSettings::longBreakInterval, 12, "rounds")},
            }},
        })
            .padding(20)
            .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
            .background(OrvanePalette::canvas());
    }});
    // Each pass gets a driver of its own, so the second scheme starts from a fresh build of the
    // same view.
    for (auto [scheme, name] : {std::pair{ColorScheme::dark, "timer-controls-dark"}, std::pair{ColorScheme::light, "timer-controls-light"}}) {
        auto d = drive(gallery, {520, 320});
        d->setColorScheme(scheme);
        snapshot(*d, name);
    }
}

} // namespace timer_controls_gallery_test
