#pragma once

#include "model/projects/ProjectFolderLink.h"
#include "model/projects/ResolvedProjectFolder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace orvane {

// Choosing, resolving and opening project folders. Main thread only.
class ProjectFolderAccessing {
public:
    virtual ~ProjectFolderAccessing() = default;
    // Shows the folder chooser, which belongs to the window `askingWindow` (its native id; 0:
    // none), and returns; `done` runs on the main thread with the folder the user chose, or
    // nothing when the user cancels. Meanwhile the program goes on: the desktop's chooser is
    // another program's window.
    virtual void chooseFolder(std::uint64_t askingWindow, std::function<void(std::optional<std::filesystem::path>)> done) = 0;
    // Throws ProjectFolderAccessError::unavailable, or the platform's error when a fresh link
    // cannot be made.
    virtual ResolvedProjectFolder resolve(const ProjectFolderLink& link) = 0;
    // Throws ProjectFolderAccessError::unavailable or ::couldNotOpen, or the platform's error.
    virtual void open(const ProjectFolderLink& link) = 0;

    // Called on the main loop when a linked folder that had gone from where its link saw it was
    // found again: resolving that link now gives the folder and a fresh link to store.
    std::function<void()> onFolderFound;
};

} // namespace orvane
