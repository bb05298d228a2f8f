#pragma once

// Reading and writing string-backed enumerations inside records. Include from .cpp files only.

#include "platform/foundation/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane::json_enum {

// The case whose stored string is exactly the JSON string; any other string, or another JSON
// type, fails the read.
template <class E, class FromString>
E decode(const platform::json::Json& value, std::string_view what, FromString fromString) {
    std::string text = platform::json::decodeString(value, what);
    std::optional<E> parsed = fromString(text);
    if (!parsed) throw platform::json::DecodingError(std::string(what) + ": unknown value \"" + text + "\"");
    return *parsed;
}

template <class E, class FromString>
E required(const platform::json::ObjectReader& reader, std::string_view key, FromString fromString) {
    const platform::json::Json* v = reader.find(key);
    if (!v) throw platform::json::DecodingError(reader.context(key) + ": required key is missing");
    return decode<E>(*v, reader.context(key), fromString);
}

template <class E, class FromString>
std::optional<E> optional(const platform::json::ObjectReader& reader, std::string_view key, FromString fromString) {
    const platform::json::Json* v = reader.find(key);
    if (!v) return std::nullopt;
    return decode<E>(*v, reader.context(key), fromString);
}

template <class E>
platform::json::Json encode(E value) {
    return std::string(toString(value));
}

} // namespace orvane::json_enum
