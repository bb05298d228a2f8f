// Menu buttons, pop-up menus and pickers.

#include "platform/ui/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Picker.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/detail/ControlPalette.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/detail/Interaction.h"
#include "platform/ui/nodes/MenuNodes.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <utility>

namespace orvane::platform::ui {

using detail::ControlPalette;

namespace {

using detail::plain;

// A small chevron pointing down (and, for pop-up buttons, a second one pointing up above it).
View chevrons(bool both) {
    // Points are fractions of the frame, so the shape scales with it. In the 7 by 11 frame the
    // upper chevron rises from y 4.18 to its tip at 1.1, and the lower one mirrors it from 6.82 to
    // 9.9.
    return Shape::custom([both](const Rect& r) {
               Path p;
               double w = r.width / 2, cx = r.midX();
               if (both) {
                   p.moveTo({cx - w, r.y + r.height * 0.38});
                   p.lineTo({cx, r.y + r.height * 0.1});
                   p.lineTo({cx + w, r.y + r.height * 0.38});
                   p.moveTo({cx - w, r.y + r.height * 0.62});
                   p.lineTo({cx, r.y + r.height * 0.9});
                   p.lineTo({cx + w, r.y + r.height * 0.62});
               } else {
                   p.moveTo({cx - w, r.y + r.height * 0.3});
                   p.lineTo({cx, r.y + r.height * 0.7});
                   p.lineTo({cx + w, r.y + r.height * 0.3});
               }
               return p;
           })
        .stroke(ControlPalette::secondaryLabel(), StrokeStyle{.lineWidth = 1.4, .cap = LineCap::round, .join = LineJoin::round})
        .frame(7, both ? 11 : 6);
}

// The bordered face of menu and pop-up buttons.
View borderedFace(View label, bool both, const ButtonConfiguration& c) {
    // The ring overlay below stays in the tree at opacity 0 when it isn't wanted, so the face has
    // the same structure with and without focus. Its negative padding puts the line outside the
    // border.
    bool ring = c.isFocused && c.showsFocusRing;
    return HStack(8, {label.lineLimit(1), chevrons(both)})
        .foreground(ControlPalette::label())
        .padding(EdgeInsets{3, 9, 3, 7})
        .frame({.minHeight = 22})
        .background(RoundedRectangle(6).fill(c.isPressed ? ControlPalette::controlFillPressed() : ControlPalette::controlFill()))
        .overlay(RoundedRectangle(6).strokeBorder(ControlPalette::controlBorder(), 1))
        .overlay(RoundedRectangle(9).stroke(ControlPalette::accent().opacity(ring ? 0.55 : 0), 3).padding(-2.5))
        .contentShape(RoundedRectangle(6))
        .opacity(c.isEnabled ? 1 : 0.45);
}

// The content of an open menu. `choose` gets an index into `items`, separators and headings
// included, so that list must be the one the receiver indexes. `across` is set for a menu in a
// menu bar and takes 1 or -1 for Right or Left; `litFirst` asks for a highlighted row at the
// start.
struct MenuPanelView {
    std::vector<MenuItem> items;
    std::function<void(std::size_t)> choose;
    double minimumWidth = 0;
    std::function<bool(int)> across;
    bool litFirst = false;

    // Titles line up: with an icon on any row, rows without one keep its place empty.
    bool hasIcons() const {
        return std::any_of(items.begin(), items.end(), [](const MenuItem& m) { return m.dot || m.symbol; });
    }

