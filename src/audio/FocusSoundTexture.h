#pragma once

#include <cstdint>
#include <string>

namespace orvane {

// The character the noise takes in one forest: the same forest and species always sound the same,
// and the sound grows denser as the forest fills.
struct FocusSoundTexture {
    std::uint64_t seed = 0;
    double cutoff = 600;    // hertz, 600…1050
    int voiceCount = 1;     // 1…4

    bool operator==(const FocusSoundTexture&) const = default;

    static FocusSoundTexture make(std::int64_t forestIndex, const std::string& speciesID, std::int64_t treeCount);
};

} // namespace orvane
