#pragma once

// Light forward declarations for headers of records that have a JSON form; the full library is
// included by Json.h, in .cpp files only.
#include <nlohmann/json_fwd.hpp>

namespace orvane::platform::json {
using Json = nlohmann::ordered_json;
} // namespace orvane::platform::json

namespace orvane {
using Json = nlohmann::ordered_json;
} // namespace orvane
