#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// The area of the program an event belongs to; its name is also the system log's category.
enum class DiagnosticCategory { lifecycle, session, persistence, windowing, resources, diagnostics };

inline constexpr std::array<DiagnosticCategory, 6> allDiagnosticCategories{
    DiagnosticCategory::lifecycle, DiagnosticCategory::session,   DiagnosticCategory::persistence,
    DiagnosticCategory::windowing, DiagnosticCategory::resources, DiagnosticCategory::diagnostics};

std::string_view toString(DiagnosticCategory category);
// Exact, case-sensitive match of the name.
std::optional<DiagnosticCategory> diagnosticCategoryFromString(std::string_view text);

} // namespace orvane
