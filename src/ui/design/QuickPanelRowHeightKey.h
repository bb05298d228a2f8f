#pragma once

// The height of the picker rows of the start and session panels: 44 points unless a surrounding
// view sets another for its subtree.
//   view.environment<QuickPanelRowHeightKey>(40);   …   context.environment().get<QuickPanelRowHeightKey>()

namespace orvane {

struct QuickPanelRowHeightKey {
    using Value = double;
    static Value defaultValue() { return 44; }
};

} // namespace orvane
