#pragma once

// The four versions of the store's schema. Each lists every entity of its store; a version reuses
// the entity classes of an earlier one wherever it does not redefine them.

#include "persistence/schema/SchemaVersion.h"
#include "persistence/store/EntityDescription.h"

#include <vector>

namespace orvane::ORVANESchemaV1 {
inline constexpr SchemaVersion versionIdentifier{1, 0, 0};
const std::vector<const EntityDescription*>& models();
} // namespace orvane::ORVANESchemaV1

// Redefines the project (icon and description).
namespace orvane::ORVANESchemaV2 {
inline constexpr SchemaVersion versionIdentifier{2, 0, 0};
const std::vector<const EntityDescription*>& models();
} // namespace orvane::ORVANESchemaV2

// Redefines the wallpaper settings (focus sound).
namespace orvane::ORVANESchemaV3 {
inline constexpr SchemaVersion versionIdentifier{3, 0, 0};
const std::vector<const EntityDescription*>& models();
} // namespace orvane::ORVANESchemaV3

// Adds the two task entities.
namespace orvane::ORVANESchemaV4 {
inline constexpr SchemaVersion versionIdentifier{4, 0, 0};
const std::vector<const EntityDescription*>& models();
} // namespace orvane::ORVANESchemaV4
