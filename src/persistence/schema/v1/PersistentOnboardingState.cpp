#include "persistence/schema/v1/PersistentOnboardingState.h"

#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"

namespace orvane::ORVANESchemaV1 {

const EntityDescription& PersistentOnboardingState::entity() {
    static const EntityDescription description{
        "PersistentOnboardingState",
        {
            {"hasCompletedOnboarding", AttributeType::boolean},
            {"updatedAt", AttributeType::date},
        }};
    return description;
}

PersistentOnboardingState PersistentOnboardingState::read(RowReader& row) {
    // A damaged row without the flag counts as onboarding not done, which only shows it again.
    PersistentOnboardingState s;
    s.hasCompletedOnboarding = row.boolean().value_or(false);
    s.updatedAt = row.date().value_or(Date{});
    return s;
}

void PersistentOnboardingState::write(RowWriter& row) const {
    row.boolean(hasCompletedOnboarding);
    row.date(updatedAt);
}

} // namespace orvane::ORVANESchemaV1
