#pragma once

#include "platform/ui/Accessibility.h"
#include "platform/ui/Alignment.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ProposedSize.h"
#include "platform/ui/ViewID.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::ui {

class DrawContext;
class ResolveContext;
class Node;
namespace detail {
class DamageTracker;
}
using NodePtr = std::shared_ptr<Node>;

enum class NodeKind {
    empty,
    component,
    layout,          // stacks, grids, flow and custom layouts
    spacer,
    divider,
    text,
    shape,
    image,
    symbol,
    canvas,          // custom drawing with a Cairo context (hosts the scene layer)
    geometryReader,
    viewThatFits,
    modifier,        // a single-child wrapper (padding, frame, effects, environment…)
    control,         // interactive nodes
};

// One element of the built view tree. A view's body produces nodes; the graph resolves them
// (identity, environment, component bodies), lays them out with the proposal protocol (a parent
// proposes a size, the child chooses its size, the parent places it) and draws them.
//
// Frames are in the root's coordinates, before render-only transforms (offset, rotation, scale).
class Node : public std::enable_shared_from_this<Node> {
public:
    Node() = default;
    Node(const Node& other);
    Node& operator=(const Node&) = delete;
    // Children that outlive it no longer name it as their parent: a parent pointer is always
    // either a live node or none.
    virtual ~Node();

    virtual NodeKind kind() const = 0;
    virtual const char* kindName() const = 0;
    // A fresh copy of this node (children shared) for a node that appears twice in one tree.
    virtual NodePtr clone() const = 0;

    // --- Traits set by modifiers on the outermost node of a view.
    std::optional<double> layoutPriority;
    Accessibility accessibility;
    std::optional<ViewID> id;
    std::optional<std::string> help;
    std::shared_ptr<const AccessibilityActions> accessibilityActions;

    // Whether the size this node chooses and where it puts its children follow only from what it
    // was resolved with, its children and the proposal. A node that also reads something that
    // moves between builds (an edit, rows measured on the way, content built while placed) says
    // no, and so is measured and placed again at every layout, with the path above it. One whose
    // size stands and only its placement moves (a scroll offset) asks `placeAgainAtNextLayout`.
    virtual bool layoutFollowsContent() const { return true; }
    // Nothing below this node changed in the last build of its graph (each node was resolved
    // where it was, with the same environment and the same children, or kept whole unvisited),
    // and none below moves on its own: it answers proposals with the sizes it gave before, and
    // placed where it was, keeps its children's frames.
    bool isSteady() const;

    // Whether its drawing follows what the graph holds besides what it was built with (the
    // pointer, the keyboard focus, an edit): such a node is compared for damage whenever a build
    // resolves it, where others are compared only when they changed or were placed anew.
    virtual bool drawsGraphState() const { return false; }

    // Layout priority as a stack sees it; wrappers pass their child's through.
    virtual double effectiveLayoutPriority() const { return layoutPriority.value_or(0); }
    // Empty views take no place and no spacing in stacks.
    virtual bool isEmpty() const { return false; }
    virtual bool isSpacer() const { return false; }

    // --- Tree, valid once resolved.
    Node* parent() const { return parent_; }
    const std::vector<NodePtr>& children() const { return children_; }
    std::uint64_t identity() const { return identity_; }
    const Environment& environment() const;
    const std::shared_ptr<const Environment>& sharedEnvironment() const { return environment_; }

    // Called by the graph (and by parents for their children) on every build that visits it.
    // `inPlace`: the node sits at the same place under the same parent as when it was last
    // resolved, with nothing in between that took it elsewhere.
    void resolve(ResolveContext& context, bool inPlace = false);
    // The node is kept as it is in build `pass` of `graph`, unvisited, as the child at `index` of
    // `parent` (a view's content that nothing changed in).
    void keepAs(Node& parent, std::size_t index, const void* graph, std::uint64_t pass);
    // The node now sits as the child at `index` of `parent` where another copy of its parent held
    // it (the content of a view that was copied).
    void adopt(Node& parent, std::size_t index) {
        parent_ = &parent;
        slot_ = index;
    }
    // A change below this node (or at it) must be visited in build `pass`: it marks the path up.
    void markPath(std::uint64_t pass);
    // Where it puts its children moved on its own (a scroll offset, indicators that fade), its
    // size did not: it and the path above are placed again at the next layout, their sizes kept.
    void placeAgainAtNextLayout();
    // What it lays out follows something `around` (one of the nodes above it) holds, which moved
    // while its own frame stood (the part of a list a scroll view shows): it and the nodes up to
    // `around` are placed again in this layout, when `around` places them.
    void placeAgainWithin(const Node& around);
    bool onPath(std::uint64_t pass) const { return pathMark_ == pass; }

