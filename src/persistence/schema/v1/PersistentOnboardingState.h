/*
 * Declares the stored record of the onboarding state. A default-made one counts as not finished.
 */
#pragma once

#include "persistence/store/EntityDescription.h"
#include "platform/foundation/Date.h"

#include <cstdint>
#include <optional>

namespace orvane {
class RowReader;
class RowWriter;
} // namespace orvane

namespace orvane::ORVANESchemaV1 {

// Whether the user finished onboarding, and when; a single row.
struct PersistentOnboardingState {
    std::optional<std::int64_t> rowID;

    bool hasCompletedOnboarding = false;
    Date updatedAt;

    PersistentOnboardingState() = default;
    // Leaves rowID empty, as the default constructor does; the caller supplies both stored values,
    // so a finished state cannot be made here without stating a date.
    PersistentOnboardingState(bool hasCompletedOnboarding, Date updatedAt)
        : hasCompletedOnboarding(hasCompletedOnboarding), updatedAt(updatedAt) {}

    static const EntityDescription& entity();
    static PersistentOnboardingState read(RowReader& row);
    void write(RowWriter& row) const;
};

} // namespace orvane::ORVANESchemaV1
