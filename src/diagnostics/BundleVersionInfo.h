#pragma once

#include <optional>
#include <string>

namespace orvane {

// The program's version texts as its bundle carries them (the short version and the build).
struct BundleVersionInfo {
    std::optional<std::string> shortVersionString;
    std::optional<std::string> bundleVersion;

    bool operator==(const BundleVersionInfo&) const = default;

    // The version and build number this program was built with.
    static BundleVersionInfo main();
};

} // namespace orvane
