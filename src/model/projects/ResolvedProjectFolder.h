#pragma once

#include "model/projects/ProjectFolderLink.h"

#include <filesystem>

namespace orvane {

// Where a linked folder is now, and the link to keep from now on (the same link when nothing
// changed).
struct ResolvedProjectFolder {
    std::filesystem::path url;
    ProjectFolderLink refreshedLink;

    bool operator==(const ResolvedProjectFolder&) const = default;
};

} // namespace orvane
