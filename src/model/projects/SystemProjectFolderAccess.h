#pragma once

#include "model/projects/ProjectFolderAccessing.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/system/FolderAccessScope.h"
#include "platform/system/FolderChooser.h"

namespace orvane {

// Project folders on the desktop: the chooser of the display host, bookmarks that follow a folder
// renamed in place, and the desktop's file manager through xdg-open. Keeps no state of its own.
class SystemProjectFolderAccess final : public ProjectFolderAccessing {
public:
    SystemProjectFolderAccess(platform::FolderChooser& chooser, platform::ProcessRunning& processes,
                              platform::FolderAccessScope& scope);

    std::optional<std::filesystem::path> chooseFolder() override;
    ResolvedProjectFolder resolve(const ProjectFolderLink& link) override;
    void open(const ProjectFolderLink& link) override;

    // A new link to an existing folder. Throws ProjectFolderAccessError::notDirectory, or
    // platform::FolderBookmarkError when the folder cannot be bookmarked.
    static ProjectFolderLink makeLink(const std::filesystem::path& folder);

    static platform::FolderChooserRequest chooserRequest();

private:
    platform::FolderChooser& chooser_;
    platform::ProcessRunning& processes_;
    platform::FolderAccessScope& scope_;
};

} // namespace orvane