    // Builds the row for one action item. `highlight` holds an index into `items`, or -1 for none;
    // the handlers capture the state itself, so hover and keys move the same highlight.
    View row(std::size_t i, const State<int>& highlight) const {
        const MenuItem& item = items[i];
        bool choosable = item.isChoosable();
        bool lit = choosable && highlight.get() == static_cast<int>(i);
        // The order of the tests matters: an item that can't be chosen stays grey whatever its
        // role, and a lit destructive item takes the colour meant for the accent background
        // instead of red.
        Paint ink = !choosable ? Paint(ControlPalette::tertiaryLabel())
                    : lit ? Paint(ControlPalette::onAccent())
                    : item.role == ButtonRole::destructive ? Paint(ControlPalette::destructive())
                                                           : Paint(ControlPalette::label());
        // An unchecked item gets the same mark at opacity 0, which keeps the 12-point margin so
        // that checked and unchecked titles start at the same place.
        View mark = Image::symbol("checkmark").font(Font::system(10, FontWeight::bold)).opacity(item.checked ? 1 : 0).frame({.width = 12});
        View icon;
        // A dot wins over a symbol when an item has both. Either sits in a 14-point column, the
        // same width as the clear filler; with no icons in the menu the view stays empty and takes
        // no column.
        if (item.dot) icon = Circle().fill(*item.dot).frame(9, 9).frame({.width = 14});
        else if (item.symbol) icon = Image::symbol(*item.symbol).font(Font::system(12)).frame({.width = 14});
        else if (hasIcons()) icon = View(Color::clear()).frame(14, 1);
        std::vector<View> lines{Text(item.title).lineLimit(1)};
        if (item.subtitle)
            lines.push_back(Text(*item.subtitle).font(Font::system(11)).foreground(lit ? Paint(Color::white(1, 0.8)) : Paint(ControlPalette::secondaryLabel())).lineLimit(1));
        std::vector<View> parts{mark, icon, VStack(HorizontalAlignment::leading, 1, ViewList(lines)), Spacer(12)};
        // The keys that choose the item stand at its right, as desktop menus show them.
        if (item.shortcut)
            parts.push_back(Text(*item.shortcut).lineLimit(1).foreground(!choosable ? Paint(ControlPalette::tertiaryLabel())
                                                                         : lit ? Paint(Color::white(1, 0.8))
                                                                               : Paint(ControlPalette::secondaryLabel())));
        // The content shape is the full rectangle, so hover and clicks also count in the empty
        // space beside the title and in the 5-point margins outside the rounded highlight.
        View face = HStack(6, ViewList(parts))
                        .font(Font::system(13))
                        .foreground(ink)
                        .padding(EdgeInsets{3, 7, 3, 10})
                        .frame({.maxWidth = infinity, .minHeight = 22, .alignment = Alignment::leading()})
                        .background(RoundedRectangle(5).fill(lit ? ControlPalette::accent() : Color::clear()).padding(Edges::horizontal, 5))
                        .contentShape(Rectangle());
        int index = static_cast<int>(i);
        // On leaving, the highlight is cleared only if it is still on this row. Going from row 2
        // to row 3, the entry into 3 may be reported before the exit from 2, and the highlight
        // must then stay on 3.
        View result = face.onHover([highlight, index, choosable](bool inside) {
            if (inside && choosable) highlight.set(index);
            else if (!inside && highlight.get() == index) highlight.set(-1);
        });
        // Copied so that the handlers hold the callback itself and don't depend on this view value
        // still existing when they run.
        auto chooseItem = choose;
        if (choosable) result = result.onTapGesture([chooseItem, i] { chooseItem(i); });
        // The row is read as one element named by its title, not as separate mark, icon and texts.
        // What that hides is given back below as hint, traits and shortcut.
        result = result.accessibilityElement(AccessibilityChildren::ignore).accessibilityLabel(item.title).accessibilityAddTraits(AccessibilityTrait::button);
        // The second line tells the item apart (a project's sessions and open tasks): read after its name.
        if (item.subtitle) result = result.accessibilityHint(*item.subtitle);
        // Two different things are told apart here: `selected` is the check mark, `current` is the
        // highlight that moves with the pointer and keys.
        if (item.checked) result = result.accessibilityAddTraits(AccessibilityTrait::selected);
        if (lit) result = result.accessibilityAddTraits(AccessibilityTrait::current);
        if (item.shortcut) result = modify::accessibility(result, [&](Accessibility& a) { a.keyShortcut = item.shortcut; });
        if (choosable) result = result.accessibilityAction([chooseItem, i] { chooseItem(i); });
        // An item that cannot be chosen now reads as unavailable, as it looks.
        return result.disabled(!choosable);
    }

