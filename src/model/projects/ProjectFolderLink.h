#pragma once

#include "platform/foundation/JsonFwd.h"

#include <string>

namespace orvane {

// Ties a project to a folder on disk: an opaque bookmark that finds the folder again, and its
// path when the link was made or last refreshed.
struct ProjectFolderLink {
    std::string bookmarkData;   // opaque bytes, Base64 in JSON
    std::string lastKnownPath;

    bool operator==(const ProjectFolderLink&) const = default;

    static ProjectFolderLink fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane
