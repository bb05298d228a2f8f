#pragma once

#include <optional>
#include <string>

namespace orvane {

struct FocusProject;
class ProjectFolderAccessing;

// The linked folder as the project editor shows it.
struct ProjectFolderStatus {
    std::string name;   // last path component
    std::string path;
    bool isAvailable = false;

    bool operator==(const ProjectFolderStatus&) const = default;

    // The status of a project's link: the resolved folder when it can be reached, else the last
    // known path marked unavailable; nothing for a project without a link.
    static std::optional<ProjectFolderStatus> make(const FocusProject& project, ProjectFolderAccessing& access);
};

// The last component of a path, ignoring trailing slashes ("/Users/a/Notes/" → "Notes").
std::string lastPathComponent(const std::string& path);

} // namespace orvane