    // Builds one view per item and handles the keys for the whole panel. The highlight chosen here
    // is the starting value; hover and the key handler change it from then on.
    View body(Context& context) const {
        // Stays -1, nothing lit, when `litFirst` is off or no item can be chosen: both loops test
        // `litFirst` in their condition.
        int first = -1;
        for (std::size_t i = 0; litFirst && first < 0 && i < items.size(); ++i)
            if (items[i].isChoosable()) first = static_cast<int>(i);
        // A pop-up list of choices opens on the one chosen, as a combo box does; a menu of the
        // bar on its first item, whatever it ticks.
        for (std::size_t i = 0; litFirst && !across && i < items.size(); ++i)
            if (items[i].isChoosable() && items[i].checked) {
                // Overrides the first choosable item found above. With items A, B (checked) and C,
                // the first loop gives 0 and this one gives 1. A checked item that can't be chosen
                // is passed over.
                first = static_cast<int>(i);
                break;
            }
        auto highlight = context.state<int>(first);
        std::vector<View> rows;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const MenuItem& item = items[i];
            if (item.kind == MenuItem::Kind::separator) {
                rows.push_back(Rectangle().fill(ControlPalette::separator()).frame({.height = 1}).padding(EdgeInsets{5, 10, 5, 10}));
            } else if (item.kind == MenuItem::Kind::heading) {
                // The 25 points on the leading side line the heading up with the rows' content: 7
                // of row padding, 12 for the check mark and 6 of stack spacing.
                rows.push_back(Text(item.title).font(Font::system(11, FontWeight::semibold)).foreground(ControlPalette::secondaryLabel())
                                   .padding(EdgeInsets{4, 25, 2, 12})
                                   .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
                                   .accessibilityAddTraits(AccessibilityTrait::header));
            } else {
                // The index counts separators and headings too, since it is used to look up
                // `items` and is what `choose` receives.
                rows.push_back(row(i, highlight));
            }
        }
        // The key handler works on its own copies, for the same reason as the row handlers.
        auto all = items;
        auto chooseItem = choose;
        auto beside = across;
        return VStack(0, ViewList(rows))
            .frame({.minWidth = std::max(100.0, minimumWidth), .alignment = Alignment::leading()})
            .onKeyPress([highlight, all, chooseItem, beside](const KeyEvent& k) {
                // Returning false reports the key as not handled; true, further down, reports it
                // as used even where nothing changed.
                if (!plain(k.modifiers)) return false;
                int n = static_cast<int>(all.size());
                // The range is tested before the item is read, so -1 for no highlight can be
                // passed in and simply gives false.
                auto choosable = [&](int i) { return i >= 0 && i < n && all[static_cast<std::size_t>(i)].isChoosable(); };
                int h = highlight.get();
                if (k.keysym == display::keys::down || k.keysym == display::keys::up) {
                    // Past either end the arrows go round to the other, as desktop menus do.
                    int step = k.keysym == display::keys::down ? 1 : -1;
                    // With nothing lit the search starts just outside the list. For 4 items, Down
                    // starts at -1 and tries 0 first; Up starts at 4 and tries 3 first.
                    int i = choosable(h) ? h : step > 0 ? -1 : n;
                    // At most one full round, so a menu with nothing to choose ends the search,
                    // and a single choosable item is found again on the last try.
                    for (int tries = 0; tries < n; ++tries) {
                        // In C++ the remainder of a negative number is negative, hence the added
                        // `n`: from 0 with step -1 and 4 items, -1 % 4 is -1, plus 4 is 3. With no
                        // items the loop doesn't run, so there is no division by zero.
                        i = ((i + step) % n + n) % n;
                        if (choosable(i)) {
                            highlight.set(i);
                            break;
                        }
                    }
                    return true;
                }
                // Outside a menu bar `beside` is empty and Left and Right fall through to the end
                // as not handled. Inside one, the answer tells whether a neighbouring menu opened.
                if ((k.keysym == display::keys::left || k.keysym == display::keys::right) && beside)
                    return beside(k.keysym == display::keys::right ? 1 : -1);
                if (k.keysym == display::keys::returnKey || k.keysym == display::keys::keypadEnter || k.keysym == display::keys::space) {
                    // With nothing lit, Return and Space choose nothing but still count as
                    // handled.
                    if (choosable(h)) chooseItem(static_cast<std::size_t>(h));
                    return true;
                }
                // A typed letter jumps to the next item that starts with it.
                if (k.text.size() == 1 && std::isalnum(static_cast<unsigned char>(k.text[0]))) {
                    // The character functions take values in the unsigned char range. A plain char
                    // can be negative, as the first byte of a non-ASCII title is where char is
                    // signed, so both sides are cast first.
                    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(k.text[0])));
                    // Starts after the highlighted item and ends on it, so typing the same letter
                    // again goes through the matches in turn. With 5 items and 3 lit the order is
                    // 4, 0, 1, 2, 3; with nothing lit it is 0 to 4.
                    for (int step = 1; step <= n; ++step) {
                        int i = ((h < 0 ? -1 : h) + step) % n;
                        const std::string& t = all[static_cast<std::size_t>(i)].title;
                        if (choosable(i) && !t.empty() && std::tolower(static_cast<unsigned char>(t[0])) == c) {
                            highlight.set(i);
                            break;
                        }
                    }
                    return true;
                }
                return false;
            });
    }
};

} // namespace

