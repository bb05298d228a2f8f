#pragma once

#include "platform/ui/Animation.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace orvane::platform::ui {

class Node;
namespace detail {
class GraphState;
}

// Carried down the tree while a build resolves it: the graph, the environment in force, the
// identity of the position being resolved and the axis of the nearest stack (spacers and
// dividers take their direction from it).
class ResolveContext {
public:
    ResolveContext(detail::GraphState& graph, std::shared_ptr<const Environment> environment, std::uint64_t identity);

    detail::GraphState& graph() const { return *graph_; }
    const std::shared_ptr<const Environment>& environment() const { return environment_; }
    std::uint64_t identity() const { return identity_; }
    std::optional<Axis> stackAxis() const { return stackAxis_; }
    // The animation that changes made in this build move under (none: they land at once).
    const std::optional<Animation>& animation() const { return animation_; }

    ResolveContext withEnvironment(std::shared_ptr<const Environment> environment) const;
    ResolveContext withStackAxis(std::optional<Axis> axis) const;
    ResolveContext withIdentity(std::uint64_t identity) const;
    ResolveContext withAnimation(std::optional<Animation> animation) const;

    // Resolves the child at `index` of `parent` and returns the node to keep in the tree. A node
    // already placed in this build (shared between places) or in another graph's tree is copied
    // first, so each position of a tree owns its node; one kept from the last build is resolved
    // where it is. A null child becomes an empty node.
    std::shared_ptr<Node> resolveChild(Node& parent, std::shared_ptr<Node> child, std::size_t index) const;

private:
    detail::GraphState* graph_;
    std::shared_ptr<const Environment> environment_;
    std::uint64_t identity_;
    std::optional<Axis> stackAxis_;
    std::optional<Animation> animation_;
};

} // namespace orvane::platform::ui
