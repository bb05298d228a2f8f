/*
 * Finds an attribute's zero-based position by comparing names in order, so callers can pick
 * columns by name instead of by number.
 */
#include "persistence/store/EntityDescription.h"

#include <stdexcept>
#include <string>

namespace orvane {

std::size_t EntityDescription::index(std::string_view attribute) const {
    for (std::size_t i = 0; i < attributes.size(); ++i)
        if (attribute == attributes[i].name) return i;
    throw std::logic_error(std::string(name) + " has no attribute " + std::string(attribute));
}

} // namespace orvane