// An empty `across` means more than no Left and Right: it also lets the panel start on its checked
// item when `litFirst` is set.
View MenuPanel(std::vector<MenuItem> items, std::function<void(std::size_t)> choose, double minimumWidth, std::function<bool(int)> across,
               bool litFirst) {
    return View(MenuPanelView{std::move(items), std::move(choose), minimumWidth, std::move(across), litFirst});
}

namespace {
// Collects focusable controls in tree order. The search doesn't go below a control it has found,
// so whatever a button's label contains isn't counted as a further control.
void collectControls(Node& node, std::vector<Node*>& out) {
    if (auto* i = dynamic_cast<InteractiveNode*>(&node); i && i->isFocusable()) {
        out.push_back(&node);
        return;
    }
    for (auto& child : node.children()) collectControls(*child, out);
}
} // namespace

// Decides whether a group is a menu bar and returns its menus in order, or an empty list if it
// isn't one. The group must keep its children as separate accessibility elements, and its
// focusable controls must be two or more menu buttons and nothing else.
std::vector<MenuButtonNode*> menuBarMenus(Node& group) {
    if (group.accessibility.children != AccessibilityChildren::contain) return {};
    std::vector<Node*> controls;
    collectControls(group, controls);
    std::vector<MenuButtonNode*> menus;
    for (Node* c : controls)
        if (auto* m = dynamic_cast<MenuButtonNode*>(c)) menus.push_back(m);
    // Comparing the two counts finds other controls: three menus and a text field give 4 controls
    // against 3 menus, so that group is no menu bar.
    if (menus.size() < 2 || menus.size() != controls.size()) return {};
    return menus;
}

// The nearest ancestor that sets how its accessibility children are treated decides alone. If that
// one is no menu bar, the answer is null, even if a group further out would qualify.
Node* menuBarAround(const Node& menu) {
    for (Node* n = menu.parent(); n; n = n->parent())
        if (n->accessibility.children) return menuBarMenus(*n).empty() ? nullptr : n;
    return nullptr;
}

namespace {
// The menu `step` places along from `menu` in its menu bar, round from either end.
MenuButtonNode* menuBeside(const MenuButtonNode& menu, int step) {
    Node* bar = menuBarAround(menu);
    if (!bar) return nullptr;
    auto menus = menuBarMenus(*bar);
    auto at = std::find(menus.begin(), menus.end(), &menu);
    // A menu that isn't focusable is left out by `collectControls`, so it can sit inside a bar
    // without being in the list.
    if (at == menus.end()) return nullptr;
    std::ptrdiff_t n = static_cast<std::ptrdiff_t>(menus.size());
    // The same wrap as for the arrow keys in a panel: with 3 menus, -1 from the first gives index
    // 2, and 1 from the last gives index 0.
    return menus[static_cast<std::size_t>((((at - menus.begin()) + step) % n + n) % n)];
}
} // namespace

// Searches depth first and tests a node before its children, so an outer group wins over one
// nested in it. Null means there is no menu bar below `root`.
Node* firstMenuBar(Node& root) {
    if (!menuBarMenus(root).empty()) return &root;
    for (auto& child : root.children())
        if (Node* found = firstMenuBar(*child)) return found;
    return nullptr;
}

// --- Menu items

MenuItem MenuItem::button(std::string title, std::function<void()> action) {
    MenuItem m;
    m.title = std::move(title);
    m.action = std::move(action);
    return m;
}

MenuItem MenuItem::separator() {
    MenuItem m;
    // The kind alone keeps separators and headings from being chosen, as `isChoosable` accepts
    // action items only.
    m.kind = Kind::separator;
    return m;
}

MenuItem MenuItem::heading(std::string title) {
    MenuItem m;
    m.kind = Kind::heading;
    m.title = std::move(title);
    return m;
}

// Like the modifiers after it, this changes a copy and returns it, so calls can be chained and the
// item it is called on keeps its settings.
MenuItem MenuItem::checkmark(bool on) const {
    MenuItem m = *this;
    m.checked = on;
    return m;
}

MenuItem MenuItem::withSubtitle(std::string subtitle) const {
    MenuItem m = *this;
    m.subtitle = std::move(subtitle);
    return m;
}

MenuItem MenuItem::withDot(Color color) const {
    MenuItem m = *this;
    m.dot = color;
    return m;
}

MenuItem MenuItem::withSymbol(std::string symbol) const {
    MenuItem m = *this;
    m.symbol = std::move(symbol);
    return m;
}

