/*
 * Splits planted objects, in order of time, into consecutive forests, each taking as many objects
 * as its template has tree slots, with the templates repeating in a cycle. forestIndex and
 * startElementCount convert between object counts and forests, and currentForest joins them into
 * the range that slices and progress use. Placement first honours the slot ids the objects carry,
 * then fills the gaps; nextPlacementSlot picks a free slot by a hash. Nothing is kept between
 * calls.
 */
#include "world/layout/ForestLayoutCatalog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace orvane {

namespace {

// Upper limit on the free slots nextPlacementSlot chooses between, so slots early in the
// template's list fill first.
constexpr std::size_t candidateWindow = 100;
constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();

std::int64_t capacity(const ForestLayoutTemplate& layout) { return static_cast<std::int64_t>(layout.treeSlots.size()); }

std::int64_t totalCapacity() {
    std::int64_t total = 0;
    for (const auto& layout : ForestLayoutCatalog::templates()) total += capacity(layout);
    return total;
}

std::int64_t templateCount() { return static_cast<std::int64_t>(ForestLayoutCatalog::templates().size()); }

// The catalog's template of a forest; the catalog is never empty.
const ForestLayoutTemplate& templateOfForest(std::int64_t forest) {
    const auto& all = ForestLayoutCatalog::templates();
    // Forests past the last template start the cycle again: with four templates, forest 5 uses
    // index 1. A negative forest counts as 0, since % would otherwise give a negative index.
    return all[static_cast<std::size_t>(std::max<std::int64_t>(forest, 0) % templateCount())];
}

WorldPlacementSlot placementOf(const ForestSpawnPoint& slot) {
    return {slot.id, slot.x, slot.y, slot.treeWidthScale};
}

// The slot at `index` of a template, or an empty placement for a template without slots.
WorldPlacementSlot slotAt(const ForestLayoutTemplate& layout, std::int64_t index) {
    if (index < 0 || index >= capacity(layout)) return {};
    return placementOf(layout.treeSlots[static_cast<std::size_t>(index)]);
}

// Objects by pointer, so that picking out one world's trees and ordering them never copies them.
using PlantedObjects = std::vector<const WorldObject*>;
using PlantedIterator = PlantedObjects::const_iterator;

// Works in two passes, stored placements first, so that a newcomer can't take a slot a later
// object already holds. With slots s0, s1, s2 and objects A, B (stored s0), C: B keeps s0, A finds
// position 0 claimed and gets s1, and C gets s2 by position.
std::map<UUID, std::string> assign(PlantedIterator first, PlantedIterator last, const std::vector<ForestSpawnPoint>& slots) {
    std::map<UUID, std::string> assigned;
    std::unordered_set<std::string> offered, claimed;
    for (const auto& slot : slots) offered.insert(slot.id);

    for (auto it = first; it != last; ++it) {
        const auto& stored = (*it)->placementId;
        // A stored slot counts only if this template offers it and no earlier object claimed it;
        // otherwise the object waits for the second pass. A repeated object id can't claim two
        // slots.
        if (stored && offered.count(*stored) && !claimed.count(*stored) && !assigned.count((*it)->id)) {
            claimed.insert(*stored);
            assigned[(*it)->id] = *stored;
        }
    }

    std::size_t firstFree = 0; // every slot before it is claimed; claims only grow
    std::size_t position = 0;
    // The position advances for assigned objects too, so it stays the object's place in the range.
    for (auto it = first; it != last; ++it, ++position) {
        if (assigned.count((*it)->id)) continue;
        const std::string* taken = nullptr;
        if (position < slots.size() && !claimed.count(slots[position].id)) {
            taken = &slots[position].id;
        } else {
            while (firstFree < slots.size() && claimed.count(slots[firstFree].id)) ++firstFree;
            // No slot is left, so the remaining objects get no entry in the map.
            if (firstFree == slots.size()) break;
            taken = &slots[firstFree].id;
        }
        claimed.insert(*taken);
        assigned[(*it)->id] = *taken;
    }
    return assigned;
}

// The objects (of one world, when it is named) in planting order, stable for equal ones.
PlantedObjects inPlantingOrder(const std::vector<WorldObject>& objects, std::optional<std::string_view> worldID) {
    // The pointers refer into objects, which must outlive the result and not be resized meanwhile.
    PlantedObjects planted;
    planted.reserve(objects.size());
    for (const auto& object : objects)
        if (!worldID || object.worldID == *worldID) planted.push_back(&object);
    auto before = [](const WorldObject* a, const WorldObject* b) { return ForestLayoutCatalog::plantedBefore(*a, *b); };
    // The world's list usually comes in planting order already; checking costs far less than
    // sorting thirty thousand trees again.
    if (!std::is_sorted(planted.begin(), planted.end(), before)) std::stable_sort(planted.begin(), planted.end(), before);
    return planted;
}

} // namespace

