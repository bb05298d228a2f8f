#pragma once

#include <filesystem>
#include <string>

namespace orvane::test {

// The test program's own folder in the checkout (fixtures, committed snapshots).
std::filesystem::path sourceDirectory();
// The build's resource folder (fonts, generated art and sounds).
std::filesystem::path resourceDirectory();
// The test program's own folder in the build tree.
std::filesystem::path buildDirectory();

// A folder under the test program's build folder (created when missing) for pictures a person may
// want to look at. Never the current folder: a run from the checkout would leave them in it.
inline std::filesystem::path pictureFolder(const std::string& name) {
    auto folder = buildDirectory() / name;
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace orvane::test