    // --- Layout.
    // The size this node chooses for a proposal; remembered for the current layout pass.
    Size sizeThatFits(ProposedSize proposal);
    // Commits the frame chosen for `proposal` (the parent passes the proposal it measured with).
    void place(const Rect& frame, ProposedSize proposal);
    const Rect& frame() const { return frame_; }
    // Guides this node defines itself (text baselines, custom guides); none means the default.
    virtual std::optional<double> explicitGuide(VerticalAlignment, Size) { return std::nullopt; }
    virtual std::optional<double> explicitGuide(HorizontalAlignment, Size) { return std::nullopt; }
    double guide(VerticalAlignment a, Size s) { return explicitGuide(a, s).value_or(defaultGuide(a, s.height)); }
    double guide(HorizontalAlignment a, Size s) { return explicitGuide(a, s).value_or(defaultGuide(a, s.width)); }

    // --- Drawing and hit-testing.
    virtual void draw(DrawContext& context) const;
    // The topmost node that takes a hit at `point` (root coordinates), or null.
    virtual Node* hitTest(Point point);

    // --- Damage: which part of the window a change of this node repaints.
    // A value that changes whenever the node's own drawing (not its children's) changes; none
    // when the node cannot tell, so it counts as changed at every update. A node that draws only
    // its children draws nothing of its own.
    virtual std::optional<std::uint64_t> drawSignature() const { return 0; }
    // Where its own drawing may reach: the frame, grown by strokes, caps and glyph overhang.
    virtual Rect drawExtent() const { return frame_; }
    // The node changes how everything below it is drawn (opacity, clip, transform, shadow): a
    // change of its signature repaints its whole subtree.
    virtual bool drawsSubtree() const { return false; }
    // Nothing below it shows (faded out entirely): what changes there repaints nothing until it
    // shows again, and then repaints its whole subtree.
    virtual bool hidesSubtree() const { return false; }
    // What it draws over its children that changes on its own (a scroll view's fading
    // indicators): a value for that drawing and where it lies. A change repaints only that area.
    struct Overlay {
        std::uint64_t signature = 0;
        Rect extent;
    };
    virtual std::optional<Overlay> overlay() const { return std::nullopt; }
    // Its own drawing as cells that change one by one (the characters of a counting text): a value
    // for everything the cells share (place, font, paint) and each cell's area and drawing. Between
    // two drawings with the same shared value and as many cells, only the cells that differ
    // repaint. None when its drawing does not split this way.
    struct DrawCell {
        Rect extent;
        std::uint64_t signature = 0;
        bool operator==(const DrawCell&) const = default;
    };
    struct DrawCells {
        std::uint64_t shared = 0;
        std::vector<DrawCell> cells;
    };
    virtual std::optional<DrawCells> drawCells() const { return std::nullopt; }
    // Where a rectangle of its subtree's drawing ends up (transforms, shadows, blur).
    virtual Rect mapSubtreeRect(const Rect& r) const { return r; }
    // Where the drawing of this node and everything below it may reach, in root points, as the
    // graph found it after the last layout; none while the subtree has been placed since.
    const std::optional<Rect>& subtreeReach() const { return subtreeReach_; }

    // Each update of a graph starts a new moment; a node resolved or placed anew since the damage
    // tracker last looked (`changedSince`) is compared again, the rest keep what it recorded.
    static void beginUpdate();
    static std::uint64_t updateMoment();
    bool changedSince(std::uint64_t moment) const { return dirtyStamp_ > moment; }
    // Its drawing moved on its own in this update (an animation of how much of a stroke shows),
    // with no new layout: the damage tracker compares it, and the nodes above it, again.
    void markDrawingMoved();

