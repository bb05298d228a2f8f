#pragma once

#include "platform/ui/Alignment.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <optional>
#include <vector>

namespace orvane::platform::ui {

// A column of a vertical grid: one column of fixed width, one flexible column sharing the
// width (between minimum and maximum), or as many adaptive columns of at least `minimum` as fit.
struct GridItem {
    enum class Kind { fixed, flexible, adaptive };
    Kind kind = Kind::flexible;
    double minimum = 10;
    double maximum = infinity;
    std::optional<double> spacing{};  // after this column; the grid's spacing when not given
    Alignment alignment = Alignment::center();

    static GridItem fixed(double width) { return {Kind::fixed, width, width}; }
    static GridItem flexible(double minimum = 10, double maximum = infinity) { return {Kind::flexible, minimum, maximum}; }
    static GridItem adaptive(double minimum, double maximum = infinity) { return {Kind::adaptive, minimum, maximum}; }
    GridItem withSpacing(double s) const { GridItem g = *this; g.spacing = s; return g; }
    GridItem aligned(Alignment a) const { GridItem g = *this; g.alignment = a; return g; }
};

// Children fill the columns row by row; each row is as high as its tallest cell. The grid takes
// the whole width offered.
View LazyVGrid(std::vector<GridItem> columns, ViewList children, double spacing = 8,
               HorizontalAlignment alignment = HorizontalAlignment::center);

// Children left to right, wrapping onto a new row when the next one does not fit.
View Flow(ViewList children, double horizontalSpacing = 8, double verticalSpacing = 8,
          HorizontalAlignment rowAlignment = HorizontalAlignment::leading,
          VerticalAlignment itemAlignment = VerticalAlignment::center);

// The first child whose ideal size fits the proposal on the given axes; the last one otherwise.
View ViewThatFits(ViewList children, bool horizontal = true, bool vertical = true);

} // namespace orvane::platform::ui
