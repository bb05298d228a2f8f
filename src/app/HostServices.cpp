/*
 * Turns the host's screens into plain records of pixel size, scale and primary flag, and passes a
 * save request on to the file chooser, whose answer comes back through a callback.
 */
#include "app/HostServices.h"

#include "platform/display/DisplayHost.h"
#include "platform/system/FileChooser.h"

#include <cmath>

namespace orvane {

std::vector<DiagnosticDisplay> HostDisplayInventory::diagnosticDisplays() const {
    std::vector<DiagnosticDisplay> out;
    for (const auto& screen : display_.screens()) {
        // The frame is multiplied by the scale and rounded to the nearest whole number: a width of
        // 1707 at scale 1.5 gives 2560.5, recorded as 2561.
        out.push_back({static_cast<std::int64_t>(std::lround(screen.frame.width * screen.backingScale)),
                       static_cast<std::int64_t>(std::lround(screen.frame.height * screen.backingScale)), screen.backingScale,
                       screen.isPrimary});
    }
    return out;
}

void FileChooserSavePanel::begin(const SavePanelRequest& request, std::function<void(const SavePanelResponse&)> completion) {
    platform::system::FileDialogRequest dialog;
    dialog.title = request.title;
    dialog.acceptLabel = "Save";
    dialog.suggestedName = request.suggestedFileName;
    dialog.message = request.message;
    dialog.allowedFileExtensions = request.allowedFileExtensions;
    dialog.canCreateFolders = request.canCreateDirectories;
    dialog.parentWindow = request.parentWindow;
    chooser_.chooseSaveLocation(dialog, [completion](std::optional<std::filesystem::path> chosen) {
        // The flag is true exactly when a path came back; an empty completion is skipped.
        if (completion) completion({chosen.has_value(), chosen});
    });
}

} // namespace orvane
