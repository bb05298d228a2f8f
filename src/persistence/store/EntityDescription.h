#pragma once

// How a stored entity looks in the store file: one table named after the entity, one column per
// attribute, named after it.

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvane {

enum class AttributeType {
    uuid,     // upper-case text with hyphens
    string,   // text
    date,     // seconds since 2001 as a real number
    real,     // real number
    integer,  // 64-bit integer
    boolean,  // integer 0 or 1
    bytes,    // blob
};

struct AttributeDescription {
    const char* name;
    AttributeType type;
    bool isOptional = false;
    // The value a row takes when it is made without one, as the store file's column default
    // declares it (an SQL literal), or null for none.
    const char* declaredDefault = nullptr;
};

struct EntityDescription {
    const char* name;
    std::vector<AttributeDescription> attributes;

    // Position of an attribute; throws std::logic_error for a name the entity does not have.
    std::size_t index(std::string_view attribute) const;
};

} // namespace orvane
