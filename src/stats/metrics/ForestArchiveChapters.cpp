/*
 * Cuts a world's planted objects into consecutive forests and answers which chapter and object to
 * show. Both the plain builder and the cache collect pointers and hand them to chaptersOf, which
 * sorts them and fills one chapter after another; they differ in whether objects are moved or
 * copied out. The cache keeps its list until the published revision changes.
 */
#include "stats/metrics/ForestArchiveChapters.h"

#include "world/layout/ForestLayoutCatalog.h"

#include <algorithm>

namespace orvane {

std::string ForestArchiveChapter::title() const {
    return "Tannewyk \u00B7 Chapter " + std::to_string(static_cast<long long>(index) + 1);
}

namespace {

// The chapters of objects given by pointer; each object is copied (or moved) once, into its
// chapter. Sorting pointers keeps a long history from moving whole objects around.
template <class Object, class Take>
std::vector<ForestArchiveChapter> chaptersOf(std::vector<Object*> planted, Take take) {
    auto before = [](const WorldObject* a, const WorldObject* b) { return ForestLayoutCatalog::plantedBefore(*a, *b); };
    // Objects already in order cost one pass; otherwise the stable sort keeps the given order of
    // objects that compare equal.
    if (!std::is_sorted(planted.begin(), planted.end(), before)) std::stable_sort(planted.begin(), planted.end(), before);
    const auto n = static_cast<std::int64_t>(planted.size());
    const auto& catalog = ForestLayoutCatalog::templates();
    const std::int64_t last = ForestLayoutCatalog::forestIndex(n);
    std::vector<ForestArchiveChapter> chapters;
    for (std::int64_t i = 0; i <= last; ++i) {
        // The layouts repeat in a cycle: with four templates, forest 5 would use the one at
        // position 1.
        const auto& layout = catalog[static_cast<std::size_t>(i % static_cast<std::int64_t>(catalog.size()))];
        const auto capacity = static_cast<std::int64_t>(layout.treeSlots.size());
        // Both ends are limited to n, so the length is never negative. With a start of 20, a
        // capacity of 12 and n = 25, the chapter takes positions 20 to 24.
        const std::int64_t lo = std::min(ForestLayoutCatalog::startElementCount(i), n);
        const std::int64_t hi = std::min(lo + capacity, n);
        ForestArchiveChapter chapter{i, layout.id, layout.displayName, capacity, {}};
        chapter.objects.reserve(static_cast<std::size_t>(hi - lo));
        // Sorting must be finished by now, because a moving `take` leaves the source object in an
        // unspecified state.
        for (std::int64_t k = lo; k < hi; ++k) chapter.objects.push_back(take(*planted[static_cast<std::size_t>(k)]));
        chapters.push_back(std::move(chapter));
    }
    return chapters;
}

} // namespace

std::vector<ForestArchiveChapter> forestArchiveChapters(std::vector<WorldObject> objects) {
    std::vector<WorldObject*> planted;
    planted.reserve(objects.size());
    // The vector is this function's own copy and is not resized, so the pointers stay valid and
    // the objects may be moved out.
    for (auto& object : objects) planted.push_back(&object);
    return chaptersOf(std::move(planted), [](WorldObject& object) { return std::move(object); });
}

std::optional<std::int64_t> archiveChapterIndex(const std::optional<UUID>& objectID,
                                                const std::vector<ForestArchiveChapter>& chapters) {
    if (!objectID) return std::nullopt;
    for (const auto& chapter : chapters)
        for (const auto& object : chapter.objects)
            if (object.id == *objectID) return chapter.index;
    return std::nullopt;
}

std::optional<UUID> chapterObjectSelection(const std::optional<UUID>& current, const ForestArchiveChapter* chapter) {
    if (!chapter) return std::nullopt;
    if (current && std::any_of(chapter->objects.begin(), chapter->objects.end(),
                               [&](const WorldObject& object) { return object.id == *current; }))
        return current;
    if (chapter->objects.empty()) return std::nullopt;
    return chapter->objects.back().id;
}

const std::vector<ForestArchiveChapter>& ForestArchiveChapterCache::chapters(
    const platform::Published<WorldState>& worldState) {
    // An empty revision never equals a number, so the first call always builds the list.
    if (revision_ != worldState.revision()) {
        std::vector<const WorldObject*> firstWorld;
        for (const auto& object : worldState.get().objects)
            if (object.worldID == forestArchiveWorldID) firstWorld.push_back(&object);
        chapters_ = chaptersOf(std::move(firstWorld), [](const WorldObject& object) { return object; });
        // Recorded last, so that a build that throws is tried again on the next call.
        revision_ = worldState.revision();
    }
    return chapters_;
}

} // namespace orvane
