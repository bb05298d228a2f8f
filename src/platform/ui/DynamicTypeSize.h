#pragma once

#include "platform/ui/Environment.h"

namespace orvane::platform::ui {

// The text size the user asked for, from the smallest standard size to the largest accessibility
// size. The program's faces keep their fixed sizes whatever it says: only line limits and layouts
// follow it. The desktop's own setting is not followed: the standard size is `large`.
enum class DynamicTypeSize {
    xSmall, small, medium, large, xLarge, xxLarge, xxxLarge,
    accessibility1, accessibility2, accessibility3, accessibility4, accessibility5,
};

struct DynamicTypeSizeKey {
    using Value = DynamicTypeSize;
    static Value defaultValue() { return DynamicTypeSize::large; }
};

inline DynamicTypeSize dynamicTypeSize(const Environment& environment) { return environment.get<DynamicTypeSizeKey>(); }

// Above the six standard sizes: from xxxLarge on, the accessibility sizes included.
inline bool isAboveStandardSizes(DynamicTypeSize size) { return size > DynamicTypeSize::xxLarge; }

} // namespace orvane::platform::ui
