#include "TaskFixtures.h"

#include "persistence/WorldStore.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TempDirectory.h"
#include "tasks/TaskSyncCoordinator.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace orvane {
namespace {

using testing::connectedState;
using testing::openTask;
using testing::taskList;

const UUID writing = UUID::random();
const UUID errands = UUID::random();

// A coordinator over a real store whose writes can be made to fail.
struct TaskSync : ::testing::Test {
    testing::TempDirectory folder;
    platform::UserDefaults defaults;
    bool writesFail = false;
    std::unique_ptr<WorldStore> store;
    std::unique_ptr<TaskSyncCoordinator> sync;
    int changes = 0;

    TaskSyncCoordinator& open(const TaskIntegrationState& stored) {
        sync.reset();
        store.reset();
        WorldStoreEnvironment environment;
        environment.setupDefaults = &defaults;
        environment.writeValidator = [this] {
            if (writesFail) throw std::runtime_error("disk full");
        };
        store = std::make_unique<WorldStore>(folder.path(), std::move(environment));
        store->saveTaskIntegrationState(stored);
        sync = std::make_unique<TaskSyncCoordinator>(*store);
        sync->onChange = [this] { ++changes; };
        sync->lists.set({taskList("home", "Home"), taskList("inbox", "Inbox"), taskList("shop", "Shopping")});
        return *sync;
    }

    // Inbox and Home shown and linked to "writing"; Shopping hidden but linked to "errands".
    TaskIntegrationState linkedState() {
        auto state = connectedState({"home", "inbox"}, {openTask("inbox", "a"), openTask("home", "b"),
                                                         openTask("shop", "c"), openTask("inbox", "d")});
        state.cache[3].isCompleted = true;
        state.projectLinks = {{"inbox", writing}, {"home", writing}, {"shop", errands}};
        return state;
    }
};

TEST_F(TaskSync, UsableOnlyWhenConnectedWithShownListsAndAccess) {
    EXPECT_FALSE(open({}).isUsable());
    EXPECT_FALSE(open(connectedState({}, {})).isUsable());
    auto& sync = open(connectedState({"inbox"}, {}));
    EXPECT_TRUE(sync.isUsable());
    sync.accessDenied.set(true);
    EXPECT_FALSE(sync.isUsable());
}

TEST_F(TaskSync, ProjectLookupsSeeShownListsOnlyExceptTheLinkItself) {
    auto& sync = open(linkedState());
    EXPECT_EQ(sync.linkedProject("shop"), errands);   // hidden, still linked
    EXPECT_EQ(sync.linkedProject("nowhere"), std::nullopt);
    EXPECT_EQ(sync.linkedListIDs(writing), (std::vector<std::string>{"home", "inbox"}));   // in list order
    EXPECT_TRUE(sync.linkedListIDs(errands).empty());
    EXPECT_EQ(sync.list("shop")->title, "Shopping");
    EXPECT_FALSE(sync.list("nowhere"));

    std::vector<std::string> open;
    for (const auto& task : sync.openTasksForProject(writing)) open.push_back(task.reference.taskID);
    EXPECT_EQ(open, (std::vector<std::string>{"a", "b"}));   // not the completed one
    EXPECT_TRUE(sync.openTasksForProject(errands).empty());
}

TEST_F(TaskSync, SelectsOnlyOpenTasksOfShownListsWhileConnected) {
    auto& sync = open(linkedState());
    auto state = linkedState();
    sync.selectTask(state.cache[2].reference);   // hidden list
    sync.selectTask(state.cache[3].reference);   // completed
    EXPECT_FALSE(sync.selectedTask());
    EXPECT_EQ(changes, 0);

    auto renamed = state.cache[0].reference;
    renamed.title = "Renamed here";
    sync.selectTask(renamed);
    EXPECT_EQ(sync.selectedTask(), renamed);   // kept as given
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store->loadTaskIntegrationState().selectedTask, renamed);

    sync.selectTask(std::nullopt);
    EXPECT_FALSE(sync.selectedTask());
}

TEST_F(TaskSync, AFailedSaveKeepsTheStateAndSaysSo) {
    auto& sync = open(linkedState());
    writesFail = true;
    sync.selectTask(linkedState().cache[0].reference);
    EXPECT_FALSE(sync.selectedTask());
    EXPECT_EQ(sync.errorMessage.get(), "ORVANE could not save task settings. Please try again.");
    EXPECT_EQ(changes, 0);
    writesFail = false;
    sync.selectTask(linkedState().cache[0].reference);
    EXPECT_TRUE(sync.selectedTask());
    EXPECT_FALSE(sync.errorMessage.get());
}

TEST_F(TaskSync, NotConnectedRefusesATaskButClearsTheSelection) {
    auto state = linkedState();
    state.isConnected = false;
    state.selectedTask = state.cache[0].reference;
    auto& sync = open(state);
    sync.selectTask(state.cache[1].reference);
    EXPECT_EQ(sync.state().selectedTask, state.cache[0].reference);
    sync.selectTask(std::nullopt);
    EXPECT_FALSE(sync.state().selectedTask);
}

} // namespace
} // namespace orvane
