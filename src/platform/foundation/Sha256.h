#pragma once

#include <string>
#include <string_view>

namespace orvane::platform {

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

} // namespace orvane::platform
