#pragma once

// A duration as short text in whole minutes and hours: "0 min", "59 min", "1 hr", "1 hr 30 min".

#include <string>

namespace orvane {

// Minutes are rounded, halves away from zero; negative and NaN durations read "0 min", and
// durations beyond the 64-bit minute count are held at its largest value.
std::string formattedFocusDuration(double seconds);

} // namespace orvane
