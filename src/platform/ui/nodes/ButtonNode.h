#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/nodes/InteractiveNode.h"

namespace orvane::platform::ui {

class ButtonNode final : public NodeBase<ButtonNode, InteractiveNode> {
public:
    ButtonNode(NodePtr label, std::function<void()> action, ButtonRole role);
    const char* kindName() const override { return "Button"; }
    ButtonRole role() const { return role_; }

    bool acceptsPress() const override { return true; }
    void pressEnded(ViewGraph& graph, const PointerInput& input) override;
    bool tracksHover() const override { return true; }
    void hoverChanged(ViewGraph& graph, bool inside) override;
    bool isFocusable() const override { return true; }
    bool keyDown(ViewGraph& graph, const KeyEvent& event) override;
    bool activate(ViewGraph& graph) override;

protected:
    void resolveContent(ResolveContext& context) override;

private:
    NodePtr label_;
    std::function<void()> action_;
    ButtonRole role_;
};

} // namespace orvane::platform::ui
