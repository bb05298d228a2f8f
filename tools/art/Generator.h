#pragma once

#include "art/Asset.h"

#include <filesystem>
#include <vector>

namespace orvane::art {

struct GenerationReport {
    int written = 0;
    int unchanged = 0;
};

// Renders the assets on `threads` threads and writes each under `root`, replacing a file only
// when its bytes change. Throws std::runtime_error naming the first asset that failed.
GenerationReport generateAssets(const std::filesystem::path& root, const std::vector<const Asset*>& assets,
                                unsigned threads);

} // namespace orvane::art
