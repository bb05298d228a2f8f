#pragma once

// How large a tree is drawn, from the planned length of the session that planted it: 0.90 up to
// 25 minutes, rising along fixed points to 1.30 from 180 minutes on.

namespace orvane {

// Negative or not-a-number lengths give 0.90.
double treeWidthScale(double plannedDurationSeconds);

} // namespace orvane
