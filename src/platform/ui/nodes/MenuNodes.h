#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Picker.h"
#include "platform/ui/nodes/ButtonNode.h"
#include "platform/ui/nodes/InteractiveNode.h"

#include <functional>
#include <tuple>
#include <vector>

namespace orvane::platform::ui {

// A button that opens a pop-up menu. `face` builds what it shows from the button's state (its
// label is left empty: the face knows what to show).
class MenuButtonNode final : public NodeBase<MenuButtonNode, InteractiveNode> {
public:
    MenuButtonNode(std::function<View(const ButtonConfiguration&)> face, std::vector<MenuItem> items);
    const char* kindName() const override { return "Menu"; }
    const std::vector<MenuItem>& items() const { return items_; }
    bool isOpen() const;

    bool acceptsPress() const override { return isEnabled(); }
    void pressBegan(ViewGraph& graph, const PointerInput& input) override;
    bool isFocusable() const override { return true; }
    bool keyDown(ViewGraph& graph, const KeyEvent& event) override;
    bool activate(ViewGraph& graph) override;
    // Opens it as a key does: focused, its first item lit.
    bool openFromKeyboard(ViewGraph& graph);
    std::optional<PresentationRequest> presentation(ViewGraph& graph) override;
    bool isFollowedAfterUpdates() const override { return true; }

protected:
    void resolveContent(ResolveContext& context) override;

private:
    std::optional<ButtonFace> shown_;
    std::function<View(const ButtonConfiguration&)> face_;
    std::vector<MenuItem> items_;
};

// A segmented picker: one focusable control whose segments take clicks; Left/Right step the
// selection.
class SegmentedPickerNode final : public NodeBase<SegmentedPickerNode, InteractiveNode> {
public:
    SegmentedPickerNode(std::string title, std::vector<PickerItem> items, int selected, std::function<void(int)> select);
    const char* kindName() const override { return "Picker"; }
    bool isFocusable() const override { return true; }
    bool keyDown(ViewGraph& graph, const KeyEvent& event) override;
    bool adjust(ViewGraph& graph, AccessibilityAdjustment adjustment) override;
    // Its value counts the choices from 0.
    bool setValue(ViewGraph& graph, double index) override;

protected:
    void resolveContent(ResolveContext& context) override;

private:
    void choose(ViewGraph* graph, int index) const;
    // The ring, the dimming and the graph its body was last made for (the segments never change).
    std::optional<std::tuple<bool, bool, const ViewGraph*>> shown_;
    std::string title_;
    std::vector<PickerItem> items_;
    int selected_;
    std::function<void(int)> select_;
};

// The content of an open menu: rows with a keyboard highlight. `choose` closes the menu and runs
// the item.
// `across`: Left (-1) or Right (+1) in the panel, to the menu beside it in a menu bar; `litFirst`:
// the first choosable item is lit from the start (a menu opened from the keyboard).
View MenuPanel(std::vector<MenuItem> items, std::function<void(std::size_t)> choose, double minimumWidth = 0,
               std::function<bool(int)> across = {}, bool litFirst = false);

// The menus of a menu bar, in order: a group (its children contained) whose controls are two or
// more menus and nothing else. Empty for any other node.
std::vector<MenuButtonNode*> menuBarMenus(Node& group);
// The menu bar around `menu`, if it stands in one.
Node* menuBarAround(const Node& menu);
// The first menu bar below `root`, in tree order.
Node* firstMenuBar(Node& root);

} // namespace orvane::platform::ui
