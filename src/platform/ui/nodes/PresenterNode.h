/*
 * Declares a node wrapped round one child that holds what a presentation is made from: the kind,
 * the binding, the edge, a title, a callback for closing and the content as a closure rather than
 * a finished view. The graph asks through presentation(), whose result may be empty.
 */
#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/nodes/InteractiveNode.h"

#include <functional>
#include <string>

namespace orvane::platform::ui {

// `.alert`, `.confirmationDialog`, `.sheet`, `.popover`: asks for a presentation while its
// binding is true.
class PresenterNode final : public NodeBase<PresenterNode, InteractiveNode> {
public:
    PresenterNode(NodePtr child, PresentationKind kind, Binding<bool> isPresented, std::function<View()> content, Edges edge,
                  std::function<void()> onClosed, std::string title = {});
    const char* kindName() const override { return "Presenter"; }
    std::optional<PresentationRequest> presentation(ViewGraph& graph) override;
    bool isFollowedAfterUpdates() const override { return true; }

private:
    PresentationKind kind_;
    Binding<bool> isPresented_;
    std::function<View()> content_;
    Edges edge_;
    std::function<void()> onClosed_;
    std::string title_;
};

} // namespace orvane::platform::ui