MenuItem MenuItem::withShortcut(std::string keys) const {
    MenuItem m = *this;
    // Stored as no value rather than an empty string, because the row tests for presence: an empty
    // string would add a blank text and an empty accessibility shortcut.
    if (keys.empty()) m.shortcut.reset();
    else m.shortcut = std::move(keys);
    return m;
}

MenuItem MenuItem::disabled(bool disabled) const {
    MenuItem m = *this;
    m.enabled = !disabled;
    return m;
}

MenuItem MenuItem::destructive() const {
    MenuItem m = *this;
    // The role changes the colour in the panel; whether the item can be chosen is not affected.
    m.role = ButtonRole::destructive;
    return m;
}

// --- Menu buttons

MenuButtonNode::MenuButtonNode(std::function<View(const ButtonConfiguration&)> face, std::vector<MenuItem> items)
    : face_(std::move(face)), items_(std::move(items)) {
    // Added with a bitwise or, so traits already set on the node are kept.
    accessibility.traits |= static_cast<std::uint32_t>(AccessibilityTrait::popUpButton);
}

// `openMenu` holds a single identity, so opening one menu takes the place of another. Before the
// node has a state to read, the menu counts as closed.
bool MenuButtonNode::isOpen() const { return state() && state()->interaction().openMenu == identity(); }

// Gathers the button's present look into a configuration and calls `face_` again only when that
// differs from the one last shown.
void MenuButtonNode::resolveContent(ResolveContext& context) {
    attach(context);
    const auto& in = context.graph().interaction();
    const Environment& env = *context.environment();
    ButtonConfiguration c;
    // The button keeps its pressed look for as long as its menu is open, not just while the
    // pointer is down.
    c.isPressed = in.isPressed(identity()) || in.openMenu == identity();
    c.isHovered = in.isHovered(identity());
    c.isEnabled = env.isEnabled;
    c.isFocused = in.focused == identity();
    c.showsFocusRing = env.focusEffectEnabled && in.windowFocused;
    c.controlSize = env.controlSize;
    ButtonFace shown(c, nullptr);
    if (children_.empty() || shown_ != shown) {
        View body = face_ ? face_(c) : View();
        children_.assign(1, body.node());
        shown_ = std::move(shown);
    }
    // Done for a kept face as well as a new one, so state or environment changes inside the label
    // are still picked up.
    children_[0] = context.resolveChild(*this, children_[0], 0);
}

// The menu opens as the button goes down, without waiting for the release.
void MenuButtonNode::pressBegan(ViewGraph& graph, const PointerInput&) { activate(graph); }

// Opening is just a matter of recording this node as the open menu; `presentation` then supplies
// the panel. A disabled button returns false and changes nothing.
bool MenuButtonNode::activate(ViewGraph& graph) {
    if (!isEnabled()) return false;
    graph.state().interaction().openMenu = identity();
    // Cleared on each opening, so a menu opened by pointer after one opened by keys doesn't start
    // with a lit item. `openFromKeyboard` sets it again after this call.
    graph.state().interaction().openMenuFromKeyboard = false;
    // The button reads whether its menu is open as it resolves; no body runs for it.
    graph.scheduleRebuild(*this);
    return true;
}

bool MenuButtonNode::keyDown(ViewGraph& graph, const KeyEvent& e) {
    // Space is the one key here that must also pass `plain`; the others open the menu whatever
    // modifiers are held.
    bool opens = e.keysym == display::keys::down || e.keysym == display::keys::up || e.keysym == display::keys::returnKey ||
                 e.keysym == display::keys::keypadEnter || (e.keysym == display::keys::space && plain(e.modifiers));
    if (opens) return openFromKeyboard(graph);
    // Left and Right move along a menu bar, round from either end.
    bool along = plain(e.modifiers) && (e.keysym == display::keys::left || e.keysym == display::keys::right);
    // Here the neighbour only receives the focus and its menu stays closed. While a menu is open,
    // the panel's `across` callback opens the neighbour instead.
    MenuButtonNode* beside = along ? menuBeside(*this, e.keysym == display::keys::right ? 1 : -1) : nullptr;
    return beside && graph.focus(*beside, FocusReason::keyboard);
}

bool MenuButtonNode::openFromKeyboard(ViewGraph& graph) {
    // The menu bar is no stop of the window's own: what had the focus before the keys went there
    // has it back as its menus close.
    if (menuBarAround(*this)) {
        // The focus is recorded only when it comes from outside a menu bar. Going from a text
        // field to one menu and then along to the next keeps the text field as the place to return
        // to. Zero means nothing had the focus.
        Node* before = graph.focusedNode();
        auto* menu = dynamic_cast<MenuButtonNode*>(before);
        if (!menu || !menuBarAround(*menu)) graph.state().interaction().focusBeforeMenuBar = before ? before->identity() : 0;
    }
    graph.focus(*this, FocusReason::keyboard);
    if (!activate(graph)) return false;
    // Must come after `activate`, which resets the flag.
    graph.state().interaction().openMenuFromKeyboard = true;
    return true;
}

