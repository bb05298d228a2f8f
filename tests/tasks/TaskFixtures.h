#pragma once

// Task lists and tasks as a connected integration holds them, for tests that need a few.

#include "model/tasks/ExternalTask.h"
#include "model/tasks/TaskIntegrationState.h"
#include "tasks/ExternalTaskList.h"

#include <string>
#include <vector>

namespace orvane::testing {

inline ExternalTask openTask(const std::string& listID, const std::string& taskID, const std::string& title = "Task") {
    ExternalTask task;
    task.reference = {TaskProviderID::reminders, taskID, listID, title, listID, std::nullopt};
    task.canComplete = true;
    return task;
}

inline ExternalTaskList taskList(const std::string& id, const std::string& title) {
    return ExternalTaskList{id, title, "#336699", std::nullopt};
}

// Connected, with `shown` lists shown and `tasks` cached.
inline TaskIntegrationState connectedState(std::set<std::string> shown, std::vector<ExternalTask> tasks) {
    TaskIntegrationState state;
    state.isConnected = true;
    state.listIDs = std::move(shown);
    state.cache = std::move(tasks);
    return state;
}

} // namespace orvane::testing
