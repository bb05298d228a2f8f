#pragma once

// Which projects grew a chapter's trees and how much recorded focus stands behind them. A tree has
// a recorded duration when exactly one completed focus session of the history grew it and that
// session's length is a usable number.

#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "stats/metrics/ForestArchiveChapter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct ChapterProjectShare {
    std::optional<UUID> projectID; // none for trees planted without a project
    std::string name;              // "Unassigned" or "Archived Project" when no project is found
    std::string colorHex;
    std::int64_t treeCount = 0;
    double treeShare = 0;           // of all the chapter's trees
    double focusSeconds = 0;        // recorded seconds of the group's trees
    std::optional<double> timeShare; // of the chapter's recorded seconds; none when it has none

    bool operator==(const ChapterProjectShare&) const = default;

    // The id text, or "unassigned".
    std::string id() const;
};

struct ChapterProjectMetrics {
    // More seconds first, then by name ignoring case, then by id text.
    std::vector<ChapterProjectShare> projects;
    double focusSeconds = 0;
    std::int64_t missingSessionCount = 0; // trees without a recorded duration

    bool operator==(const ChapterProjectMetrics&) const = default;
};

// `objects` are all objects of the world state (to tie sessions to trees), `sessions` the whole
// history, `projects` the list names and colours come from.
ChapterProjectMetrics chapterProjectMetrics(const ForestArchiveChapter& chapter, const std::vector<WorldObject>& objects,
                                            const std::vector<FocusSession>& sessions,
                                            const std::vector<FocusProject>& projects);

} // namespace orvane
