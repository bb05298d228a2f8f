#pragma once

#include "platform/scene/Action.h"
#include "platform/scene/AffineTransform.h"
#include "platform/scene/Point.h"
#include "platform/scene/Rect.h"
#include "platform/scene/UserValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::scene {

class Scene;
struct RunningAction;

enum class NodeKind { plain, sprite, shape, crop, scene };

// A node of the scene graph. A plain node draws nothing itself; it places, scales and fades its
// children. Nodes are shared (`std::shared_ptr`); a parent owns its children, a child knows its
// parent without owning it. Main thread only.
//
// Drawing order: a node's global z is the sum of its own and all its ancestors' z positions;
// lower global z draws first, and nodes of equal global z draw in tree order (a parent before its
// children, children in order).
class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::shared_ptr<Node> make(std::string name = {});

    NodeKind kind() const { return kind_; }
    // A number unique to this node for the life of the process.
    std::uint64_t serial() const { return serial_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    Point position() const { return position_; }
    void setPosition(Point position);
    double zPosition() const { return zPosition_; }
    void setZPosition(double z);
    double xScale() const { return xScale_; }
    double yScale() const { return yScale_; }
    // −1 mirrors.
    void setXScale(double scale);
    void setYScale(double scale);
    void setScale(double scale);
    // Multiplies down the tree: a child at 0.5 under a parent at 0.5 draws at 0.25.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    // A hidden node draws nothing, nor do its descendants, and none of them is hit.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    // A paused node's actions, and those of its descendants, stand still.
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

    // Free-form entries for the program's own bookkeeping; the scene never reads them.
    UserData& userData() { return userData_; }
    const UserData& userData() const { return userData_; }
    const UserValue* userValue(std::string_view key) const;

    // Tree.
    Node* parent() const { return parent_; }
    // The scene at the root of this node's tree, if any.
    Scene* scene() const;
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    // Adding a node that already has a parent, a scene, the node itself or one of its ancestors
    // throws std::invalid_argument.
    void addChild(std::shared_ptr<Node> child);
    // At `index`, or at the end when the index is past it.
    void insertChild(std::shared_ptr<Node> child, size_t index);
    void removeFromParent();
    void removeAllChildren();
    // The first direct child with that name.
    std::shared_ptr<Node> childNamed(std::string_view name) const;
    std::optional<size_t> indexOfChild(const Node& child) const;
    bool isDescendant(const Node& ancestor) const;

    // Geometry. The node's transform maps its own coordinates into its parent's: scale, then
    // move to `position`.
    AffineTransform transform() const;
    // From this node's coordinates to the scene's (or to the root's when not in a scene).
    AffineTransform sceneTransform() const;
    Point convertToScene(Point local) const { return sceneTransform().apply(local); }
    // What the node itself draws, in its own coordinates; empty for plain and crop nodes.
    virtual Rect localBounds() const { return {}; }
    // The node's content in its parent's coordinates (a zero-size rectangle at `position` when it
    // draws nothing itself).
    Rect frame() const;
    // The frames of the node and every visible descendant together, in the parent's coordinates.
    Rect accumulatedFrame() const;

    // Actions run against the scene's clock (`Scene::update`) while the node is in an unpaused
    // scene. A new action starts at the next update.
    void run(const Action& action);
    // Replaces (stops) an action running under the same key.
    void run(const Action& action, const std::string& key);
    void removeAction(std::string_view key);
    void removeAllActions();
    bool hasActions() const;
    // Whether this node or one below it (children, not masks) has actions: a scene's update
    // passes by the subtrees where nothing runs.
    bool hasActionsInSubtree() const { return nodesWithActions_ > 0; }
    bool hasAction(std::string_view key) const;
    // Whether an action that changes the node's appearance is running.
    bool isAnimating() const;

    // Change tracking for the renderer's caches: `version` counts changes of the node's own
    // appearance, `subtreeVersion` changes anywhere in its subtree (including its mask).
    std::uint64_t version() const { return version_; }
    std::uint64_t subtreeVersion() const { return subtreeVersion_; }

protected:
    explicit Node(NodeKind kind);
    // Call from every setter that changes what the node draws.
    void changed();
    // A structural change below this node (children added, removed, reordered, a mask swapped).
    void subtreeChanged();

private:
    friend class Scene;
    friend class CropNode;
    std::optional<Rect> accumulatedLocalFrame() const;
    // Counts, in this node and every ancestor, `delta` more nodes with actions below them.
    void countNodesWithActions(std::ptrdiff_t delta);
    // After its actions changed: counts it in or out where it started or stopped having any.
    void recountActions(bool had);

    NodeKind kind_;
    std::uint64_t serial_;
    std::uint64_t version_ = 0;
    std::uint64_t subtreeVersion_ = 0;
    std::string name_;
    Point position_;
    double zPosition_ = 0;
    double xScale_ = 1;
    double yScale_ = 1;
    double alpha_ = 1;
    bool hidden_ = false;
    bool paused_ = false;
    UserData userData_;
    std::vector<std::shared_ptr<Node>> children_;
    Node* parent_ = nullptr;
    Node* maskOwner_ = nullptr;
    std::vector<std::shared_ptr<RunningAction>> actions_;
    // Nodes in its subtree, itself included, that have actions.
    std::size_t nodesWithActions_ = 0;
};

using NodePtr = std::shared_ptr<Node>;

} // namespace orvane::platform::scene
