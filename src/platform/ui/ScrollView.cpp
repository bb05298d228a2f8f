#include "platform/ui/ScrollView.h"
#include "platform/ui/detail/DrawSignature.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/nodes/LazyListNode.h"
#include "platform/ui/nodes/ScrollNode.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui {

using detail::Animator;

namespace {
constexpr double indicatorThickness = 5;
constexpr double indicatorInset = 2;
constexpr std::uint64_t offsetSlot = 0x5C2011ull;

// The lazy lists below `node` that `scroll` shows (not those of a scroll view inside it) are
// placed again with it.
void placeListsAgain(Node& node, const Node& scroll) {
    if (dynamic_cast<const ScrollNode*>(&node)) return;
    if (dynamic_cast<const LazyListNode*>(&node)) node.placeAgainWithin(scroll);
    for (const auto& child : node.children()) placeListsAgain(*child, scroll);
}
} // namespace

View ScrollView(View content) { return ScrollView(false, true, std::move(content)); }

View ScrollView(Axis axis, View content) { return ScrollView(axis == Axis::horizontal, axis == Axis::vertical, std::move(content)); }

View ScrollView(bool horizontal, bool vertical, View content) {
    return View(std::make_shared<ScrollNode>(content.node(), horizontal, vertical));
}

void ScrollViewProxy::scrollTo(const ViewID& id, std::optional<UnitPoint> anchor) const {
    if (!graph_ || alive_.expired()) return;
    graph_->interaction().scrollRequests.push_back({reader_, id, anchor, currentAnimation()});
    if (ViewGraph* owner = graph_->owner()) owner->setNeedsLayout();
}

View FillingScrollView(View content) { return View(std::make_shared<ScrollNode>(content.node(), false, true, true)); }

View ScrollViewReader(std::function<View(ScrollViewProxy)> content) { return View(std::make_shared<ScrollReaderNode>(std::move(content))); }

void ScrollReaderNode::resolveContent(ResolveContext& context) {
    if (children_.empty() || builtIn_ != &context.graph() || builtFor_ != identity()) {
        ScrollViewProxy proxy(&context.graph(), context.graph().invalidator(), identity());
        View content = content_ ? content_(proxy) : View();
        children_.assign(1, content.node());
        builtIn_ = &context.graph();
        builtFor_ = identity();
    }
    children_[0] = context.resolveChild(*this, children_[0], 0);
}

ScrollNode::ScrollNode(NodePtr content, bool horizontal, bool vertical, bool fillsView)
    : NodeBase(std::move(content)), horizontal_(horizontal), vertical_(vertical || !horizontal), fillsView_(fillsView && !horizontal) {}

std::uint64_t ScrollNode::animationKey() const { return hashCombine(identity(), offsetSlot); }

void ScrollNode::resolveContent(ResolveContext& context) {
    attach(context);
    auto& scroll = context.graph().interaction().scrolls[identity()];
    scroll.touched = context.graph().pass();
    scope_ = context.graph().currentScope();
    scroll.scope = scope_;
    // Keeps the offset's track alive; a wheel or a jump already set it.
    Animator::Values v{scroll.offset.x, scroll.offset.y};
    context.graph().animator().target(animationKey(), v, 2, std::nullopt, context.graph().frameTime(), context.graph().pass(), scope_);
    // The default anchor is this scroll view's, not that of scroll views inside it.
    auto environment = context.graph().derivedEnvironment(identity(), context.environment(), nullptr,
                                                          [](Environment& e) { e.defaultScrollAnchor.reset(); });
    children_[0] = context.withEnvironment(environment).resolveChild(*this, children_[0], 0);
}

