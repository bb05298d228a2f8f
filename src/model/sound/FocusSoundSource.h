#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// The source that plays while a focus session runs.
enum class FocusSoundSource { noise, youtube, spotify };

inline constexpr std::array<FocusSoundSource, 3> allFocusSoundSources{FocusSoundSource::noise, FocusSoundSource::youtube,
                                                                      FocusSoundSource::spotify};

std::string_view toString(FocusSoundSource source);
// Exact, case-sensitive match of the raw value.
std::optional<FocusSoundSource> focusSoundSourceFromString(std::string_view text);

} // namespace orvane
