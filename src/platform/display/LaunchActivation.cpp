#include "platform/display/LaunchActivation.h"

#include <charconv>

namespace orvane::platform::display {

std::optional<std::uint32_t> LaunchActivation::time() const {
    const std::string marker = "_TIME";
    auto at = startupId.rfind(marker);
    if (at == std::string::npos) return std::nullopt;
    const char* first = startupId.data() + at + marker.size();
    const char* last = startupId.data() + startupId.size();
    std::uint32_t time = 0;
    auto [end, error] = std::from_chars(first, last, time);
    // The whole rest is the number, and 0 is no time (the server's "now" in a request).
    if (error != std::errc() || end != last || first == last || time == 0) return std::nullopt;
    return time;
}

} // namespace orvane::platform::display