Size ScrollNode::measure(ProposedSize p) {
    // Offered a whole size, it takes it whatever its content: a filling view measures its content
    // only when placing it, at the view's height, and asks for no other size that a change inside
    // would have to answer again.
    auto finite = [](std::optional<double> length) { return length && std::isfinite(*length); };
    if (fillsView_ && finite(p.width) && finite(p.height)) return {std::max(0.0, *p.width), std::max(0.0, *p.height)};
    ProposedSize inner(horizontal_ ? std::nullopt : p.width, vertical_ ? std::nullopt : p.height);
    Size c = children_.front()->sizeThatFits(inner);
    auto length = [](std::optional<double> offered, double content) {
        return offered && std::isfinite(*offered) ? std::max(0.0, *offered) : content;
    };
    return {length(p.width, c.width), length(p.height, c.height)};
}

Size ScrollNode::fillingContentSize(Node& content, const Rect& frame, ProposedSize& inner) {
    // Offered the view's height first, as a plain frame offers it: content that fits is measured
    // once a pass (a clock ticking inside costs no more than in a frame). Only content that cannot
    // be brought into that height is asked for its own, at which it scrolls.
    const ProposedSize full(inner.width, frame.height);
    const Size size = content.sizeThatFits(full);
    if (size.height <= frame.height + 0.5) {
        inner = full;
        return size;
    }
    return content.sizeThatFits(inner);
}

Point ScrollNode::maxOffset() const {
    return {horizontal_ ? std::max(0.0, contentSize_.width - frame().width) : 0.0,
            vertical_ ? std::max(0.0, contentSize_.height - frame().height) : 0.0};
}

Point ScrollNode::clamp(Point o) const {
    Point m = maxOffset();
    return {std::clamp(finiteOr(o.x, 0), 0.0, m.x), std::clamp(finiteOr(o.y, 0), 0.0, m.y)};
}

void ScrollNode::placeContent(const Rect& frame, ProposedSize) {
    Node& content = *children_.front();
    ProposedSize inner(horizontal_ ? std::nullopt : std::optional<double>(frame.width), vertical_ ? std::nullopt : std::optional<double>(frame.height));
    contentSize_ = fillsView_ ? fillingContentSize(content, frame, inner) : content.sizeThatFits(inner);
    auto* graph = state();
    if (!graph) return content.place(Rect(frame.x, frame.y, contentSize_.width, contentSize_.height), inner);
    auto& scroll = graph->interaction().scrolls[identity()];
    const Point m = maxOffset();
    if (auto anchor = environment().defaultScrollAnchor; anchor && (!scroll.placed || m != scroll.maxOffset)) {
        // It starts at its anchor, and keeps the anchor's point of the content where it was when
        // the content or the view changes size (a trailing anchor keeps the end in sight).
        scroll.offset = scroll.placed ? Point{scroll.offset.x + anchor->x * (m.x - scroll.maxOffset.x),
                                              scroll.offset.y + anchor->y * (m.y - scroll.maxOffset.y)}
                                      : Point{anchor->x * m.x, anchor->y * m.y};
        scroll.offset = clamp(scroll.offset);
        Animator::Values v{scroll.offset.x, scroll.offset.y};
        graph->animator().target(animationKey(), v, 2, std::nullopt, graph->frameTime(), graph->pass(), scope_);
    }
    scroll.placed = true;
    scroll.maxOffset = m;
    scroll.offset = clamp(scroll.offset);
    Animator::Values fallback{scroll.offset.x, scroll.offset.y};
    auto v = graph->animator().sample(animationKey(), graph->frameTime(), fallback);
    shown_ = clamp({v[0], v[1]});
    // Across the scrolled axis, narrower content is centred.
    double x = frame.x - shown_.x, y = frame.y - shown_.y;
    if (!horizontal_ && contentSize_.width < frame.width) x += (frame.width - contentSize_.width) / 2;
    if (!vertical_ && contentSize_.height < frame.height) y += (frame.height - contentSize_.height) / 2;
    // Grown or moved, it shows other rows of a lazy list whose own frame may stand.
    if (viewport_ != frame) {
        viewport_ = frame;
        placeListsAgain(content, *this);
    }
    content.place(Rect(x, y, contentSize_.width, contentSize_.height), inner);

    double since = graph->frameTime() - scroll.lastScrolled;
    ScrollIndicatorVisibility visibility = environment().scrollIndicators;
    if (visibility == ScrollIndicatorVisibility::visible) indicatorAlpha_ = 1;
    else if (visibility == ScrollIndicatorVisibility::automatic)
        indicatorAlpha_ = since < indicatorLinger - indicatorFade ? 1 : std::clamp((indicatorLinger - since) / indicatorFade, 0.0, 1.0);
    else indicatorAlpha_ = 0;
    // Indicators still to fade, or an offset still on its way, move with the frames to come.
    bool settled = shown_ == clamp(scroll.offset) && (visibility != ScrollIndicatorVisibility::automatic || since >= indicatorLinger);
    if (!settled) placeAgainAtNextLayout();
}

