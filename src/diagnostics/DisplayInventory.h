#pragma once

#include "diagnostics/DiagnosticDisplay.h"

#include <vector>

namespace orvane {

// The screens attached now, in the system's order; the display host answers it.
class DisplayInventory {
public:
    virtual ~DisplayInventory() = default;
    virtual std::vector<DiagnosticDisplay> diagnosticDisplays() const = 0;
};

// A fixed list, for tests and for a host without screens.
class FixedDisplayInventory final : public DisplayInventory {
public:
    std::vector<DiagnosticDisplay> displays;
    std::vector<DiagnosticDisplay> diagnosticDisplays() const override { return displays; }
};

} // namespace orvane
