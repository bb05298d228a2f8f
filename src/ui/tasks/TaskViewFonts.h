#pragma once

// The Figtree faces of the task views, at the fixed sizes each view names.

#include "platform/ui/Font.h"

namespace orvane::taskfonts {

inline platform::ui::Font regular(double size) { return platform::ui::Font::named("Figtree-Regular", size); }
inline platform::ui::Font medium(double size) { return platform::ui::Font::named("Figtree-Medium", size); }
inline platform::ui::Font semibold(double size) { return platform::ui::Font::named("Figtree-SemiBold", size); }
inline platform::ui::Font bold(double size) { return platform::ui::Font::named("Figtree-Bold", size); }

} // namespace orvane::taskfonts
