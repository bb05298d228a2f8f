#pragma once

// The two task orders applied to a whole list at once. They give the same order as sorting with
// ExternalTask::precedesByDueDate or ExternalTask::precedesByList, but read each task's urgency,
// list position and title key once rather than in every comparison, so the task picker can sort a
// full cache on every render. Tasks that compare equal keep their relative order.

#include "model/tasks/ExternalTask.h"
#include "platform/foundation/Date.h"

#include <string>
#include <vector>

namespace orvane {

void sortByDueDate(std::vector<ExternalTask>& tasks, Date now, const platform::Calendar& calendar);
void sortByList(std::vector<ExternalTask>& tasks, const std::vector<std::string>& listOrder);

} // namespace orvane
