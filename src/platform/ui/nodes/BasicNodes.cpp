#include "platform/ui/nodes/BasicNodes.h"
#include "platform/ui/detail/DrawSignature.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/Path.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/detail/GraphState.h"

#include <algorithm>

namespace orvane::platform::ui {

ComponentNode::ComponentNode(std::size_t type, const char* name, std::function<View(Context&)> body)
    : type_(type), name_(name), body_(std::make_shared<const std::function<View(Context&)>>(std::move(body))) {}

double ComponentNode::effectiveLayoutPriority() const {
    if (layoutPriority) return *layoutPriority;
    return children_.empty() ? 0 : children_.front()->effectiveLayoutPriority();
}

// The guides asked of a view are remembered, so that its content made again can be checked
// against them.
std::optional<double> ComponentNode::explicitGuide(VerticalAlignment a, Size s) {
    auto guide = children_.empty() ? std::nullopt : children_.front()->explicitGuide(a, s);
    noteGuide(8 + static_cast<int>(a), s, guide);
    return guide;
}

std::optional<double> ComponentNode::explicitGuide(HorizontalAlignment a, Size s) {
    auto guide = children_.empty() ? std::nullopt : children_.front()->explicitGuide(a, s);
    noteGuide(static_cast<int>(a), s, guide);
    return guide;
}

bool ComponentNode::answersAsBefore() {
    if (bodyRanIn_ != buildPass()) return Node::answersAsBefore();
    // Its body made the content anew: the new content must be seen as the old one was and answer
    // every proposal and guide as it did (a clock with other digits of the same widths).
    return replacedTraits_ && !children_.empty() && *replacedTraits_ == traitsOf(*children_.front()) && reanswersAlike();
}

void ComponentNode::resolveContent(ResolveContext& context) {
    // The type joins the identity: another view type at the same place starts with fresh state.
    std::uint64_t identity = hashCombine(context.identity(), static_cast<std::uint64_t>(type_));
    recordIdentity_ = identity;
    auto& graph = context.graph();
    auto& record = graph.component(identity);
    record.node = weak_from_this();
    if (record.content && record.body == body_ && record.environment == context.environment() && !graph.mustRun(identity)) {
        if (graph.mayKeep(identity, *record.content)) {
            // Nothing changed below: the content stays as it is, with all it made, unvisited.
            graph.keep(record);
            children_.assign(1, record.content);
            record.content->keepAs(*this, 0, &graph, graph.pass());
            return;
        }
        // Nothing the body read changed: what it built last time is resolved again as it is.
        graph.keepObserving(record, identity);
        // The same content under another copy of this view is still in its place.
        if (record.content->parent() != this && !graph.keepsPreviousTree()) record.content->adopt(*this, 0);
        children_.assign(1, record.content);
    } else {
        record.observed.clear();
        graph.noteBodyRun();
        bodyRanIn_ = graph.pass();
        replacedTraits_.reset();
        if (record.content && !children_.empty() && children_.front() == record.content) replacedTraits_ = traitsOf(*record.content);
        Context body(graph, record, *context.environment(), identity);
        View content = (*body_)(body);
        record.body = body_;
        record.environment = context.environment();
        children_.assign(1, content.node());
    }
    const std::uint64_t outer = graph.enterScope(identity);
    children_[0] = context.withIdentity(identity).resolveChild(*this, children_[0], 0);
    graph.leaveScope(outer);
    record.content = children_[0];
}

Size ComponentNode::measure(ProposedSize proposal) { return children_.front()->sizeThatFits(proposal); }

void ComponentNode::placeContent(const Rect& frame, ProposedSize proposal) { children_.front()->place(frame, proposal); }

void SpacerNode::resolveContent(ResolveContext& context) { axis_ = context.stackAxis(); }

Size SpacerNode::measure(ProposedSize p) {
    double least = minLength();
    auto along = [&](std::optional<double> v) { return std::max(least, v.value_or(least)); };
    if (axis_ == Axis::horizontal) return {along(p.width), 0};
    if (axis_ == Axis::vertical) return {0, along(p.height)};
    return {along(p.width), along(p.height)};
}

void DividerNode::resolveContent(ResolveContext& context) { axis_ = context.stackAxis(); }

Size DividerNode::measure(ProposedSize p) {
    // Across a horizontal stack the line stands upright; everywhere else it lies flat.
    if (axis_ == Axis::horizontal) return {1, p.height.value_or(0)};
    return {p.width.value_or(0), 1};
}

void DividerNode::draw(DrawContext& context) const {
    Path path;
    path.addRect(frame());
    Color line = Color::dynamic(Color::white(1, 0.1), Color::white(0, 0.1));
    context.fill(path, line, environment().colorScheme, frame());
}

void RootNode::placeContent(const Rect& frame, ProposedSize proposal) {
    Size size = child().sizeThatFits(proposal);
    child().place(Rect(frame.x + (frame.width - size.width) / 2, frame.y + (frame.height - size.height) / 2, size.width, size.height), proposal);
}

std::optional<std::uint64_t> DividerNode::drawSignature() const { return static_cast<std::uint64_t>(environment().colorScheme) + 1; }

} // namespace orvane::platform::ui
