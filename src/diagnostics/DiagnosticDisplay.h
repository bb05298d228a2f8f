#pragma once

#include "platform/foundation/JsonFwd.h"

#include <cstdint>

namespace orvane {

// One screen as the diagnostics report lists it: its size in device pixels, not scaled points.
struct DiagnosticDisplay {
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    double scale = 1;
    bool isMain = false;

    bool operator==(const DiagnosticDisplay&) const = default;

    static DiagnosticDisplay fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane
