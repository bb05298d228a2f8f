/*
 * Puts together the changelog address and the version label as plain text; a build below 1 gets
 * the page without an anchor.
 */
#include "app/ReleaseNotice.h"

#include "ProductLinks.h"

namespace orvane {

std::string ReleaseNotice::releaseNotesURL(std::int64_t build) {
    std::string url = std::string(productlinks::webHost) + "/changelog/";
    if (build >= 1) url += "#build-" + std::to_string(build);
    return url;
}

std::string releaseVersionLabel(std::string_view version, std::int64_t build) {
    return "ORVANE " + std::string(version) + " (Build " + std::to_string(build) + ")";
}

} // namespace orvane
