#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

// Standard Base64 with padding.
std::string base64Encode(std::string_view bytes);
// No value for malformed text (bad characters, wrong padding or length).
std::optional<std::string> base64Decode(std::string_view text);

} // namespace orvane::platform
