#pragma once

#include <array>

namespace orvane {

// How soon a task wants attention. Ordered: the smaller value is the more urgent one.
enum class TaskUrgency { overdue = 0, today = 1, later = 2 };

inline constexpr std::array<TaskUrgency, 3> allTaskUrgencies{TaskUrgency::overdue, TaskUrgency::today,
                                                             TaskUrgency::later};

} // namespace orvane
