#pragma once

// A coordinator over a real store whose writes can be made to fail, a scripted task source and a
// manual loop. The user lives in Berlin; it is Wednesday 12 March 2025, 14:00 there.

#include "FakeTaskProvider.h"
#include "TaskFixtures.h"

#include "persistence/WorldStore.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"
#include "support/UtcDate.h"
#include "tasks/TaskSyncCoordinator.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::testing {

struct TaskSyncFixture : ::testing::Test {
    platform::ManualRunLoop loop{utc(2025, 3, 12, 13)};
    TempDirectory folder;
    platform::UserDefaults defaults;
    bool writesFail = false;
    std::unique_ptr<WorldStore> store;
    FakeTaskProvider* source = nullptr;
    std::unique_ptr<TaskSyncCoordinator> sync;
    int changes = 0;
    const platform::Calendar berlin{"Europe/Berlin", 0, "en_US"};
    ScopedCalendar currentCalendar{berlin};

    ~TaskSyncFixture() override {
        sync.reset();
        store.reset();
    }

    void openStore() {
        WorldStoreEnvironment environment;
        environment.clock = &loop.fakeClock();
        environment.setupDefaults = &defaults;
        environment.writeValidator = [this] {
            if (writesFail) throw std::runtime_error("disk full");
        };
        store = std::make_unique<WorldStore>(folder.path(), std::move(environment));
    }

    // A coordinator over a store holding `stored`, with a task source holding `lists` and `tasks`.
    TaskSyncCoordinator& open(const TaskIntegrationState& stored, std::vector<ExternalTaskList> lists = {},
                              std::vector<ExternalTask> tasks = {}) {
        sync.reset();
        store.reset();
        openStore();
        store->saveTaskIntegrationState(stored);
        return launch(std::move(lists), std::move(tasks));
    }
    // The coordinator of a new run over the store as it stands.
    TaskSyncCoordinator& launch(std::vector<ExternalTaskList> lists = {}, std::vector<ExternalTask> tasks = {}) {
        sync.reset();
        auto provider = std::make_unique<FakeTaskProvider>(loop);
        source = provider.get();
        source->taskLists = std::move(lists);
        source->allTasks = std::move(tasks);
        sync = std::make_unique<TaskSyncCoordinator>(*store, loop, std::move(provider));
        sync->onChange = [this] { ++changes; };
        return *sync;
    }

    // Runs until nothing is left to do, giving every held answer.
    void settle() {
        do loop.runUntilIdle();
        while (source->answerPending() > 0);
    }
    void refreshNow() {
        sync->refresh();
        settle();
    }

    Date at(int month, int day, int hour = 0, int minute = 0) const { return *berlin.date(2025, month, day, hour, minute); }
    static ExternalTask due(ExternalTask task, Date date, bool hasTime) {
        task.dueDate = date;
        task.dueHasTime = hasTime;
        return task;
    }
    static ExternalTask completed(ExternalTask task) {
        task.isCompleted = true;
        return task;
    }
    static std::vector<std::string> taskIDs(const std::vector<ExternalTask>& tasks) {
        std::vector<std::string> ids;
        for (const auto& task : tasks) ids.push_back(task.reference.taskID);
        return ids;
    }
    std::vector<std::string> cachedIDs() const { return taskIDs(sync->state().cache); }
    TaskIntegrationState stored() const { return store->loadTaskIntegrationState(); }
};

} // namespace orvane::testing
