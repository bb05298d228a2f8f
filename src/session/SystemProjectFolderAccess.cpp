/*
 * Links projects to folders through bookmarks and finds the folders again later. `resolve` tries
 * the bookmark first, then the result of an earlier search, and otherwise starts a search and
 * reports the folder unavailable. The search walks the disk on a background thread and posts its
 * result to the run loop, which stores it and calls `onFolderFound`; a later `resolve` then picks
 * it up. `open` and `ProjectFolderStatus::make` both go through `resolve`, so either can start
 * such a search.
 */
#include "session/SystemProjectFolderAccess.h"

#include "model/projects/FocusProject.h"
#include "model/projects/ProjectFolderAccessError.h"
#include "model/projects/ProjectFolderStatus.h"
#include "platform/foundation/DefaultApplication.h"
#include "platform/foundation/Paths.h"
#include "platform/runloop/RunLoop.h"
#include "platform/system/FolderBookmark.h"

#include <system_error>
#include <thread>

namespace orvane {

namespace fs = std::filesystem;

std::string_view ProjectFolderAccessError::description() const {
    switch (code_) {
    case notDirectory: return "The selected item is not a folder.";
    case unavailable: return "The linked folder is not available.";
    case couldNotOpen: return "The linked folder could not be opened in Files.";
    }
    return "The linked folder is not available.";
}

// `what` needs a null-terminated string, which holds because every description is a string
// literal. A description built at run time would break this.
const char* ProjectFolderAccessError::what() const noexcept { return description().data(); }

namespace {
bool isDirectory(const fs::path& path) {
    // With an error code the test does not throw: a path that cannot be examined counts as no
    // folder.
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Holds access to a folder for one piece of work; stops only what was granted.
class ScopedAccess {
public:
    ScopedAccess(platform::FolderAccessScope& scope, fs::path folder)
        : scope_(scope), folder_(std::move(folder)), granted_(scope_.startAccessing(folder_)) {}
    ~ScopedAccess() {
        if (granted_) scope_.stopAccessing(folder_);
    }
    // A copy would stop the same access twice.
    ScopedAccess(const ScopedAccess&) = delete;
    ScopedAccess& operator=(const ScopedAccess&) = delete;

private:
    platform::FolderAccessScope& scope_;
    fs::path folder_;
    // Must stay the last member: members are initialised in declaration order, and this one is set
    // by a call that uses the other two.
    bool granted_;
};
} // namespace

SystemProjectFolderAccess::SystemProjectFolderAccess(platform::FolderChooser& chooser, platform::ProcessRunning& processes,
                                                     platform::FolderAccessScope& scope, platform::RunLoop& loop,
                                                     Background background)
    : chooser_(chooser), processes_(processes), scope_(scope), loop_(loop), background_(std::move(background)) {
    // Runs on the thread that calls `resolve`; only the walk through the folders moves to the
    // background.
    searchFor = [](std::string_view bookmark) {
        return platform::movedFolderSearch(bookmark, platform::paths::homeDirectory());
    };
    if (!background_) {
        background_ = [](std::function<void()> work) {
            try {
                std::thread(std::move(work)).detach();
            } catch (const std::system_error&) {
                // Out of threads: the folder stays unavailable for this launch.
            }
        };
    }
}

SystemProjectFolderAccess::~SystemProjectFolderAccess() = default;

void SystemProjectFolderAccess::startSearch(const std::string& bookmark) {
    // The empty entry goes in before any work, so further calls to `resolve` see the link as
    // already searched. It also stays when nothing is found or there is nowhere to look.
    searches_->byBookmark.emplace(bookmark, std::nullopt);
    platform::MovedFolderSearch search = searchFor(bookmark);
    if (search.roots.empty()) return;   // not a bookmark, or nowhere left to look
    std::weak_ptr<Searches> searches = searches_;
    platform::RunLoop* loop = &loop_;
    // `this` travels to the main loop only, where it is used once `searches` shows it alive: both
    // die together, on that thread.
    background_([bookmark, search = std::move(search), searches, loop, self = this] {
        // On the worker, only captured copies are used here. The loop is held by a plain pointer,
        // so it has to outlive the search.
        std::optional<fs::path> found = platform::findMovedFolder(bookmark, search);
        if (!found) return;
        // Storing the result from the loop keeps the worker away from the map.
        loop->post([bookmark, found, searches, self] {
            auto alive = searches.lock();
            if (!alive) return;
            alive->byBookmark[bookmark] = found;
            if (self->onFolderFound) self->onFolderFound();
        });
    });
}

platform::FolderChooserRequest SystemProjectFolderAccess::chooserRequest() {
    platform::FolderChooserRequest request;
    request.title = "Choose Project Folder";
    request.message = "Choose the folder to link with this project.";
    request.prompt = "Choose Folder";
    request.canChooseDirectories = true;
    request.canChooseFiles = false;
    request.allowsMultipleSelection = false;
    request.canCreateDirectories = true;
    request.resolvesAliases = true;
    return request;
}

// Adds only the asking window to the fixed request; the chooser gets `done` as it is.
void SystemProjectFolderAccess::chooseFolder(std::uint64_t askingWindow, std::function<void(std::optional<fs::path>)> done) {
    platform::FolderChooserRequest request = chooserRequest();
    request.parentWindow = askingWindow;
    chooser_.chooseFolder(request, std::move(done));
}

ProjectFolderLink SystemProjectFolderAccess::makeLink(const fs::path& folder) {
    // Checked first, so that a plain file gives this error rather than a bookmark error.
    if (!isDirectory(folder)) throw ProjectFolderAccessError(ProjectFolderAccessError::notDirectory);
    std::string bookmark = platform::makeFolderBookmark(folder);
    return ProjectFolderLink{std::move(bookmark), platform::bookmarkPath(folder).string()};
}

ResolvedProjectFolder SystemProjectFolderAccess::resolve(const ProjectFolderLink& link) {
    auto resolved = platform::resolveFolderBookmark(link.bookmarkData);
    if (!resolved || !isDirectory(resolved->path)) {
        // Moved to another folder: found by an earlier search, or looked for now, once.
        auto searched = searches_->byBookmark.find(link.bookmarkData);
        // No entry means this link has not missed its folder before: start the search and fail now
        // rather than wait for it.
        if (searched == searches_->byBookmark.end()) {
            startSearch(link.bookmarkData);
            throw ProjectFolderAccessError(ProjectFolderAccessError::unavailable);
        }
        const auto& found = searched->second;
        // The result may be old by now, so the folder must still exist and still be the one the
        // bookmark names. If it has moved again, the link stays unavailable, as its entry prevents
        // a second search.
        if (!found || !isDirectory(*found) || !platform::bookmarkIdentifies(link.bookmarkData, *found))
            throw ProjectFolderAccessError(ProjectFolderAccessError::unavailable);
        // Marked stale so that the shortcut below is skipped and a fresh link is made.
        resolved = platform::ResolvedFolderBookmark{*found, true};
    }
    // The given link is returned unchanged only if its bookmark and its stored path both still
    // hold. A folder renamed from /srv/old to /srv/new differs from `lastKnownPath`, so it gets a
    // new link.
    if (!resolved->isStale && resolved->path.string() == link.lastKnownPath) return {resolved->path, link};
    // Access is held while the new bookmark is made and is released even if `makeLink` throws.
    ScopedAccess access(scope_, resolved->path);
    return {resolved->path, makeLink(resolved->path)};
}

void SystemProjectFolderAccess::open(const ProjectFolderLink& link) {
    // A refreshed link found here is not kept: re-resolution at launch and on activation stores it.
    fs::path folder = resolve(link).url;
    // Covers the run of the command and ends when this method returns or throws.
    ScopedAccess access(scope_, folder);
    bool opened = platform::openedByDefaultApplication(processes_.run(platform::defaultApplicationRequest(folder.string())));
    if (!opened) throw ProjectFolderAccessError(ProjectFolderAccessError::couldNotOpen);
}

// Gives the last name in a path, ignoring trailing slashes. For "/srv/work/" `end` is 8, `slash`
// is 4 and `start` is 5, so four characters are taken: "work". A path of slashes alone gives "/",
// and an empty one stays empty.
std::string lastPathComponent(const std::string& path) {
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return path.empty() ? std::string() : std::string("/");
    std::size_t slash = path.rfind('/', end);
    // Without a slash before the name, the name starts at 0.
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(start, end + 1 - start);
}

// Gives nothing for a project without a link. Otherwise a failed `resolve` does not reach the
// caller: the status falls back to the last known path, so the folder can still be named. A
// refreshed link is not stored here.
std::optional<ProjectFolderStatus> ProjectFolderStatus::make(const FocusProject& project, ProjectFolderAccessing& access) {
    if (!project.folderLink) return std::nullopt;
    try {
        fs::path url = access.resolve(*project.folderLink).url;
        return ProjectFolderStatus{lastPathComponent(url.string()), url.string(), true};
    } catch (const std::exception&) {
        const std::string& path = project.folderLink->lastKnownPath;
        return ProjectFolderStatus{lastPathComponent(path), path, false};
    }
}

} // namespace orvane
