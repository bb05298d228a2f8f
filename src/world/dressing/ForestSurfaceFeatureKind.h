#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// What a painted patch of the island surface shows; stored as its string.
enum class ForestSurfaceFeatureKind { path, water, clearing };

std::string_view toString(ForestSurfaceFeatureKind kind);
std::optional<ForestSurfaceFeatureKind> forestSurfaceFeatureKindFromString(std::string_view text);

} // namespace orvane
