#pragma once

#include "platform/system/FolderChooser.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {
class RunLoop;
}
namespace orvane::platform::display {
class DisplayHost;
class Window;
}

namespace orvane::platform::system {

struct FileDialogRequest {
    std::string title;
    std::string acceptLabel = "Choose";
    // Where the dialog starts.
    std::optional<std::filesystem::path> folder;
    // Save panels: the file name offered.
    std::string suggestedName;
    // What the dialog is for, under its title.
    std::string message;
    // Save panels: the only file name extensions allowed ("json"); empty: any. A name without one
    // of them gets the first.
    std::vector<std::string> allowedFileExtensions;
    // Folder choosers: a folder that does not exist yet may be named, and is made. A file is
    // saved only in a folder that exists.
    bool canCreateFolders = false;
    // The window that asks, by its `nativeID` (0: none): the chooser belongs to it, kept above it
    // by the window manager, as a dialog of a window is.
    std::uint64_t parentWindow = 0;
};

// The chosen path, or none when the user cancelled.
using FileDialogResult = std::function<void(std::optional<std::filesystem::path>)>;

// Folder chooser and save panel: the desktop portal's file chooser when a portal answers, else a
// small dialog of our own (a window with a path to edit). Results come on the main run loop. One
// chooser at a time: asked again while one is open, our own dialog comes forward (the portal's is
// kept above its window already) and the later request is answered with nothing.
class FileChooser {
public:
    struct Options {
        std::string sessionBusAddress;  // empty: the standard session bus
        bool usePortal = true;
    };

    FileChooser(RunLoop& loop, display::DisplayHost& display);
    FileChooser(RunLoop& loop, display::DisplayHost& display, Options options);
    ~FileChooser();
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    void chooseFolder(const FileDialogRequest& request, FileDialogResult done);
    void chooseSaveLocation(const FileDialogRequest& request, FileDialogResult done);

    // Our own dialog while it is open.
    std::shared_ptr<display::Window> fallbackWindow() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// The desktop's folder chooser over a FileChooser: the portal's, else our own dialog, with the
// request's title, message and prompt; a folder still to be made may be named in our dialog when
// the request allows it.
class DesktopFolderChooser final : public platform::FolderChooser {
public:
    explicit DesktopFolderChooser(FileChooser& chooser) : chooser_(chooser) {}
    void chooseFolder(const FolderChooserRequest& request, FolderChooserAnswer done) override;

private:
    FileChooser& chooser_;
};

} // namespace orvane::platform::system
