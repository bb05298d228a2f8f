#pragma once

#include "platform/foundation/UUID.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// One short, friendly observation about the user's focus habits.
struct GentleInsight {
    enum class Kind { weeklyComparison, focusWindow, projectShare };

    Kind kind = Kind::weeklyComparison;
    std::string title;
    std::string message;
    std::string systemImage;
    std::optional<UUID> relatedProjectID; // only the project share sets it
    std::optional<std::string> highlight;

    bool operator==(const GentleInsight&) const = default;

    // The raw text of the kind; a list holds each kind once.
    std::string id() const;
};

std::string_view toString(GentleInsight::Kind kind);
// Exact, case-sensitive match of the raw text.
std::optional<GentleInsight::Kind> gentleInsightKindFromString(std::string_view text);

} // namespace orvane