// Describes the panel to show while this menu is open. The callbacks keep the identity and look
// the node up when they run, since the node may have been replaced by then. They hold the graph by
// plain pointer, so it has to outlive them.
std::optional<PresentationRequest> MenuButtonNode::presentation(ViewGraph& graph) {
    if (!isOpen()) return std::nullopt;
    ViewGraph* owner = &graph;
    std::uint64_t id = identity();
    auto close = [owner, id] {
        auto& in = owner->state().interaction();
        // When Left or Right has opened the neighbour, `openMenu` already names that one, and
        // closing this panel must not close it too.
        if (in.openMenu == id) in.openMenu = 0;
        // The last menu of the bar closed: the focus goes back where it was before the bar.
        auto* focused = dynamic_cast<MenuButtonNode*>(owner->focusedNode());
        // The focus is given back only if no menu is open and this title still holds it; if it has
        // gone elsewhere in the meantime, it stays there.
        if (!in.openMenu && focused && focused->identity() == id && menuBarAround(*focused)) {
            // Taking the value also resets it to 0, so a remembered place is used once and can't
            // come back at a later closing.
            std::uint64_t back = std::exchange(in.focusBeforeMenuBar, 0);
            Node* before = back ? owner->nodeWithIdentity(back) : nullptr;
            // If the remembered node is gone or doesn't take the focus, the focus is cleared so
            // that it doesn't stay on the menu bar.
            if (!before || !owner->focus(*before, FocusReason::keyboard)) owner->clearFocus();
        }
        owner->scheduleRebuild();
    };
    auto items = items_;
    // In a menu bar, Left and Right in the open menu open the menu beside it instead.
    std::function<bool(int)> across;
    // Left empty for a menu outside a bar, which the panel reads as having no neighbours.
    if (menuBarAround(*this)) {
        across = [owner, id](int step) {
            auto* menu = dynamic_cast<MenuButtonNode*>(owner->nodeWithIdentity(id));
            MenuButtonNode* beside = menu ? menuBeside(*menu, step) : nullptr;
            // `openFromKeyboard` moves the focus and `openMenu` to the neighbour in one go. The
            // result is false if there is no neighbour or it is disabled.
            return beside && beside->openFromKeyboard(*owner);
        };
    }
    // A menu of the bar opens with nothing lit and its title holding the focus, as desktop menu
    // bars do: the title is what is said, and Down goes into the menu.
    PresentationRequest request;
    request.kind = PresentationKind::menu;
    request.anchor = frame();
    // The panel and this callback use copies of the same list, so the index fits both. The panel
    // is at least as wide as the button, and starts with a lit item only when opened by keys
    // outside a menu bar.
    request.content = MenuPanel(items, [close, items, owner](std::size_t i) {
        // Closed first, so the action may open something else.
        close();
        if (i < items.size() && items[i].isChoosable()) {
            items[i].action();
            // What it wrote may be read by views that observe nothing of it.
            owner->invalidate();
        }
    }, frame().width, across, state() && state()->interaction().openMenuFromKeyboard && !across);
    // The same routine as for choosing, so a dismissed menu also gives the focus back.
    request.onDismiss = close;
    return request;
}

View Menu(View label, std::vector<MenuItem> items) {
    // A view with a body rather than a node made at once, because the menu style must be read from
    // the environment where the menu ends up.
    struct MenuView {
        View label;
        std::vector<MenuItem> items;
        View body(Context& context) const {
            bool bordered = context.environment().menuStyle != MenuStyle::borderlessButton;
            View shown = label;
            // The node calls this each time its configuration changes, so the label is captured by
            // value and the look depends on `c` alone.
            auto face = [shown, bordered](const ButtonConfiguration& c) -> View {
                if (bordered) return borderedFace(shown, false, c);
                bool ring = c.isFocused && c.showsFocusRing;
                return shown.overlay(RoundedRectangle(6).stroke(ControlPalette::accent().opacity(ring ? 0.55 : 0), 3).padding(-3))
                    .opacity(!c.isEnabled ? 0.45 : c.isPressed ? 0.8 : 1);
            };
            return View(std::make_shared<MenuButtonNode>(face, items));
        }
    };
    return View(MenuView{std::move(label), std::move(items)});
}

