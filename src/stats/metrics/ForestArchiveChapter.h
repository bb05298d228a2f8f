#pragma once

#include "model/world/WorldObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

// One forest of the first world, seen after the fact: its number, its layout and the objects
// planted in it.
struct ForestArchiveChapter {
    std::int64_t index = 0; // the forest's index, from 0
    std::string layoutID;
    std::string layoutName;
    std::int64_t capacity = 0; // the layout's tree slots
    std::vector<WorldObject> objects; // in planting order

    bool operator==(const ForestArchiveChapter&) const = default;

    // "Tannewyk · Chapter 1" for index 0.
    std::string title() const;
    // Full: every chapter but the last of a list.
    bool isArchived() const { return static_cast<std::int64_t>(objects.size()) == capacity; }
};

} // namespace orvane
