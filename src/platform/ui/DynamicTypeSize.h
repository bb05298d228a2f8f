#pragma once

#include "platform/ui/Environment.h"

namespace orvane::platform::ui {

// The text size the user asked for, from the smallest standard size to the largest accessibility
// size. The program's faces keep their fixed sizes whatever it says: only line limits and layouts
// follow it. The standard size is `large`; the program follows the desktop's text scaling
// (`dynamicTypeSizeForTextScale`).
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

// The size whose body text is nearest (by ratio) to the standard body text scaled by `factor`,
// the desktop's text-scaling factor: 1 is the standard size `large`, 1.5 an accessibility size. A
// factor that is not a positive finite number is the standard size.
DynamicTypeSize dynamicTypeSizeForTextScale(double factor);

} // namespace orvane::platform::ui