// A moment that is not a number (only a damaged record has one) goes last, so the order stays
// strict and weak.
bool ForestLayoutCatalog::plantedBefore(const WorldObject& a, const WorldObject& b) {
    double ta = a.createdAt.secondsSinceReferenceDate, tb = b.createdAt.secondsSinceReferenceDate;
    bool nanA = std::isnan(ta), nanB = std::isnan(tb);
    // Comparing NaN with < gives false both ways, which would make it equal to every moment at
    // once, while the sort needs equality to carry over from pair to pair.
    if (nanA != nanB) return nanB;
    if (!nanA && ta != tb) return ta < tb;
    return a.id < b.id; // byte order, which is the order of the upper-case text
}

std::vector<WorldObject> ForestLayoutCatalog::sortedObjects(std::vector<WorldObject> objects) {
    // The world's list usually comes in planting order already; checking costs far less than
    // sorting thirty thousand trees again.
    if (!std::is_sorted(objects.begin(), objects.end(), plantedBefore))
        std::stable_sort(objects.begin(), objects.end(), plantedBefore);
    return objects;
}

// Whole rounds are divided out, then the rest is walked through the templates. With four templates
// of 200 slots, 950 objects leave a rest of 150 after one round, hence forest 4; 200 objects give
// forest 1, because a full forest hands over to the next, empty one.
std::int64_t ForestLayoutCatalog::forestIndex(std::int64_t elementCount) {
    std::int64_t n = std::max<std::int64_t>(elementCount, 0);
    std::int64_t total = totalCapacity();
    if (total < 1) return 0;
    std::int64_t cycles = n / total, rest = n % total;
    std::int64_t j = 0;
    for (const auto& layout : templates()) {
        if (rest < capacity(layout)) break;
        rest -= capacity(layout);
        ++j;
    }
    return cycles * templateCount() + j;
}

std::int64_t ForestLayoutCatalog::startElementCount(std::int64_t forestIndex) {
    std::int64_t i = std::max<std::int64_t>(forestIndex, 0);
    std::int64_t start = 0;
    // A start too large for 64 bits is held at the largest value.
    if (__builtin_mul_overflow(i / templateCount(), totalCapacity(), &start)) return largest;
    for (std::int64_t k = 0; k < i % templateCount(); ++k)
        if (__builtin_add_overflow(start, capacity(templates()[k]), &start)) return largest;
    return start;
}

namespace {

// The current forest among n objects in planting order: its index, template and object range.
struct CurrentForest {
    std::int64_t index;
    const ForestLayoutTemplate& layout;
    std::int64_t lo, hi;
};

// For 950 objects and four templates of 200 slots this gives forest 4 with the range 800 to 950,
// hi excluded. Neither end passes n, so both can serve as iterator offsets.
CurrentForest currentForest(std::int64_t n) {
    n = std::max<std::int64_t>(n, 0);
    std::int64_t index = ForestLayoutCatalog::forestIndex(n);
    const auto& layout = templateOfForest(index);
    std::int64_t lo = std::min(ForestLayoutCatalog::startElementCount(index), n);
    std::int64_t hi = std::min(lo + capacity(layout), n);
    return {index, layout, lo, hi};
}

} // namespace

