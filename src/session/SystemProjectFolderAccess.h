#pragma once

#include "model/projects/ProjectFolderAccessing.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/system/FolderAccessScope.h"
#include "platform/system/FolderBookmark.h"
#include "platform/system/FolderChooser.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {
class RunLoop;
}

namespace orvane {

// Project folders on the desktop: the chooser of the display host, bookmarks that follow a folder
// renamed in place, and the desktop's file manager through xdg-open. A folder moved to another
// parent is looked for once per link and launch, off the main thread (`platform::findMovedFolder`);
// what that finds is the only state it keeps.
class SystemProjectFolderAccess final : public ProjectFolderAccessing {
public:
    // Runs a piece of work on another thread; by default a thread of its own.
    using Background = std::function<void(std::function<void()> work)>;

    SystemProjectFolderAccess(platform::FolderChooser& chooser, platform::ProcessRunning& processes,
                              platform::FolderAccessScope& scope, platform::RunLoop& loop,
                              Background background = nullptr);
    ~SystemProjectFolderAccess() override;

    void chooseFolder(std::uint64_t askingWindow, std::function<void(std::optional<std::filesystem::path>)> done) override;
    // A folder that is not where its link saw it (nor renamed beside it) is unavailable at once;
    // the first time in a launch that a link misses its folder, a search for it starts, and once
    // it is found (`onFolderFound`) the link resolves to it with a fresh link.
    ResolvedProjectFolder resolve(const ProjectFolderLink& link) override;
    void open(const ProjectFolderLink& link) override;

    // Where a search looks, given a link's bookmark; by default the old path's surviving
    // ancestors and the home folder, four levels deep, at most 20000 entries. For tests.
    std::function<platform::MovedFolderSearch(std::string_view bookmark)> searchFor;

    // A new link to an existing folder. Throws ProjectFolderAccessError::notDirectory, or
    // platform::FolderBookmarkError when the folder cannot be bookmarked.
    static ProjectFolderLink makeLink(const std::filesystem::path& folder);

    static platform::FolderChooserRequest chooserRequest();

private:
    // A bookmark's folder as found again (none while searching or when nothing was found), by the
    // bookmark's bytes. Shared with the searches, which may end after this object is gone.
    struct Searches {
        std::map<std::string, std::optional<std::filesystem::path>, std::less<>> byBookmark;
    };
    void startSearch(const std::string& bookmark);

    platform::FolderChooser& chooser_;
    platform::ProcessRunning& processes_;
    platform::FolderAccessScope& scope_;
    platform::RunLoop& loop_;
    Background background_;
    std::shared_ptr<Searches> searches_ = std::make_shared<Searches>();
};

} // namespace orvane
