#pragma once

// The chapters of the first world: its objects in planting order, forest after forest, exactly as
// new objects are placed.

#include "platform/observe/Published.h"
#include "model/world/WorldState.h"
#include "stats/metrics/ForestArchiveChapter.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

// The world whose forests are told as chapters.
inline constexpr std::string_view forestArchiveWorldID = "tannewyk";

// Every forest up to the one that receives the next object, in index order; never empty. The
// caller passes the first world's objects only.
std::vector<ForestArchiveChapter> forestArchiveChapters(std::vector<WorldObject> objects);

// The index of the chapter holding the object; none for no id or an object of no chapter.
std::optional<std::int64_t> archiveChapterIndex(const std::optional<UUID>& objectID,
                                                const std::vector<ForestArchiveChapter>& chapters);

// The object to select in `chapter`: the current one when it lies there, else the newest of the
// chapter; none without a chapter or in an empty one.
std::optional<UUID> chapterObjectSelection(const std::optional<UUID>& current, const ForestArchiveChapter* chapter);

// The chapter list of a world state, derived again only when its objects change.
class ForestArchiveChapterCache {
public:
    const std::vector<ForestArchiveChapter>& chapters(const platform::Published<WorldState>& worldState);

private:
    std::optional<std::uint64_t> revision_;
    std::vector<ForestArchiveChapter> chapters_;
};

} // namespace orvane
