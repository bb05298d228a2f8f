#pragma once

#include "model/projects/FocusProject.h"
#include "model/projects/ProjectListSummary.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane {

// One project in the Projects list: its colour, icon, name and totals as one button that opens it,
// and a menu with "Edit Project" and "Archive Project". The selected row (the project open in the
// editor) sits on the selection colour with an accent outline; the others have a hairline below.
struct ProjectManagementRow {
    FocusProject project;
    ProjectListSummary summary;
    bool selected = false;
    bool canArchive = false;
    std::function<void()> edit;
    std::function<void()> archive;

    platform::ui::View body() const;
};

} // namespace orvane