View Menu(std::string title, std::vector<MenuItem> items) {
    // The title is copied into the text, not moved, as the accessibility label below still needs
    // it.
    View menu = Menu(Text(title), std::move(items));
    return menu.accessibilityLabel(title);
}

// --- Pickers

SegmentedPickerNode::SegmentedPickerNode(std::string title, std::vector<PickerItem> items, int selected, std::function<void(int)> select)
    : title_(std::move(title)), items_(std::move(items)), selected_(selected), select_(std::move(select)) {
    accessibility.label = title_;
    accessibility.children = AccessibilityChildren::contain;
    accessibility.traits |= static_cast<std::uint32_t>(AccessibilityTrait::adjustable);
    // An index outside the items, such as -1 for no selection, leaves the value unset.
    if (selected_ >= 0 && static_cast<std::size_t>(selected_) < items_.size()) accessibility.value = items_[static_cast<std::size_t>(selected_)].title;
    // With 3 items and the second selected this gives value 1, from 0 to 2 in steps of 1; no
    // selection reports 0. The test for items also keeps the unsigned `size() - 1` from wrapping
    // round.
    if (!items_.empty()) accessibility.range = AccessibilityRange{double(std::max(selected_, 0)), 0, double(items_.size() - 1), 1};
}

bool SegmentedPickerNode::setValue(ViewGraph& graph, double index) {
    // Rounding to an integer has no meaningful result for infinity or NaN, so these are refused
    // first. A value such as 1.6 rounds to index 2.
    if (!isEnabled() || !std::isfinite(index)) return false;
    choose(&graph, static_cast<int>(std::lround(index)));
    return true;
}

// Reports a choice without changing `selected_`: the callback's owner keeps the selection, and the
// picker shows it once built with the new index. Choosing the current segment again still calls
// back.
void SegmentedPickerNode::choose(ViewGraph* graph, int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size() || !select_) return;
    select_(index);
    if (graph) graph->invalidate();
}

void SegmentedPickerNode::resolveContent(ResolveContext& context) {
    attach(context);
    const Environment& env = *context.environment();
    const auto& in = context.graph().interaction();
    ViewGraph* graph = context.graph().owner();
    bool ring = in.focused == identity() && in.windowFocused && env.focusEffectEnabled;
    // The same face again would make the same body.
    if (!children_.empty() && shown_ == std::tuple<bool, bool, const ViewGraph*>(ring, env.isEnabled, graph)) {
        // The kept body is resolved again so that changes inside it still show.
        children_[0] = context.resolveChild(*this, children_[0], 0);
        return;
    }
    // The graph pointer is compared along with the visible state because the tap handlers built
    // below capture it.
    shown_ = std::tuple<bool, bool, const ViewGraph*>(ring, env.isEnabled, graph);
    std::vector<View> segments;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // With a selection of -1 this is false for every segment, so none is raised.
        bool on = static_cast<int>(i) == selected_;
        const PickerItem& item = items_[i];
        std::vector<View> parts;
        if (item.dot) parts.push_back(Circle().fill(*item.dot).frame(8, 8));
        if (item.symbol) parts.push_back(Image::symbol(*item.symbol));
        parts.push_back(Text(item.title).fontWeight(on ? FontWeight::semibold : FontWeight::regular).lineLimit(1).minimumScaleFactor(0.8));
        // The tap handler takes the callback and the count by value and so doesn't depend on this
        // node. That is why it repeats the range check instead of calling `choose`.
        auto self = this->select_;
        auto items = items_.size();
        int index = static_cast<int>(i);
        // The unlimited width lets the segments spread over the width on offer. Fill and shadow
        // are present on unselected segments too, just transparent, so all have the same
        // structure.
        View segment = HStack(5, ViewList(parts))
                           .padding(EdgeInsets{2, 10, 2, 10})
                           .frame({.maxWidth = infinity, .minHeight = 20})
                           .background(RoundedRectangle(5).fill(on ? ControlPalette::controlFill() : Color::clear()))
                           .shadow(Color::black().opacity(on ? 0.12 : 0), 1, 0, 0.5)
                           .contentShape(Rectangle())
                           .onTapGesture([self, graph, index, items] {
                               if (!self || index < 0 || static_cast<std::size_t>(index) >= items) return;
                               self(index);
                               if (graph) graph->invalidate();
                           })
                           .accessibilityElement(AccessibilityChildren::ignore)
                           .accessibilityLabel(item.title)
                           .accessibilityAddTraits(AccessibilityTrait::button);
        if (on) segment = segment.accessibilityAddTraits(AccessibilityTrait::selected);
        segments.push_back(segment);
    }
    View body = HStack(2, ViewList(segments))
                    .font(Font::system(12))
                    .foreground(ControlPalette::label())
                    .padding(2)
                    .background(RoundedRectangle(7).fill(ControlPalette::track()))
                    .overlay(RoundedRectangle(9).stroke(ControlPalette::accent().opacity(ring ? 0.55 : 0), 3).padding(-2.5))
                    .opacity(env.isEnabled ? 1 : 0.45);
    children_.assign(1, body.node());
    children_[0] = context.resolveChild(*this, children_[0], 0);
}