    // Starts a new layout pass: every remembered size is forgotten, except those of subtrees
    // measured under the same `epoch` that still answer as they did (a graph takes a new one
    // whenever its sizes may have moved without a build, as while an animation runs).
    static void beginLayoutPass(std::uint64_t epoch = 0);
    static std::uint64_t newLayoutEpoch();
    // The epoch of the current (or last) layout pass.
    static std::uint64_t layoutEpoch();

protected:
    // Made anew in the place of `previous` (the node of the same identity in the tree this build
    // replaces): what it kept to draw faster, which depends on nothing the build may change
    // unchecked, can be taken over. Called before `resolveContent`.
    virtual void takeOver(const Node& previous) { (void)previous; }
    virtual void resolveContent(ResolveContext& context);
    virtual Size measure(ProposedSize proposal) = 0;
    // Whether this node, which something below changed in this build, still answers its parent as
    // in its last layout (the same sizes for the same proposals, the same guides, the same
    // emptiness and priority): by default when it was not made anew, kept its children, and each
    // child that changed still answers as before. Then the nodes above it keep their sizes too,
    // and a clock whose digits change measures only its own text again.
    virtual bool answersAsBefore();
    // Its `layoutFollowsContent` changed since it was resolved (a list whose rows have all been
    // measured): it and the nodes above it are laid out again at every layout only while some
    // node below them still asks for it.
    void layoutFollowsContentChanged();
    // Asks itself again what it was asked since its sizes were last forgotten, and tells whether
    // every answer comes out as it did.
    bool reanswersAlike();
    // Remembers a guide it was asked for, so that a change below can be checked against it.
    void noteGuide(int alignment, Size size, std::optional<double> value);
    // The build of its graph that last resolved it.
    std::uint64_t buildPass() const;
    virtual void placeContent(const Rect& frame, ProposedSize proposal);
    void drawChildren(DrawContext& context) const;
    Node* hitTestChildren(Point point);

    std::vector<NodePtr> children_;

private:
    friend class ResolveContext;
    friend class detail::DamageTracker;
    Node* parent_ = nullptr;
    std::uint64_t identity_ = 0;
    // The graph whose build last resolved this node, and which build: a node met again in a later
    // build of the same graph is resolved where it is; one already placed in this build, or in
    // another graph's tree, is copied.
    const void* resolvedBy_ = nullptr;
    std::uint64_t resolvedPass_ = 0;
    // Which child of its parent the node was resolved as.
    std::size_t slot_ = 0;
    // The last build of its graph in which something at or below it changed; whether something
    // below lays itself out anew at every layout (`layoutFollowsContent` false).
    std::uint64_t changedPass_ = 0;
    bool volatile_ = true;
    std::uint64_t pathMark_ = 0;
    std::uint64_t dirtyStamp_ = 0;
    // The proposal of the last placement, while its frame stands.
    std::optional<ProposedSize> placedWith_;
    std::uint64_t placedEpoch_ = 0;
    std::shared_ptr<const Environment> environment_;
    Rect frame_;
    mutable std::optional<Rect> subtreeReach_;

    // Sets up what it remembers for the current layout pass; whether it kept what it had.
    bool enterLayoutPass();

    struct Measured {
        ProposedSize proposal;
        Size size;
    };
    struct GuideAsked {
        int alignment = 0;   // horizontal ones first, then vertical ones from 8
        Size size;
        std::optional<double> value;
    };
    std::uint64_t memoPass_ = 0;
    std::uint64_t memoEpoch_ = 0;
    // The last build in which it was made anew or its children came or went, and the build its
    // remembered sizes were measured in.
    std::uint64_t reshapedPass_ = 0;
    std::uint64_t measuredBuild_ = 0;
    bool memoKept_ = false;
    // Some of what it was asked since its sizes were last forgotten was let go (too many
    // proposals), so it cannot tell by asking itself again whether it answers as before.
    bool memoPartial_ = false;
    // Every proposal since its sizes were last forgotten is remembered: stacks ask each child for
    // its least, most and offered size along both axes, level by level, and a short memory would
    // measure whole subtrees again many times over; the parent's sizes rest on all of them.
    std::vector<Measured> memo_;
    std::vector<GuideAsked> guides_;
};

// A node of one concrete type that copies itself.
template <class Derived, class Base = Node>
class NodeBase : public Base {
public:
    using Base::Base;
    NodePtr clone() const override { return std::make_shared<Derived>(static_cast<const Derived&>(*this)); }
};

// A single-child wrapper that is transparent unless it overrides something.
class ModifierNode : public Node {
public:
    explicit ModifierNode(NodePtr child) { children_.push_back(std::move(child)); }
    NodeKind kind() const override { return NodeKind::modifier; }
    Node& child() const { return *children_.front(); }

    double effectiveLayoutPriority() const override;
    std::optional<double> explicitGuide(VerticalAlignment a, Size s) override { return child().explicitGuide(a, s); }
    std::optional<double> explicitGuide(HorizontalAlignment a, Size s) override { return child().explicitGuide(a, s); }

protected:
    Size measure(ProposedSize proposal) override { return child().sizeThatFits(proposal); }
    void placeContent(const Rect& frame, ProposedSize proposal) override { child().place(frame, proposal); }
};

} // namespace orvane::platform::ui