void ScrollNode::setOffset(ViewGraph& graph, Point offset, const std::optional<Animation>& animation) {
    auto& scroll = graph.state().interaction().scrolls[identity()];
    offset = clamp(offset);
    scroll.offset = offset;
    bool animate = animation && !environment().reduceMotion;
    Animator::Values v{offset.x, offset.y};
    graph.state().animator().target(animationKey(), v, 2, animate ? animation : std::nullopt, graph.state().frameTime(), graph.state().pass(), scope_);
    // Its size and those above it stand: only where the content sits moved.
    placeAgainAtNextLayout();
    graph.setNeedsLayout();
}

bool ScrollNode::scrollBy(ViewGraph& graph, double dx, double dy) {
    if (environment().scrollDisabled) return false;
    Point m = maxOffset();
    // A wheel that only turns up and down moves a horizontal-only view sideways.
    if (horizontal_ && !vertical_ && dx == 0) std::swap(dx, dy);
    bool alongX = horizontal_ && dx != 0 && m.x > 0;
    bool alongY = vertical_ && dy != 0 && m.y > 0;
    if (!alongX && !alongY) return false;
    auto& scroll = graph.state().interaction().scrolls[identity()];
    Point target{scroll.offset.x - (alongX ? finiteOr(dx, 0) : 0), scroll.offset.y - (alongY ? finiteOr(dy, 0) : 0)};
    scroll.lastScrolled = graph.state().frameTime();
    setOffset(graph, target, std::nullopt);
    return true;
}

bool ScrollNode::handleKey(ViewGraph& graph, const KeyEvent& e) {
    if (!vertical_ || environment().scrollDisabled || !detail::plain(e.modifiers)) return false;
    auto& scrolls = graph.state().interaction().scrolls;
    auto it = scrolls.find(identity());
    Point now = it == scrolls.end() ? shown_ : it->second.offset;
    // A page keeps a line of the one before in sight.
    double page = std::max(frame().height - 40, frame().height / 2);
    double y = now.y;
    switch (e.keysym) {
    case display::keys::pageUp: y -= page; break;
    case display::keys::pageDown: y += page; break;
    case display::keys::home: y = 0; break;
    case display::keys::end: y = maxOffset().y; break;
    default: return false;
    }
    Point target = clamp({now.x, y});
    if (target.y == now.y) return false;
    scrolls[identity()].lastScrolled = graph.state().frameTime();
    setOffset(graph, target, std::nullopt);
    return true;
}

void ScrollNode::scrollTo(ViewGraph& graph, const Rect& target, std::optional<UnitPoint> anchor, const std::optional<Animation>& animation) {
    // The target in content coordinates.
    Rect t(target.x - (frame().x - shown_.x), target.y - (frame().y - shown_.y), target.width, target.height);
    auto& scroll = graph.state().interaction().scrolls[identity()];
    Point o = scroll.offset;
    auto axis = [](double start, double length, double view, double current, std::optional<double> unit) {
        if (unit) return start + *unit * length - *unit * view;
        if (start < current) return start;
        if (start + length > current + view) return start + length - view;
        return current;
    };
    if (horizontal_) o.x = axis(t.x, t.width, frame().width, o.x, anchor ? std::optional<double>(anchor->x) : std::nullopt);
    if (vertical_) o.y = axis(t.y, t.height, frame().height, o.y, anchor ? std::optional<double>(anchor->y) : std::nullopt);
    setOffset(graph, o, animation);
}

