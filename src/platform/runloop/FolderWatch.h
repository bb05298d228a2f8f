#pragma once

#include "platform/runloop/RunLoop.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::platform {

// Tells when named files of a folder change: made, replaced (a new link renamed over the old one),
// removed, written or changed in their attributes. inotify tells at once where the kernel gives a
// watch. Where it gives none (the user's inotify instances or watches are all taken by other
// programs, a desktop session holds many) the files are compared on a timer of the loop's clock
// instead: heard later, but heard. Main thread only.
class FolderWatch {
public:
    static constexpr double defaultCheckInterval = 5;

    FolderWatch(RunLoop& loop, std::filesystem::path folder, std::vector<std::string> names, std::function<void()> onChange,
                double checkInterval = defaultCheckInterval);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Why the files are compared on a timer rather than watched, naming the limit met ("the user's
    // inotify instances are all taken (fs.inotify.max_user_instances, 128)"); empty while watched.
    const std::string& whyCompared() const { return whyCompared_; }

private:
    struct Seen;
    bool watch();
    void readEvents();
    void compare();

    RunLoop& loop_;
    std::filesystem::path folder_;
    std::vector<std::string> names_;
    std::function<void()> onChange_;
    int inotify_ = -1;
    FdWatch events_;
    std::string whyCompared_;
    Timer check_;
    std::vector<Seen> seen_;
};

// Why the kernel gave no inotify instance (`error` the errno of inotify_init1) or no watch on
// `folder` (the errno of inotify_add_watch), as the rest of a sentence naming the limit met.
std::string whyNoInotify(int error, bool forWatch, const std::filesystem::path& folder = {});

} // namespace orvane::platform