ForestSlice ForestLayoutCatalog::currentSlice(const std::vector<WorldObject>& objects,
                                              std::optional<std::string_view> worldID) {
    auto sorted = inPlantingOrder(objects, worldID);
    auto forest = currentForest(static_cast<std::int64_t>(sorted.size()));
    ForestSlice slice{forest.index, forest.layout, {}};
    slice.objects.reserve(static_cast<std::size_t>(forest.hi - forest.lo));
    for (auto it = sorted.begin() + forest.lo; it != sorted.begin() + forest.hi; ++it) slice.objects.push_back(**it);
    return slice;
}

WorldProgressSummary ForestLayoutCatalog::currentProgress(std::int64_t elementCount) {
    auto forest = currentForest(elementCount);
    return {forest.index + 1, forest.hi - forest.lo, capacity(forest.layout)};
}

WorldPlacementSlot ForestLayoutCatalog::placementSlot(std::int64_t elementIndex,
                                                      std::optional<std::string_view> layoutID) {
    std::int64_t n = std::max<std::int64_t>(elementIndex, 0);
    // A named layout wraps round at its own capacity, and the test for 0 avoids a division by
    // zero. A missing or unknown id falls through to the forest cycle.
    if (const auto* named = layout(layoutID)) return slotAt(*named, capacity(*named) > 0 ? n % capacity(*named) : 0);
    std::int64_t forest = forestIndex(n);
    return slotAt(templateOfForest(forest), n - startElementCount(forest));
}

std::map<UUID, std::string> ForestLayoutCatalog::placementAssignments(const std::vector<WorldObject>& objects,
                                                                      const std::vector<ForestSpawnPoint>& slots) {
    // Positions count from the first object passed, across worlds, so they match the slots only
    // when the list holds one forest's objects.
    auto sorted = inPlantingOrder(objects, std::nullopt);
    return assign(sorted.begin(), sorted.end(), slots);
}

// 64-bit FNV-1a over the seed's text, a separator and the layout id. The byte 0xFF occurs in no
// UTF-8 text, so it marks the boundary clearly. Any change here moves the slots nextPlacementSlot
// picks.
std::uint64_t ForestLayoutCatalog::placementSeedHash(const UUID& seed, std::string_view layoutID) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    auto mix = [&](unsigned char byte) { h = (h ^ byte) * 0x100000001b3ULL; };
    for (char c : seed.string()) mix(static_cast<unsigned char>(c));
    mix(0xFF);
    for (char c : layoutID) mix(static_cast<unsigned char>(c));
    return h;
}

// Rebuilds the current forest's assignments, collects free slots and lets the hash choose, so the
// same objects, seed and ids give the same slot.
WorldPlacementSlot ForestLayoutCatalog::nextPlacementSlot(const std::vector<WorldObject>& objects, const UUID& seed,
                                                          std::optional<std::string_view> layoutID,
                                                          std::optional<std::string_view> worldID) {
    auto sorted = inPlantingOrder(objects, worldID);
    auto n = static_cast<std::int64_t>(sorted.size());
    std::int64_t forest = forestIndex(n);
    const auto* named = layout(layoutID);
    const auto& chosen = named ? *named : templateOfForest(forest);

    std::int64_t lo = std::min(startElementCount(forest), n);
    std::int64_t hi = std::min(lo + capacity(chosen), n);
    auto assigned = assign(sorted.begin() + lo, sorted.begin() + hi, chosen.treeSlots);
    std::unordered_set<std::string> taken;
    for (const auto& [object, slot] : assigned) taken.insert(slot);

    std::vector<const ForestSpawnPoint*> candidates;
    for (const auto& slot : chosen.treeSlots) {
        if (candidates.size() == candidateWindow) break;
        if (!taken.count(slot.id)) candidates.push_back(&slot);
    }
    // Reached when the chosen layout has no free slot, say a small named one; the answer then
    // comes from the cycle, not from the named layout.
    if (candidates.empty()) return placementSlot(n, std::nullopt);
    std::uint64_t h = placementSeedHash(seed, chosen.id);
    return placementOf(*candidates[h % candidates.size()]);
}

} // namespace orvane
