#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// Whether a project's name is the user's own or follows its linked folder.
enum class ProjectNameMode { custom, linkedFolder };

inline constexpr std::array<ProjectNameMode, 2> allProjectNameModes{ProjectNameMode::custom, ProjectNameMode::linkedFolder};

std::string_view toString(ProjectNameMode mode);
// Exact, case-sensitive match of the stored string.
std::optional<ProjectNameMode> projectNameModeFromString(std::string_view text);

} // namespace orvane
