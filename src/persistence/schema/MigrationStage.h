#pragma once

#include "persistence/schema/SchemaVersion.h"

#include <vector>

namespace orvane {

// A lightweight step between neighbouring schema versions: statements that only add optional
// columns or new tables, so every existing row and value stays as it was.
struct MigrationStage {
    SchemaVersion fromVersion;
    SchemaVersion toVersion;
    std::vector<const char*> statements;
};

} // namespace orvane
