#pragma once

#include "diagnostics/DiagnosticCategory.h"
#include "diagnostics/DiagnosticEvent.h"
#include "platform/foundation/JsonFwd.h"

#include <cstdint>

namespace orvane {

// One recorded event and the whole seconds since the recorder was created.
struct DiagnosticEntry {
    std::int64_t secondsSinceLaunch = 0;
    DiagnosticCategory category = DiagnosticCategory::lifecycle;
    DiagnosticEvent event = DiagnosticEvent::appLaunched;

    bool operator==(const DiagnosticEntry&) const = default;

    // All three keys required; an unknown category or event name fails the read.
    static DiagnosticEntry fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane
