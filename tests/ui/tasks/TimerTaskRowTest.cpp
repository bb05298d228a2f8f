// The timer's task row and the selection button, over the engine's controller and its start
// configuration, with task lists linked to projects.

#include "ui/timer/TimerFixture.h"

#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "support/SnapshotSupport.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/QuickPanelRowHeightKey.h"
#include "ui/tasks/TimerTaskRow.h"

namespace orvane::testing {
namespace {

using namespace platform::ui;
using Look = TimerTaskRow::Look;

struct TimerTaskRowTest : TimerFixture {
    int pickerRequests = 0;

    TimerTaskRowTest() {
        storeLinkedTasks();   // Inbox and Home linked to Study; Errands to a project that is gone
        launch();
        loadTaskLists();
        config().selectProject(study);
    }
    TaskSyncCoordinator& sync() { return c().taskSync(); }
    TimerTaskRow row(std::optional<UUID> project) {
        return TimerTaskRow{&sync(), &config(), project, std::nullopt, [this] { ++pickerRequests; }};
    }
    std::unique_ptr<ViewDriver> show(View view, Size size = {360, 120}) {
        auto d = std::make_unique<ViewDriver>(VStack({std::move(view), Spacer()}), size, Environment{}.withRunLoop(engine.loop));
        d->update();
        return d;
    }
    static bool has(ViewDriver& d, std::string_view text) { return !d.texts(text).empty(); }
    void changeState(const std::function<void(TaskIntegrationState&)>& edit) {
        auto state = sync().state();
        edit(state);
        ASSERT_TRUE(sync().save(state));
    }
};

TEST_F(TimerTaskRowTest, SuggestedThenUsedThenRemovedKeepingTheProject) {
    auto d = show(row(study));
    // Without due dates the suggestion is the first title of the project's lists.
    auto suggested = d->identifier("timer.task");
    EXPECT_EQ(suggested.accessibilityLabel(), "Suggested task: Draft intro. Choose a task");
    EXPECT_TRUE(has(*d, "Suggested"));
    d->tap(suggested);
    EXPECT_EQ(pickerRequests, 1);

    d->tap(d->label("Use Draft intro"));
    EXPECT_EQ(sync().selectedTask(), task("draft"));
    EXPECT_EQ(config().projectID(), study);
    auto selected = d->identifier("timer.task");
    EXPECT_EQ(selected.accessibilityLabel(), "Task: Draft intro. Change task");
    EXPECT_EQ(d->text("Draft intro").font().face, "Figtree-SemiBold");
    d->tap(selected);
    EXPECT_EQ(pickerRequests, 2);

    d->tap(d->label("Remove task"));
    EXPECT_FALSE(sync().selectedTask());
    EXPECT_EQ(config().projectID(), study);
    EXPECT_EQ(d->identifier("timer.task").accessibilityLabel(), "Suggested task: Draft intro. Choose a task");
}

TEST_F(TimerTaskRowTest, TheEmptyRowsTrailingWord) {
    struct Case {
        const char* name;
        std::optional<UUID> project;
        const char* word;
    };
    // Personal gets Errands, whose only task is gone: linked lists with nothing open.
    changeState([](TaskIntegrationState& s) {
        s.projectLinks["errands"] = personal;
        std::erase_if(s.cache, [](const ExternalTask& t) { return t.reference.taskID == "post"; });
    });
    for (const Case& c : {Case{"no project", std::nullopt, "Task"}, Case{"no linked list", work, "Task"},
                          Case{"linked lists with nothing open", personal, "Nothing open"}}) {
        SCOPED_TRACE(c.name);
        auto d = show(row(c.project));
        EXPECT_EQ(d->identifier("timer.task").accessibilityLabel(), "Choose focus task");
        EXPECT_TRUE(has(*d, "Choose a task"));
        EXPECT_TRUE(has(*d, c.word));
    }
    // With suggestions turned off a project with open tasks offers none either.
    changeState([](TaskIntegrationState& s) { s.preferences.suggestsUrgentTask = false; });
    EXPECT_EQ(row(study).look(), Look::empty);
}

TEST_F(TimerTaskRowTest, ASelectedTaskWhoseListIsGoneFallsBackToGreyAndItsStoredListTitle) {
    config().selectTask(task("plants"));
    changeState([](TaskIntegrationState& s) { s.cache.clear(); });
    sync().lists.set({taskList("inbox", "Inbox")});
    auto d = show(row(study));
    EXPECT_EQ(row(study).look(), Look::selected);
    EXPECT_TRUE(has(*d, "home"));   // the list title the reference was stored with
    EXPECT_FALSE(has(*d, "No date"));   // not cached: no due text
}

TEST_F(TimerTaskRowTest, TheSelectionButtonHidesWhileTasksAreNotUsable) {
    changeState([](TaskIntegrationState& s) { s.listIDs.clear(); });
    auto button = show(TaskSelectionButton{&sync(), &config(), std::nullopt, TaskSelectionButton::Style::field});
    EXPECT_TRUE(button->accessibilityElements().empty());
    // The row itself still draws, with nothing to offer.
    auto bare = show(row(std::nullopt));
    EXPECT_TRUE(has(*bare, "Task"));
}

TEST_F(TimerTaskRowTest, FieldAndListRowStylesAndThePickerPopover) {
    // Work has no lists: the empty row, whose button is as tall as the row.
    const FocusProject workProject = c().projects().get()[0];
    const FocusProject studyProject = c().projects().get()[1];
    auto field = show(TaskSelectionButton{&sync(), &config(), workProject, TaskSelectionButton::Style::field});
    EXPECT_EQ(field->identifier("timer.task").frame().height, 42);
    auto clip = field->findAll([](const Node& n) { return std::string(n.kindName()) == "Clip"; });
    ASSERT_FALSE(clip.empty());
    EXPECT_EQ(clip.front().frame().height, 42);

    auto listRow = show(TaskSelectionButton{&sync(), &config(), workProject, TaskSelectionButton::Style::listRow});
    EXPECT_EQ(listRow->identifier("timer.task").frame().height, 44);
    auto shorter = show(View(TaskSelectionButton{&sync(), &config(), workProject, TaskSelectionButton::Style::listRow})
                            .environment<QuickPanelRowHeightKey>(38.0));
    EXPECT_EQ(shorter->identifier("timer.task").frame().height, 38);

    // The row opens the picker in a popover; a pick selects and closes it.
    auto d = show(TaskSelectionButton{&sync(), &config(), studyProject, TaskSelectionButton::Style::field}, {900, 700});
    d->tap(d->identifier("timer.task"));
    ASSERT_EQ(d->presentations().size(), 1u);
    EXPECT_EQ(d->presentations()[0]->openedEdge(), Edges::trailing);
    d->tap(d->text("Water plants"));
    EXPECT_EQ(sync().selectedTask(), task("plants"));
    EXPECT_TRUE(d->presentations().empty());
    d->tap(d->identifier("timer.task"));
    d->tap(d->label("Close"));
    EXPECT_TRUE(d->presentations().empty());
    EXPECT_EQ(sync().selectedTask(), task("plants"));
}

TEST_F(TimerTaskRowTest, Looks) {
    auto capture = [&](const std::string& name, View rows) {
        auto d = show(std::move(rows).background(Rectangle().fill(OrvanePalette::surface())), {360, 100});
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            d->setColorScheme(scheme);
            snapshot(*d, name + (scheme == ColorScheme::dark ? "-dark" : "-light"));
        }
    };
    // Work has no lists: nothing to suggest.
    capture("timer-task-row-suggested-and-empty", VStack(0, {View(row(study)), View(row(work))}));
    config().selectTask(task("draft"));
    capture("timer-task-row-selected", View(row(study)).environment<QuickPanelRowHeightKey>(48.0));
}

} // namespace
} // namespace orvane::testing
