#include "platform/ui/LazyList.h"

#include "platform/ui/ResolveContext.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/nodes/LazyListNode.h"
#include "platform/ui/nodes/ScrollNode.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace orvane::platform::ui {

namespace {
constexpr double defaultEstimate = 44;

double fraction(HorizontalAlignment a) {
    return a == HorizontalAlignment::leading ? 0 : a == HorizontalAlignment::center ? 0.5 : 1;
}
} // namespace

View LazyVList(LazyRows rows, HorizontalAlignment alignment, double spacing) {
    return View(std::make_shared<LazyListNode>(std::move(rows), alignment, spacing));
}

LazyListNode::LazyListNode(LazyRows rows, HorizontalAlignment alignment, double spacing)
    : rows_(std::move(rows)), alignment_(alignment), spacing_(std::isfinite(spacing) ? std::max(0.0, spacing) : 0) {}

void LazyListNode::resolveContent(ResolveContext& context) {
    graph_ = &context.graph();
    scope_ = graph_->currentScope();
    // Keeps the measured heights for the next build.
    graph_->lazyList(identity(), scope_);
    // The ids and the rows built last time stay: they come from this node's own rows, which never
    // change, and a long list would otherwise make every id and build every shown row again at
    // each build. Kept rows are resolved where they sit, so a row whose state or reads changed
    // runs again as in any container; the layout then builds the rows that came into view.
    ResolveContext rows = context.withStackAxis(Axis::vertical);
    for (std::size_t k = 0; k < children_.size(); ++k) children_[k] = rows.resolveChild(*this, children_[k], built_[k]);
}

const ViewID& LazyListNode::idOf(std::size_t index) {
    if (ids_.size() != rows_.count) {
        ids_.clear();
        ids_.reserve(rows_.count);
        for (std::size_t i = 0; i < rows_.count; ++i) ids_.push_back(rows_.id ? rows_.id(i) : ViewID(static_cast<std::int64_t>(i)));
    }
    return ids_[index];
}

double LazyListNode::heightOf(std::size_t index, double width, const detail::LazyListMemory* memory) {
    if (memory && memory->width == width) {
        auto found = memory->heights.find(idOf(index).hash);
        if (found != memory->heights.end()) return found->second;
    }
    double estimate = rows_.estimatedHeight ? rows_.estimatedHeight(index) : defaultEstimate;
    return std::isfinite(estimate) ? std::max(0.0, estimate) : defaultEstimate;
}

const LazyListNode::Offsets& LazyListNode::offsets(double width, const detail::LazyListMemory* memory) {
    for (const auto& kept : offsets_)
        if (kept.width == width && kept.starts.size() == rows_.count) return kept;
    if (offsets_.size() >= 4) offsets_.erase(offsets_.begin());
    Offsets& made = offsets_.emplace_back();
    made.starts.resize(rows_.count);
    made.heights.resize(rows_.count);
    double y = 0, total = 0;
    for (std::size_t i = 0; i < rows_.count; ++i) {
        double h = heightOf(i, width, memory);
        made.starts[i] = y;
        made.heights[i] = h;
        y += h + spacing_;
        total += h + (i > 0 ? spacing_ : 0);
    }
    made.total = total;
    made.width = width;
    return made;
}

std::optional<Rect> LazyListNode::frameOfRow(const ViewID& id) {
    if (!graph_) return std::nullopt;
    const Rect& f = frame();
    const Offsets& rows = offsets(f.width, &graph_->lazyList(identity(), scope_));
    for (std::size_t i = 0; i < rows_.count; ++i)
        if (idOf(i) == id) return Rect(f.x, f.y + rows.starts[i], f.width, rows.heights[i]);
    return std::nullopt;
}

Size LazyListNode::measure(ProposedSize proposal) {
    double width = proposal.width && std::isfinite(*proposal.width) ? std::max(0.0, *proposal.width) : 0;
    const detail::LazyListMemory* memory = graph_ ? &graph_->lazyList(identity(), scope_) : nullptr;
    return {width, offsets(width, memory).total};
}

const ScrollNode* LazyListNode::scrollAround() const {
    for (const Node* n = parent(); n; n = n->parent())
        if (auto* scroll = dynamic_cast<const ScrollNode*>(n)) return scroll;
    return nullptr;
}

std::pair<double, double> LazyListNode::window(const Rect& frame) const {
    // The scroll view around the list shows part of it; without one, the window does.
    Rect viewport;
    if (const ScrollNode* scroll = scrollAround()) {
        viewport = scroll->frame();
    } else {
        const Node* outermost = this;
        while (outermost->parent()) outermost = outermost->parent();
        viewport = outermost->frame();
    }
    double overscan = viewport.height / 2;
    return {viewport.y - frame.y - overscan, viewport.maxY() - frame.y + overscan};
}

void LazyListNode::placeContent(const Rect& frame, ProposedSize) {
    if (!graph_) return;
    double width = frame.width;
    auto& memory = graph_->lazyList(identity(), scope_);
    if (memory.width != width) {
        memory.heights.clear();
        memory.width = width;
        offsets_.clear();
    }
    // Rows built by an earlier pass of this layout stay as they are.
    std::unordered_map<std::size_t, NodePtr> earlier;
    for (std::size_t k = 0; k < built_.size(); ++k) earlier.emplace(built_[k], children_[k]);

    auto [top, bottom] = window(frame);
    // The first row that reaches the window (rows end further down the further they are).
    const Offsets& rows = offsets(width, &memory);
    std::size_t index = static_cast<std::size_t>(
        std::partition_point(rows.starts.begin(), rows.starts.end(),
                             [&](const double& start) { return start + rows.heights[static_cast<std::size_t>(&start - rows.starts.data())] < top; }) -
        rows.starts.begin());
    double y = index < rows_.count ? rows.starts[index] : 0;
    std::vector<NodePtr> children;
    std::vector<std::size_t> built;
    bool corrected = false;
    ResolveContext context = ResolveContext(*graph_, sharedEnvironment(), identity()).withStackAxis(Axis::vertical);
    // Rows built now belong to the view the list was resolved under.
    const std::uint64_t outer = graph_->enterScope(scope_);
    for (; index < rows_.count && y <= bottom; ++index) {
        NodePtr node;
        if (auto found = earlier.find(index); found != earlier.end()) {
            node = found->second;
        } else {
            View row = rows_.build ? rows_.build(index) : View();
            node = context.resolveChild(*this, row.id(idOf(index)).node(), index);
        }
        ProposedSize offer(width, std::nullopt);
        Size size = node->sizeThatFits(offer);
        if (std::abs(size.height - heightOf(index, width, &memory)) > 1e-6) {
            corrected = true;
            offsets_.clear();
        }
        memory.heights[idOf(index).hash] = size.height;
        double x = frame.x + (width - size.width) * fraction(alignment_);
        node->place(Rect(x, frame.y + y, size.width, size.height), offer);
        children.push_back(std::move(node));
        built.push_back(index);
        y += size.height + spacing_;
    }
    graph_->leaveScope(outer);
    children_ = std::move(children);
    built_ = std::move(built);
    // The list's length changed from what the views around it were told.
    if (corrected) graph_->requestLayoutPass();
    // Without a scroll view the window's size decides which rows show, and nothing tells the
    // list when that changes: it is placed at every layout (a scroll view places it again when
    // its own frame changes).
    settled_ = !corrected && scrollAround();
    layoutFollowsContentChanged();
}

} // namespace orvane::platform::ui
