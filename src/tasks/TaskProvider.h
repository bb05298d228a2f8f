#pragma once

#include "model/tasks/ExternalTask.h"
#include "model/tasks/ExternalTaskReference.h"
#include "tasks/ExternalTaskList.h"
#include "tasks/TaskError.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane {

// Where tasks come from. Only the task sync coordinator calls it. Every completion runs on the main
// loop, on a later turn than the call, exactly once, and never after the provider is gone. Failures
// are a TaskProviderError or the task store's own error, passed through.
class TaskProvider {
public:
    virtual ~TaskProvider() = default;

    // Called on the main loop each time the task source reports that its data changed.
    std::function<void()> onChange;

    // Asks for full access to the task lists.
    virtual void requestAccess(std::function<void(std::optional<TaskError>)> completion) = 0;
    // Every list with its number of open tasks, in title order.
    virtual void lists(std::function<void(TaskResult<std::vector<ExternalTaskList>>)> completion) = 0;
    // The open tasks of the given lists, in the order the source gives them.
    virtual void tasks(std::set<std::string> listIDs,
                       std::function<void(TaskResult<std::vector<ExternalTask>>)> completion) = 0;
    // The task a reference names, as it is now, completed or not.
    virtual void task(ExternalTaskReference reference, std::function<void(TaskResult<ExternalTask>)> completion) = 0;
    // Ticks the task off (true) or reopens it; the task as it was found, with its new completion.
    virtual void setCompleted(ExternalTaskReference reference, bool completed,
                              std::function<void(TaskResult<ExternalTask>)> completion) = 0;
    // Opens the desktop's task application, when one is installed.
    virtual void openApp() = 0;
};

} // namespace orvane
