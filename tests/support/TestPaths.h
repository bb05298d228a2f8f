#pragma once

#include <filesystem>

namespace orvane::test {

// The test program's own folder in the checkout (fixtures, committed snapshots).
std::filesystem::path sourceDirectory();
// The build's resource folder (fonts, generated art and sounds).
std::filesystem::path resourceDirectory();

} // namespace orvane::test
