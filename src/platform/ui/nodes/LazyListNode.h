#pragma once

#include "platform/ui/LazyList.h"
#include "platform/ui/Node.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane::platform::ui {

namespace detail {
class GraphState;
struct LazyListMemory;
}
class ScrollNode;

// The lazy list: its length is known (measured rows, estimates for the rest); its children are
// only the rows placed in the visible window, resolved when it is laid out.
class LazyListNode final : public NodeBase<LazyListNode> {
public:
    LazyListNode(LazyRows rows, HorizontalAlignment alignment, double spacing);
    NodeKind kind() const override { return NodeKind::layout; }
    const char* kindName() const override { return "LazyVList"; }
    // Rows are built, and measured for the first time, while it is placed: until a placement
    // inside a scroll view finds every row it built as tall as it counted, it is laid out again
    // at every layout. Then a change elsewhere in the window (a clock that ticks) lays out none of
    // it; a scroll or a new size of the view around it places it again.
    bool layoutFollowsContent() const override { return settled_; }

    std::size_t rowCount() const { return rows_.count; }
    // The rows built now, top first (children in the same order).
    const std::vector<std::size_t>& builtRows() const { return built_; }
    // The stable identity of the row at `index` (its id's hash), built or not.
    std::uint64_t rowIdentity(std::size_t index) { return idOf(index).hash; }
    // Where the row with `id` lies (root points) as the list was last placed, built or not.
    std::optional<Rect> frameOfRow(const ViewID& id);

protected:
    void resolveContent(ResolveContext& context) override;
    Size measure(ProposedSize proposal) override;
    void placeContent(const Rect& frame, ProposedSize proposal) override;

private:
    const ViewID& idOf(std::size_t index);
    // The height the list counts for a row at `width`: measured (in `memory`, the graph's record
    // of this list), else estimated.
    double heightOf(std::size_t index, double width, const detail::LazyListMemory* memory);
    // The nearest scroll view above it, whose frame shows part of it.
    const ScrollNode* scrollAround() const;
    // The part of the list (its own coordinates, top and bottom) that should be built.
    std::pair<double, double> window(const Rect& frame) const;
    // Where each row begins (from the list's top) at `width`, how tall it counts and how tall
    // the whole list is: kept while no row's height changes, so a layout of a long list finds
    // its length and its first visible row without going through every row. A few widths are
    // kept, as stacks ask at several.
    struct Offsets {
        std::vector<double> starts, heights;
        double total = 0;
        double width = -1;
    };
    const Offsets& offsets(double width, const detail::LazyListMemory* memory);

    LazyRows rows_;
    HorizontalAlignment alignment_;
    double spacing_;
    detail::GraphState* graph_ = nullptr;
    std::uint64_t scope_ = 0;
    std::vector<ViewID> ids_;
    std::vector<std::size_t> built_;
    std::vector<Offsets> offsets_;
    bool settled_ = false;
};

} // namespace orvane::platform::ui
