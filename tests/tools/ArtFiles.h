#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvane::testing {

// The build's resource folder, where the generators painted everything.
std::filesystem::path builtResources();
std::optional<std::string> readBytes(const std::filesystem::path& file);

struct PngSize {
    int width = 0, height = 0;
};
// The pixel size from a PNG's header, or none when the file is no PNG.
std::optional<PngSize> pngSize(const std::filesystem::path& file);

} // namespace orvane::testing
