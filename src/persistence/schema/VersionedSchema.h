#pragma once

#include "persistence/schema/SchemaVersion.h"
#include "persistence/store/EntityDescription.h"

#include <vector>

namespace orvane {

// One version of the store's schema: its identifier and its entities in their listed order.
struct VersionedSchema {
    SchemaVersion versionIdentifier;
    std::vector<const EntityDescription*> models;
};

} // namespace orvane
