/*
 * Converts the object kind to its stored string and back, with the JSON codec built on both
 * functions; the two spellings must stay equal or saved values cannot be read.
 */
#include "world/ObjectType.h"

#include "platform/foundation/Json.h"

namespace orvane {

std::string_view toString(ObjectType type) {
    switch (type) {
    case ObjectType::tree: return "tree";
    }
    return "tree";
}

std::optional<ObjectType> objectTypeFromString(std::string_view text) {
    if (text == "tree") return ObjectType::tree;
    return std::nullopt;
}

} // namespace orvane

namespace orvane::platform::json {

orvane::ObjectType Codec<orvane::ObjectType>::decode(const Json& value, std::string_view what) {
    std::string text = decodeString(value, what);
    if (auto type = orvane::objectTypeFromString(text)) return *type;
    // An unknown string raises an error naming the caller's field instead of falling back to a
    // tree.
    throw DecodingError(std::string(what) + ": \"" + text + "\" names no object type");
}

Json Codec<orvane::ObjectType>::encode(orvane::ObjectType value, std::string_view) {
    return std::string(orvane::toString(value));
}

} // namespace orvane::platform::json
