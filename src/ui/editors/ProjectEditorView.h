#pragma once

#include "model/projects/ProjectDraft.h"
#include "model/projects/ProjectFolderStatus.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class ProjectFolderAccessing;
class TaskSyncCoordinator;

// The card in which the user creates or edits a project: name, icon, colour and description, and
// under "Advanced" the linked folder, the world element family and the preferred focus length. It
// edits the caller's draft and never saves or closes by itself: it calls back. While `locked` the
// form is dimmed and disabled and only the close button works.
//
// The caller gives it a fresh identity per project, so the Advanced section and the name focus
// start over for each one; a new draft takes the name focus when first shown, unless locked.
struct ProjectEditorView {
    platform::ui::Binding<ProjectDraft> draft;
    bool locked = false;
    // The stored project's linked folder, when it has one.
    std::optional<ProjectFolderStatus> folderStatus;
    std::function<void()> onOpenFolder;
    std::function<void()> onClose;
    std::function<void()> onSave;
    // Only for a stored project: its Reminders lists.
    TaskSyncCoordinator* taskSync = nullptr;
    // Where "Choose Folder…" and "Change…" ask the user for a folder.
    ProjectFolderAccessing* folderAccess = nullptr;

    platform::ui::View body(platform::ui::Context& context) const;

    // The choices of "Preferred focus": 25, 45, 60 and 90 with the draft's own minutes, without
    // duplicates, ascending.
    static std::vector<std::int64_t> preferredFocusChoices(std::optional<std::int64_t> preferred);
    // The folder the Advanced section shows: the one chosen but not linked yet, else the linked
    // one's last known path, else none.
    static std::optional<std::string> folderPath(const ProjectDraft& draft);
};

} // namespace orvane
