/*
 * Builds the request that runs xdg-open under setsid and judges its result, where running out of
 * time counts as opened just as success does.
 */
#include "platform/foundation/DefaultApplication.h"

namespace orvane::platform {

ProcessRequest defaultApplicationRequest(const std::string& target) {
    ProcessRequest request;
    request.executable = "setsid";
    request.arguments = {"--wait", "xdg-open", target};
    request.timeout = 5;
    return request;
}

bool openedByDefaultApplication(const ProcessResult& result) {
    return result.succeeded() || result.outcome == ProcessResult::Outcome::timedOut;
}

} // namespace orvane::platform
