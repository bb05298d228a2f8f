#pragma once

#include <string>

namespace orvane {

// The words the interface uses for a world's elements.
struct WorldVocabulary {
    std::string elementSingular;
    std::string elementPlural;
    std::string archiveTitle;
    std::string inspectorTitle;

    bool operator==(const WorldVocabulary&) const = default;
};

} // namespace orvane
