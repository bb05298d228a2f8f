#pragma once

// The engine's controller fixture with the timer models on top: the start configuration, the
// presentation at the engine's current time, and task lists linked to projects.

#include "session/ControllerFixture.h"
#include "session/FloatingTimerPresentation.h"
#include "session/TimerStartConfiguration.h"
#include "support/ScopedAppearance.h"
#include "tasks/TaskFixtures.h"

namespace orvane::testing {

struct TimerFixture : ControllerFixture {
    // Windows apply the stored theme to the whole application.
    ScopedAppearance appearance;
    static inline const UUID work = FocusProject::defaultProjects()[0].id;
    static inline const UUID study = FocusProject::defaultProjects()[1].id;
    static inline const UUID personal = FocusProject::defaultProjects()[2].id;

    TimerStartConfiguration& config() { return c().timerStartConfiguration(); }
    FloatingTimerPresentation presentation(bool showsCompletion = false, double secondsFromNow = 0) {
        return FloatingTimerPresentation::make(c(), engine.now() + secondsFromNow, showsCompletion);
    }
    const TimerPreset& classic() { return c().timerPresets().get()[0]; }   // "Classic 25/5", 4 rounds

    // Before launch: a connected task integration with Inbox and Home shown and linked to Study,
    // and Errands shown and linked to a project that does not exist.
    void storeLinkedTasks() {
        if (!store) openStore();
        auto state = connectedState({"inbox", "home", "errands"},
                                    {openTask("inbox", "draft", "Draft intro"), openTask("home", "plants", "Water plants"),
                                     openTask("errands", "post", "Post letter")});
        state.projectLinks = {{"inbox", study}, {"home", study}, {"errands", UUID::random()}};
        store->saveTaskIntegrationState(state);
    }
    // After launch: the lists as a refresh loads them.
    void loadTaskLists() {
        c().taskSync().lists.set({taskList("errands", "Errands"), taskList("home", "Home"), taskList("inbox", "Inbox")});
    }
    ExternalTaskReference task(const std::string& id) {
        for (const auto& t : c().taskSync().state().cache)
            if (t.reference.taskID == id) return t.reference;
        throw std::logic_error("no task " + id);
    }
};

} // namespace orvane::testing