void ScrollNode::draw(DrawContext& context) const {
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_rectangle(cr, frame().x, frame().y, frame().width, frame().height);
    cairo_clip(cr);
    drawChildren(context);
    cairo_restore(cr);
    if (indicatorAlpha_ <= 0) return;
    Color ink = Color::dynamic(Color::white(1, 0.45), Color::black().opacity(0.4)).opacity(indicatorAlpha_);
    Point m = maxOffset();
    if (vertical_ && m.y > 0) {
        double track = frame().height - 2 * indicatorInset;
        double length = std::max(24.0, track * frame().height / contentSize_.height);
        double y = frame().y + indicatorInset + (track - length) * (shown_.y / m.y);
        Path p;
        p.addCapsule(Rect(frame().maxX() - indicatorThickness - indicatorInset, y, indicatorThickness, length));
        context.fill(p, ink, environment().colorScheme, frame());
    }
    if (horizontal_ && m.x > 0) {
        double track = frame().width - 2 * indicatorInset;
        double length = std::max(24.0, track * frame().width / contentSize_.width);
        double x = frame().x + indicatorInset + (track - length) * (shown_.x / m.x);
        Path p;
        p.addCapsule(Rect(x, frame().maxY() - indicatorThickness - indicatorInset, length, indicatorThickness));
        context.fill(p, ink, environment().colorScheme, frame());
    }
}

Node* ScrollNode::hitTest(Point point) {
    if (!frame().contains(point)) return nullptr;
    if (Node* hit = hitTestChildren(point)) return hit;
    return this;
}

void ViewGraph::applyScrollRequests() {
    auto& in = state_->interaction();
    auto requests = std::move(in.scrollRequests);
    in.scrollRequests.clear();
    bool moved = false;
    for (auto& r : requests) {
        Node* scope = r.within ? nodeWithIdentity(*r.within) : tree_.get();
        if (!scope) continue;
        std::vector<Node*> stack{scope};
        Node* target = nullptr;
        while (!stack.empty() && !target) {
            Node* n = stack.back();
            stack.pop_back();
            if (n->id && *n->id == r.target) target = n;
            for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) stack.push_back(it->get());
        }
        std::optional<Rect> frame = target ? std::optional<Rect>(target->frame()) : std::nullopt;
        // A row a lazy list has not built yet is found where the list would place it.
        if (!target)
            forEachInteractive<LazyListNode>(*scope, [&](LazyListNode& list) {
                if (frame) return;
                if ((frame = list.frameOfRow(r.target))) target = &list;
            });
        if (!target) continue;
        for (Node* n = target->parent(); n; n = n->parent()) {
            if (auto* scroll = dynamic_cast<ScrollNode*>(n)) {
                scroll->scrollTo(*this, *frame, r.anchor, r.animation);
                moved = true;
                break;
            }
        }
    }
    if (moved) layout();
}

std::optional<std::uint64_t> ScrollNode::drawSignature() const {
    return detail::DrawSignature().add(shown_.x).add(shown_.y).add(contentSize_.width).add(contentSize_.height).value();
}

std::optional<Node::Overlay> ScrollNode::overlay() const {
    // The strips along the trailing and bottom edges the indicators run in.
    const Rect& f = frame();
    constexpr double strip = indicatorThickness + indicatorInset + 1;
    Rect area;
    if (vertical_) area = area.united(Rect(f.maxX() - strip, f.y, strip, f.height));
    if (horizontal_) area = area.united(Rect(f.x, f.maxY() - strip, f.width, strip));
    return Overlay{detail::DrawSignature().add(indicatorAlpha_).value(), area};
}

} // namespace orvane::platform::ui
