#pragma once

// The card of a chapter's project contributions: how many of its trees and how much of its
// recorded focus time each project gave, with the chapter's total and a note when some trees
// have no recorded time. It only shows what it is given.

#include "platform/ui/View.h"
#include "stats/metrics/ChapterProjectMetrics.h"
#include "stats/metrics/ForestArchiveChapter.h"

#include <string>

namespace orvane {

struct ChapterProjectsView {
    ForestArchiveChapter chapter;
    ChapterProjectMetrics metrics;

    platform::ui::View body() const;

    // "Recorded focus time · 12 / 500 trees".
    static std::string countsLine(const ForestArchiveChapter& chapter);
    // "Incomplete time records: 3 trees have no available session duration. …" ("trees" even for one).
    static std::string incompleteRecordsText(std::int64_t missingSessionCount);
    // "2 trees · 40% of trees".
    static std::string treeLine(const ChapterProjectShare& share);
    // "50 min · 33.3% of focus time", with "—" for a share of no recorded time.
    static std::string timeLine(const ChapterProjectShare& share);
    // The share of recorded time as a percentage in the user's locale, or "—" without one.
    static std::string timeShareText(const ChapterProjectShare& share);
};

} // namespace orvane
