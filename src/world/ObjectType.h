#pragma once

// The kind of a world object. Only trees exist so far; the stored string is matched exactly.

#include "platform/foundation/JsonFwd.h"

#include <optional>
#include <string_view>

namespace orvane {

enum class ObjectType { tree };

std::string_view toString(ObjectType type);
// The case whose stored string equals `text` exactly; none otherwise ("Tree" names nothing).
std::optional<ObjectType> objectTypeFromString(std::string_view text);

} // namespace orvane

namespace orvane::platform::json {
template <class T> struct Codec;
// Lets records read and write `ObjectType` (and lists of it) with ObjectReader / ObjectWriter.
template <> struct Codec<orvane::ObjectType> {
    static orvane::ObjectType decode(const Json& value, std::string_view what);
    static Json encode(orvane::ObjectType value, std::string_view what);
};
} // namespace orvane::platform::json
