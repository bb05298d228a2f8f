#pragma once

namespace orvane::platform::ui {

// The text size the user asked for, as views that change their layout for large text read it.
// The program's faces keep their fixed sizes whatever it says: only line limits and layouts
// follow it. Set at a window's root (the desktop's text-size setting); `large` is the default.
enum class DynamicTypeSize {
    xSmall, small, medium, large, xLarge, xxLarge, xxxLarge,
    accessibility1, accessibility2, accessibility3, accessibility4, accessibility5,
};

struct DynamicTypeSizeKey {
    using Value = DynamicTypeSize;
    static Value defaultValue() { return DynamicTypeSize::large; }
};

// Above the six standard sizes: from xxxLarge on, the accessibility sizes included.
inline bool isAboveStandardSizes(DynamicTypeSize size) { return size > DynamicTypeSize::xxLarge; }

} // namespace orvane::platform::ui
