/*
 * Gives a test the page together with the data behind it: the view reads the published lists
 * through the source, and the environment supplies the clock and calendar. Changing a list after a
 * driver exists reaches the open page. The source holds pointers to the members and a lambda over
 * this object, so the fixture must stay in place and outlive its views and drivers.
 */
#pragma once

// The Progress page over lists of its own (what the controller publishes), at a fixed instant in
// Berlin on a manual run loop: Wednesday, 4 March 2026, 15:00. Names follow the controller's rule,
// with one archived project that only the lookup knows.

#include "stats/StatsFixtures.h"

#include "platform/observe/Published.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/ViewDriver.h"
#include "ui/stats/progress/ProgressDashboardView.h"

#include <memory>
#include <utility>
#include <vector>

namespace orvane::statstest {

struct ProgressPage {
    Calendar calendar = berlin();
    // Declared after the calendar because its initial instant is computed from it.
    platform::ManualRunLoop loop{at(calendar, 2026, 3, 4, 15)};
    platform::Published<std::vector<FocusSession>> sessions;
    platform::Published<WorldState> world;
    platform::Published<std::vector<FocusProject>> projects;
    std::vector<FocusProject> archived;
    int manageProjects = 0;

    Date now() { return loop.fakeClock().now(); }
    // Counts back from the fixed 4 March, not from the loop's clock, so advancing time does not
    // shift it: today(9, 2) is 2 March at 9:00.
    Date today(int hour = 12, int daysAgo = 0) { return calendar.addingDays(at(calendar, 2026, 3, 4, hour), -daysAgo); }

    ProgressDashboardSource source() {
        return {&sessions, &world, &projects, [this](const std::optional<UUID>& id) -> std::string {
                    if (!id) return "Unassigned";
                    // Both lists are read at each call, archived first, so later changes count;
                    // as_const gives the two pointers one type, which the braced list needs.
                    for (const std::vector<FocusProject>* list : {&std::as_const(archived), &projects.get()})
                        for (const auto& p : *list)
                            if (p.id == *id) return p.name;
                    return "Unavailable Project";
                }};
    }

    platform::ui::View view() {
        return ProgressDashboardView(source(), [this] { ++manageProjects; });
    }

    platform::ui::Environment environment(platform::ui::ColorScheme scheme = platform::ui::ColorScheme::dark) {
        platform::ui::Environment e = platform::ui::Environment{}.withRunLoop(loop);
        e.colorScheme = scheme;
        e.calendar = std::make_shared<const Calendar>(calendar);
        return e;
    }

    std::unique_ptr<platform::ui::ViewDriver> driver(platform::ui::Size size = {1400, 900}) {
        return std::make_unique<platform::ui::ViewDriver>(view(), size, environment());
    }

    void add(FocusSession session, bool plantsObject = true) {
        // A completed focus session must have its end time set, as it is read unchecked here.
        if (plantsObject && isCompleted(session)) {
            WorldState state = world.get();
            WorldObject object = plantedObject(*session.endedAt, session.projectId);
            object.createdFromSessionId = session.id;
            state.objects.push_back(object);
            // The world is published before the session, so whoever reacts to the new session
            // already finds its object.
            world.set(state);
        }
        // The latest added goes first, whatever its date.
        sessions.modify([&](auto& list) { list.insert(list.begin(), session); });
    }

private:
    static bool isCompleted(const FocusSession& s) { return s.status == SessionStatus::completed && s.kind == SessionKind::focus; }
};

} // namespace orvane::statstest