bool SegmentedPickerNode::keyDown(ViewGraph& graph, const KeyEvent& e) {
    if (!plain(e.modifiers) || items_.empty()) return false;
    int n = static_cast<int>(items_.size());
    // The comma calls `choose` and then returns true. Unlike in a menu, the ends don't wrap: Left
    // on the first segment stays at 0. With nothing selected, either arrow takes the first.
    if (e.keysym == display::keys::left) return choose(&graph, selected_ < 0 ? 0 : std::max(0, selected_ - 1)), true;
    if (e.keysym == display::keys::right) return choose(&graph, selected_ < 0 ? 0 : std::min(n - 1, selected_ + 1)), true;
    return false;
}

bool SegmentedPickerNode::adjust(ViewGraph& graph, AccessibilityAdjustment a) {
    if (items_.empty()) return false;
    int n = static_cast<int>(items_.size());
    // Stops at both ends like the arrow keys. From -1, an increment gives 0 and a decrement is
    // raised to 0, so either selects the first item.
    int next = a == AccessibilityAdjustment::increment ? std::min(n - 1, selected_ + 1) : std::max(0, selected_ - 1);
    choose(&graph, next);
    return true;
}

View Picker(std::string title, std::vector<PickerItem> items, int selected, std::function<void(int)> select) {
    struct PickerView {
        std::string title;
        std::vector<PickerItem> items;
        int selected;
        std::function<void(int)> select;
        View body(Context& context) const {
            const Environment& env = context.environment();
            View control;
            // The style comes from the environment, so one call can give either control: a row of
            // segments, or a pop-up button with a menu of the same options.
            if (env.pickerStyle == PickerStyle::segmented) {
                control = View(std::make_shared<SegmentedPickerNode>(title, items, selected, select));
            } else {
                std::vector<MenuItem> entries;
                for (std::size_t i = 0; i < items.size(); ++i) {
                    auto choose = select;
                    // There is one menu entry per option in the same order, so the menu index and
                    // the option index agree. `select` may be empty, which is tested when an entry
                    // is chosen.
                    int index = static_cast<int>(i);
                    MenuItem m = MenuItem::button(items[i].title, [choose, index] {
                        if (choose) choose(index);
                    }).checkmark(static_cast<int>(i) == selected);
                    if (items[i].dot) m = m.withDot(*items[i].dot);
                    if (items[i].symbol) m = m.withSymbol(*items[i].symbol);
                    if (items[i].subtitle) m = m.withSubtitle(*items[i].subtitle);
                    entries.push_back(std::move(m));
                }
                // An index outside the options shows an empty title rather than reading past the
                // list.
                std::string shown = selected >= 0 && static_cast<std::size_t>(selected) < items.size() ? items[static_cast<std::size_t>(selected)].title : "";
                // A pop-up button takes the width it is offered, its title leading and the chevrons
                // at the far end, as desktop pop-ups do: a picker framed to a width is that wide
                // whichever option shows. Offered nothing in particular, it is as wide as its title.
                auto face = [shown](const ButtonConfiguration& c) {
                    return borderedFace(Text(shown).frame({.maxWidth = infinity, .alignment = Alignment::leading()}), true, c);
                };
                control = View(std::make_shared<MenuButtonNode>(face, entries));
                // The button's text is the chosen option, so the picker's own title is given as
                // the label and the option as the value. The segmented node does the same in its
                // constructor.
                control = control.accessibilityLabel(title).accessibilityValue(shown);
            }
            // Hiding the label removes just the visible text; the control still carries the title
            // for accessibility.
            if (env.labelsHidden || title.empty()) return control;
            return HStack(8, {Text(title), control});
        }
    };
    return View(PickerView{std::move(title), std::move(items), selected, std::move(select)});
}

} // namespace orvane::platform::ui
