/*
 * Builds view values and implements the free functions behind the modifiers. A View is a handle on
 * a shared node, so copying one shares the node instead of duplicating it. Modifiers take one of
 * two paths: most put the given view's node inside a new node, while layoutPriority, id,
 * accessibility and help write a trait on the node itself through mutableNode, which first
 * detaches it from other holders. Either way the view passed in keeps its own node unchanged.
 */
#include "platform/ui/View.h"

#include "platform/ui/Shape.h"
#include "platform/ui/detail/WrapNode.h"
#include "platform/ui/nodes/BasicNodes.h"
#include "platform/ui/nodes/EffectNodes.h"
#include "platform/ui/nodes/ModifierNodes.h"
#include "platform/ui/nodes/SelectableTextNode.h"

namespace orvane::platform::ui {

View::View() : node_(std::make_shared<EmptyNode>()) {}

// A null pointer becomes an EmptyNode, as in the default constructor, so isEmpty and mutableNode
// can dereference node_ unchecked. A moved-from View is the exception: its pointer is null until
// it is assigned again.
View::View(NodePtr node) : node_(node ? std::move(node) : std::make_shared<EmptyNode>()) {}

View::View(const Color& color) : View(Rectangle().fill(color)) {}
View::View(const LinearGradient& g) : View(Rectangle().fill(g)) {}
View::View(const RadialGradient& g) : View(Rectangle().fill(g)) {}
View::View(const AngularGradient& g) : View(Rectangle().fill(g)) {}

bool View::isEmpty() const { return node_->isEmpty(); }

// Copy on write. In the trait modifiers `View result = v` raises the count to at least 2, so the
// first call here clones and the write misses v; a second call on the same unshared result reuses
// that clone. Writing through node_ directly would change every view that shares it.
Node& View::mutableNode() {
    if (node_.use_count() > 1) node_ = node_->clone();
    return *node_;
}

// Stores the body without running it. The type hash and name come from the component's C++ type,
// so two values of one type carry the same pair.
View View::makeComponent(std::size_t type, const char* name, std::function<View(Context&)> body) {
    return View(std::make_shared<ComponentNode>(type, name, std::move(body)));
}

namespace {
// Has a `body()` without a Context, so it meets the Component concept and converts to View through
// makeComponent, which gives the content a component node of its own.
struct KeptWhole {
    View content;
    View body() const { return content; }
};
} // namespace

View keptWhole(View content) { return View(KeptWhole{std::move(content)}); }

// Flattens in order: items holding 1, 3 and 0 views give a list of 4, and the empty one leaves no
// placeholder. Initializer list elements are const, so the views are copied, which shares their
// nodes.
ViewList::ViewList(std::initializer_list<ViewListItem> items) {
    for (auto& item : items) views_.insert(views_.end(), item.views.begin(), item.views.end());
}

namespace modify {

using detail::wrapNode;

// Each edge is cleaned separately: an infinite or NaN top becomes 0 while a leading of 8 stays 8.
// Negative insets pass through.
View padding(const View& v, EdgeInsets insets) {
    auto clean = [](double x) { return std::isfinite(x) ? x : 0.0; };
    insets = {clean(insets.top), clean(insets.leading), clean(insets.bottom), clean(insets.trailing)};
    return wrapNode<PaddingNode>(v, insets);
}

// The tests ask whether a length was given, not whether it is nonzero, so a width of 0 counts.
// With `{.width = 100, .maxWidth = infinity}` the fixed frame is applied first and the flexible
// one goes around it. With no lengths at all, a FrameNode still carries the alignment.
View frame(const View& v, const Frame& f) {
    bool flexible = f.minWidth || f.idealWidth || f.maxWidth || f.minHeight || f.idealHeight || f.maxHeight;
    View result = v;
    if (f.width || f.height) result = wrapNode<FrameNode>(result, f.width, f.height, f.alignment);
    if (flexible) result = wrapNode<FlexibleFrameNode>(result, f);
    if (!flexible && !f.width && !f.height) result = wrapNode<FrameNode>(result, std::nullopt, std::nullopt, f.alignment);
    return result;
}

View fixedSize(const View& v, bool h, bool vert) { return wrapNode<FixedSizeNode>(v, h, vert); }

View layoutPriority(const View& v, double priority) {
    View result = v;
    result.mutableNode().layoutPriority = finiteOr(priority, 0);
    return result;
}

// Serves both `background` and `overlay`, which differ here just in the flag.
View background(const View& v, const View& decoration, Alignment alignment, bool overlay) {
    return View(std::make_shared<BackgroundNode>(v.node(), decoration.node(), alignment, overlay));
}

View background(const View& v, const Paint& paint, const Shape& shape) { return background(v, shape.fill(paint), Alignment::center(), false); }

View aspectRatio(const View& v, std::optional<double> ratio, ContentMode mode) { return wrapNode<AspectRatioNode>(v, ratio, mode); }

View alignmentGuide(const View& v, HorizontalAlignment g, std::function<double(const ViewDimensions&)> compute) {
    return wrapNode<AlignmentGuideNode>(v, g, std::nullopt, std::move(compute));
}

View alignmentGuide(const View& v, VerticalAlignment g, std::function<double(const ViewDimensions&)> compute) {
    return wrapNode<AlignmentGuideNode>(v, std::nullopt, g, std::move(compute));
}

// Sets the id in place, so a later id replaces an earlier one: ForEach's id wins over one the
// build function put on its outermost view.
View id(const View& v, const ViewID& id) {
    View result = v;
    result.mutableNode().id = id;
    return result;
}

View colorScheme(const View& v, ColorScheme scheme) {
    return transformEnvironment(v, [scheme](Environment& e) { e.colorScheme = scheme; });
}

View transformEnvironment(const View& v, std::function<void(Environment&)> change) {
    return wrapNode<EnvironmentNode>(v, std::move(change));
}

// Shared by offset, rotationEffect and scaleEffect, each passing neutral values for the rest:
// offset(4, 0) comes with a default angle and scale 1.
View transform(const View& v, double dx, double dy, Angle angle, double scale, UnitPoint anchor) {
    return wrapNode<TransformNode>(v, dx, dy, angle, scale, anchor);
}

View opacity(const View& v, double o) { return wrapNode<OpacityNode>(v, o); }

// Null means no shape was given, as from `clipped()`. Otherwise the shape is copied, so the
// pointer need only stay valid during the call.
View clip(const View& v, const Shape* shape) {
    return wrapNode<ClipNode>(v, shape ? std::optional<Shape>(*shape) : std::nullopt);
}

View shadow(const View& v, const Color& color, double radius, double x, double y) { return wrapNode<ShadowNode>(v, color, radius, x, y); }

View blur(const View& v, double radius) { return wrapNode<BlurNode>(v, radius); }

View hidden(const View& v, bool h) { return h ? wrapNode<HiddenNode>(v) : v; }

View allowsHitTesting(const View& v, bool enabled) { return wrapNode<HitTestingNode>(v, enabled); }

View contentShape(const View& v, const Shape& shape) { return wrapNode<ContentShapeNode>(v, shape); }

// Runs `change` once, before returning. The header's lambdas rely on this: they capture their
// string by reference and move it out.
View accessibility(const View& v, const std::function<void(Accessibility&)>& change) {
    View result = v;
    change(result.mutableNode().accessibility);
    return result;
}

View help(const View& v, std::string text) {
    View result = v;
    result.mutableNode().help = std::move(text);
    return result;
}

View onSizeChange(const View& v, std::function<void(Size)> action) { return wrapNode<SizeReaderNode>(v, std::move(action)); }

// When disabled, v comes back as it is, so a textSelection(true) already applied inside it stays.
// The cursor goes outside the selectable node and covers all of it.
View textSelection(const View& v, bool enabled) {
    if (!enabled) return v;
    return View(std::make_shared<SelectableTextNode>(v.node())).cursor(PointerShape::iBeam);
}

} // namespace modify

} // namespace orvane::platform::ui
