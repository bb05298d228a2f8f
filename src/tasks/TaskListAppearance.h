#pragma once

// How a task's list shows next to the task: its colour, and its title, as loaded now. A list
// without a colour, or one no longer loaded, is grey; a list no longer loaded keeps the title
// the task was stored with.

#include "model/tasks/ExternalTaskReference.h"

#include <string>

namespace orvane {

class TaskSyncCoordinator;

inline constexpr const char* defaultListColorHex = "#8E8E93";

std::string listColorHex(const TaskSyncCoordinator& sync, const std::string& listID);
std::string listTitle(const TaskSyncCoordinator& sync, const ExternalTaskReference& reference);

} // namespace orvane
