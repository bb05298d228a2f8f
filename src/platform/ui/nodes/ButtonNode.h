#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/nodes/InteractiveNode.h"

namespace orvane::platform::ui {

// What a button's body is made from, its label aside. Made again for the same face, the body
// would be the same: a control keeps the one it has, so the label below keeps what it measured.
struct ButtonFace {
    bool isPressed, isHovered, isEnabled, isFocused, showsFocusRing;
    ButtonRole role;
    ControlSize controlSize;
    std::optional<Paint> tint;
    std::shared_ptr<const ButtonStyle> style;

    ButtonFace(const ButtonConfiguration& c, std::shared_ptr<const ButtonStyle> s)
        : isPressed(c.isPressed), isHovered(c.isHovered), isEnabled(c.isEnabled), isFocused(c.isFocused), showsFocusRing(c.showsFocusRing),
          role(c.role), controlSize(c.controlSize), tint(c.tint), style(std::move(s)) {}
    bool operator==(const ButtonFace&) const = default;
};

class ButtonNode final : public NodeBase<ButtonNode, InteractiveNode> {
public:
    bool runsProgramCode() const override { return true; }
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
    std::optional<ButtonFace> shown_;
    NodePtr label_;
    std::function<void()> action_;
    ButtonRole role_;
};

} // namespace orvane::platform::ui
