#pragma once

#include "platform/ui/Alignment.h"
#include "platform/ui/View.h"

#include <optional>

namespace orvane::platform::ui {

// Stacks share their length among the children by flexibility and layout priority: children of
// higher priority are offered space first (after the minimum of the others is set aside), and
// within one priority the least flexible go first, spacers last. Without an explicit spacing,
// children are 8 points apart and touch spacers directly.
View VStack(ViewList children);
View VStack(HorizontalAlignment alignment, ViewList children);
View VStack(double spacing, ViewList children);
View VStack(HorizontalAlignment alignment, double spacing, ViewList children);

View HStack(ViewList children);
View HStack(VerticalAlignment alignment, ViewList children);
View HStack(double spacing, ViewList children);
View HStack(VerticalAlignment alignment, double spacing, ViewList children);

// Children on top of each other, sized by the children of highest layout priority.
View ZStack(ViewList children);
View ZStack(Alignment alignment, ViewList children);

// Stacks that take the whole width (height) offered to them. Children are built with the rest
// of the tree; only drawing skips rows outside the visible area. A long list whose rows should
// not all be built is a LazyVList (LazyList.h).
View LazyVStack(HorizontalAlignment alignment, double spacing, ViewList children);
View LazyHStack(VerticalAlignment alignment, double spacing, ViewList children);

// Flexible space; at least `minLength` (8 when not given) along its stack's axis.
View Spacer(std::optional<double> minLength = std::nullopt);
View Divider();

} // namespace orvane::platform::ui
