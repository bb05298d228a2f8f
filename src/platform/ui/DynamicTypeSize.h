#pragma once

#include "platform/ui/Environment.h"

namespace orvane::platform::ui {

// The text size the user asked for, from the smallest standard size to the largest accessibility
// size. The program's fonts stay at their fixed sizes; a few views change their layout for the
// larger sizes. The desktop's own setting is not followed: the standard size is `large`.
enum class DynamicTypeSize { xSmall, small, medium, large, xLarge, xxLarge, xxxLarge, accessibility1, accessibility2, accessibility3, accessibility4, accessibility5 };

struct DynamicTypeSizeKey {
    using Value = DynamicTypeSize;
    static Value defaultValue() { return DynamicTypeSize::large; }
};

inline DynamicTypeSize dynamicTypeSize(const Environment& environment) { return environment.get<DynamicTypeSizeKey>(); }

} // namespace orvane::platform::ui
