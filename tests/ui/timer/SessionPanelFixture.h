#pragma once

// The session surfaces over a launched controller: the session panel as the popover and the
// Quick Focus panel host it, and what each host was told.

#include "TimerFixture.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ViewDriver.h"
#include "support/ProcessSettings.h"
#include "support/UtcDate.h"
#include "ui/timer/TimerSessionPanel.h"
#include "ui/timer/TimerSurfaceLimits.h"

#include <memory>
#include <vector>

namespace orvane::testing {

struct SessionSurfaceFixture : TimerFixture {
    platform::UserDefaults themeDefaults;
    ScopedStandardDefaults standard{themeDefaults};
    ScopedCalendar currentCalendar{platform::Calendar("UTC")};
    TimerSurfaceLimits limits;
    std::vector<DashboardNavigationState::Destination> navigated;
    std::vector<platform::display::Size> reported;
    int finished = 0;
    int dismissed = 0;
    int toggled = 0;
    std::unique_ptr<platform::ui::ViewDriver> driver;

    SessionSurfaceFixture() {
        // The driver's appearance decides (the stored theme follows the desktop).
        themeDefaults.set("appearance.theme", "system");
        // 2:05 PM: a 25-minute focus started now ends at 2:30 PM.
        engine.loop.setNow(utc(2026, 3, 2, 14, 5, 0));
    }
    ~SessionSurfaceFixture() override { driver.reset(); }

    // The panel as the Quick Focus panel (`quick`) or the popover builds it.
    TimerSessionPanel panel(bool quick = false) {
        std::function<void()> dismiss;
        if (quick) dismiss = [this] { ++dismissed; };
        return TimerSessionPanel{c(),
                                 limits,
                                 [this](DashboardNavigationState::Destination d) { navigated.push_back(d); },
                                 [this] { ++toggled; },
                                 dismiss,
                                 quick ? dismiss : std::function<void()>([this] { ++finished; }),
                                 [this](platform::display::Size s) { reported.push_back(s); }};
    }
    platform::ui::Environment environment() { return platform::ui::Environment{}.withRunLoop(engine.loop); }
    platform::ui::ViewDriver& show(platform::ui::View view, platform::display::Size window = {380, 760}) {
        driver.reset();
        driver = std::make_unique<platform::ui::ViewDriver>(std::move(view), window, environment());
        driver->update();
        return *driver;
    }
    platform::ui::ViewDriver& showPanel(bool quick = false) { return show(panel(quick)); }
    platform::ui::ViewDriver& d() { return *driver; }

    // Drawn, not just kept aside.
    bool isShown(const std::string& text) {
        for (auto& t : d().texts(text))
            if (t.frame().width > 0) return true;
        return false;
    }

    // A completed focus that planted a tree, with its short break pending.
    void completeFocus() {
        c().startFocus();
        finish();
    }
    // Runs the active session to its end (the timer notices on its next whole-second tick). The
    // view goes first: redrawing it on every tick of a whole session only costs time.
    void finish() {
        driver.reset();
        auto id = c().activeSession().get()->id;
        finishActiveSession();
        for (int i = 0; i < 3 && c().activeSession().get() && c().activeSession().get()->id == id; ++i) engine.loop.advance(1);
    }
    // The classic preset (4 rounds of 25 minutes, 5-minute breaks) started.
    void startClassic() {
        c().selectTimerPreset(classic().id);
        c().startFocus();
    }
    // Runs the classic preset into round `round`'s focus.
    void classicRound(int round) {
        startClassic();
        for (int r = 1; r < round; ++r) {
            finish();   // focus → break
            finish();   // break → awaiting
            c().startFocus();
        }
    }
};

} // namespace orvane::testing
