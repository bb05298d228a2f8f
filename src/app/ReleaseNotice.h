#pragma once

// What the program says about its own releases: the changelog of a build on the product's web
// pages and the label of the installed version.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

class ReleaseNotice {
public:
    // The changelog page, at the build's own entry ("#build-42") for a build of 1 or more.
    static std::string releaseNotesURL(std::int64_t build);
};

// "ORVANE 1.2.2 (Build 42)".
std::string releaseVersionLabel(std::string_view version, std::int64_t build);

} // namespace orvane
