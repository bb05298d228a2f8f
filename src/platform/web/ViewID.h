#pragma once

// Which view a line of the web-view protocol is for, read the same way by the program and by the
// helper process (each with its own JSON type).

#include <cstdint>
#include <limits>
#include <optional>

namespace orvane::platform::web {

// The message's "view": an integer within int's range. Anything else is for no view, so a wider id
// is never cut down to one that exists.
template <class Json> std::optional<int> viewIDOf(const Json& message) {
    if (!message.is_object()) return std::nullopt;
    auto id = message.find("view");
    if (id == message.end()) return std::nullopt;
    if (id->is_number_unsigned()) {
        const auto value = id->template get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(value);
    }
    if (!id->is_number_integer()) return std::nullopt;
    const auto value = id->template get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

} // namespace orvane::platform::web
