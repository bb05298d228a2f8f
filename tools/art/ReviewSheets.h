#pragma once

#include <filesystem>

namespace orvane::art {

// Contact sheets of the trees and props, the companion sheet, and a small mock clearing, drawn
// from the files under `root` into `reviewDir` for people to judge the art together.
void writeReviewSheets(const std::filesystem::path& root, const std::filesystem::path& reviewDir);

} // namespace orvane::art
