#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// Where in its current round a preset run stands; stored as its string.
enum class TimerPresetRunPhase { focus, break_, awaitingFocus };

std::string_view toString(TimerPresetRunPhase phase);
// Exact, case-sensitive match of the stored string ("focus", "break", "awaitingFocus").
std::optional<TimerPresetRunPhase> timerPresetRunPhaseFromString(std::string_view text);

} // namespace orvane
