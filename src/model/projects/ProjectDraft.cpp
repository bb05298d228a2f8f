/*
 * Fills a default-built draft with starting values; the caller supplies the time, and no folder is
 * pending until one is chosen.
 */
#include "model/projects/ProjectDraft.h"

namespace orvane {

ProjectDraft ProjectDraft::newProject(Date now) {
    ProjectDraft draft;
    draft.project.id = UUID::random();
    draft.project.name = "New Project";
    draft.project.colorHex = "#EF7772";
    draft.project.preferredObjectFamily = "oak";
    draft.project.nameMode = ProjectNameMode::custom;
    draft.project.createdAt = now;
    draft.isNew = true;
    return draft;
}

} // namespace orvane
