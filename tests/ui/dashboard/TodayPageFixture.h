/*
 * Sets up the Today page for tests: history records are built and stored, the program is launched
 * on them, and the page is shown by a driver on the engine's loop. `page()` gives a new view value
 * for asking about texts and state, while `d()` keeps one driver for what is shown and tapped.
 * Both work on the same controller, so a change made through one is seen by the other. The page's
 * callbacks write to the counters and lists here. Records must be stored before the launch that is
 * to read them.
 */
#pragma once

// The Today page over the engine's controller, in UTC, with today's history stored before launch.

#include "ui/timer/TimerFixture.h"

#include "platform/foundation/Calendar.h"
#include "platform/ui/ViewDriver.h"
#include "support/ProcessSettings.h"
#include "ui/dashboard/TodayDashboardView.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane::testing {

struct TodayPageFixture : TimerFixture {
    std::vector<UUID> rewards, shownSessions;
    int historyOpened = 0, worldOpened = 0, presetsManaged = 0, newProjects = 0;
    ScopedCalendar currentCalendar{platform::Calendar("UTC")};
    std::unique_ptr<platform::ui::ViewDriver> driver;

    // Drops the driver first, since its page points to the controller and the defaults, which
    // belong to the base fixture.
    ~TodayPageFixture() override { driver.reset(); }

    TodayDashboardView page() {
        return TodayDashboardView{
            .controller = c(),
            .onShowReward = [this](const UUID& id) { rewards.push_back(id); },
            .onShowSession = [this](const UUID& id) { shownSessions.push_back(id); },
            .onShowHistory = [this] { ++historyOpened; },
            .onOpenWorld = [this] { ++worldOpened; },
            .onManageTimerPresets = [this] { ++presetsManaged; },
            .onNewProject = [this] { ++newProjects; },
            .calendar = platform::Calendar("UTC"),
            .defaults = &defaults,
        };
    }
    // The size counts on the call that makes the driver; later calls return the existing one
    // whatever size they pass. To change the size or to relaunch, reset `driver` first.
    platform::ui::ViewDriver& d(platform::ui::Size size = {1320, 820}) {
        if (!driver)
            driver = std::make_unique<platform::ui::ViewDriver>(page(), size, platform::ui::Environment{}.withRunLoop(engine.loop));
        return *driver;
    }
    TodayDashboardView::Today today() { return page().today(engine.now()); }

    // A finished focus session that began `start` and lasted `seconds`.
    static FocusSession focus(Date start, double seconds, SessionStatus status = SessionStatus::completed,
                              std::optional<UUID> project = work) {
        FocusSession s;
        s.id = UUID::random();
        s.projectId = project;
        s.startedAt = start;
        s.endedAt = start + seconds;
        s.kind = SessionKind::focus;
        // Planned, run and actual time are all the same, so a test gets the same minutes whichever
        // of them the page reads.
        s.plannedDurationSeconds = seconds;
        s.runtimeDurationSeconds = seconds;
        s.actualDurationSeconds = seconds;
        s.status = status;
        return s;
    }
    static WorldObject object(Date at, std::string species = "oak", std::string world = "tannewyk") {
        WorldObject o;
        o.id = UUID::random();
        o.worldID = std::move(world);
        o.createdAt = at;
        // A random session, so the object belongs to no stored one until a test sets the link
        // itself.
        o.createdFromSessionId = UUID::random();
        o.treeSpeciesID = std::move(species);
        o.growthStage = 5;
        return o;
    }
    // Stores the records as an earlier run left them, then starts the program.
    FocusAppController& launchWith(const std::vector<FocusSession>& sessions, const std::vector<WorldObject>& objects = {}) {
        openStore();
        for (const auto& s : sessions) store->upsertSession(s);
        for (const auto& o : objects) store->upsertWorldObject(o);
        store->save();
        return launch();
    }
    Date todayAt(int hour, int minute = 0) { return utc(2026, 3, 2, hour, minute); }
};

} // namespace orvane::testing
