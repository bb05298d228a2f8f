/*
 * Turns a text-scaling factor into the dynamic type size whose body text comes closest to it.
 */
#include "platform/ui/DynamicTypeSize.h"

#include <array>
#include <cmath>
#include <utility>

namespace orvane::platform::ui {

DynamicTypeSize dynamicTypeSizeForTextScale(double factor) {
    if (!std::isfinite(factor) || factor <= 0) return DynamicTypeSize::large;
    // Body text at each size, in points; the standard size sets it at 17.
    constexpr std::array<std::pair<DynamicTypeSize, double>, 12> bodySizes{{
        {DynamicTypeSize::xSmall, 14},         {DynamicTypeSize::small, 15},          {DynamicTypeSize::medium, 16},
        {DynamicTypeSize::large, 17},          {DynamicTypeSize::xLarge, 19},         {DynamicTypeSize::xxLarge, 21},
        {DynamicTypeSize::xxxLarge, 23},       {DynamicTypeSize::accessibility1, 28}, {DynamicTypeSize::accessibility2, 33},
        {DynamicTypeSize::accessibility3, 40}, {DynamicTypeSize::accessibility4, 47}, {DynamicTypeSize::accessibility5, 53},
    }};
    // Comparing logarithms measures distance by ratio: a factor of 1.5 wants 25.5 points, which is
    // 2.5 from both 23 and 28, but 28 is the smaller ratio away (1.098 against 1.109), so the
    // result is accessibility1.
    const double wanted = std::log(17 * factor);
    auto nearest = bodySizes.front();
    for (const auto& step : bodySizes)
        if (std::abs(std::log(step.second) - wanted) < std::abs(std::log(nearest.second) - wanted)) nearest = step;
    return nearest.first;
}

} // namespace orvane::platform::ui
