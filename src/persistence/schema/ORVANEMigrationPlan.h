#pragma once

// The store's four schema versions and the stages between them. A new store is made as version 1
// and then taken through every stage, so new and upgraded stores are the same.

#include "persistence/schema/MigrationStage.h"
#include "persistence/schema/VersionedSchema.h"

#include <string>
#include <vector>

namespace orvane {

// An index of the current store, by name and the statement that makes it.
struct LookupIndex {
    std::string name;
    std::string statement;
};

struct ORVANEMigrationPlan {
    // Versions 1.0.0 to 4.0.0, in order.
    static const std::vector<VersionedSchema>& schemas();
    // 1 → 2, 2 → 3, 3 → 4.
    static const std::vector<MigrationStage>& stages();
    // The statements that make an empty file a version-1 store.
    static const std::vector<const char*>& version1Statements();
    // The indexes every store has once it is open, whatever version it was made with. An index of
    // one of these names that another statement made (an earlier program's) is replaced.
    static const std::vector<LookupIndex>& lookupIndexes();
    // The version a store is brought to when it opens.
    static const VersionedSchema& current() { return schemas().back(); }
};

} // namespace orvane
