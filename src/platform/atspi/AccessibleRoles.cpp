/*
 * Turns an element of the UI's accessibility tree into what AT-SPI reports for it: a role, a set
 * of states and a role name. elementKind sorts the node behind the element into a coarse kind, and
 * roleOf weighs that kind against the element's traits and the facts its caller gathered about its
 * surroundings. statesOf asks roleOf again with the same facts, so both need the same ElementFacts
 * for role and states to agree. The text helpers compare labels and values word by word, which
 * decides whether a menu button reads as a combo box. Nothing here keeps state between calls.
 */
#include "platform/atspi/AccessibleRoles.h"

#include "platform/ui/nodes/ButtonNode.h"
#include "platform/ui/nodes/MenuNodes.h"
#include "platform/ui/nodes/TextFieldNode.h"
#include "platform/ui/nodes/TextNode.h"
#include "platform/ui/nodes/ValueControlNodes.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace orvane::platform::atspi {

using ui::AccessibilityTrait;

// The first matching cast wins, so a node class derived from another listed here has to be tested
// before its base. An element with no node behind it counts as a container.
ElementKind elementKind(const ui::AccessibilityElement& e) {
    ui::Node* n = e.content;
    if (!n) return ElementKind::container;
    if (dynamic_cast<ui::ButtonNode*>(n)) return ElementKind::button;
    if (dynamic_cast<ui::ToggleNode*>(n))
        return n->environment().toggleStyle == ui::ToggleStyle::switchStyle ? ElementKind::toggle : ElementKind::checkbox;
    // One node class serves both kinds, told apart by its kind name. The split carries through to
    // the states: a textEditor becomes Role::text and multi-line, a textField becomes Role::entry
    // and single-line.
    if (auto* f = dynamic_cast<ui::TextFieldNode*>(n)) return f->kindName() == std::string_view("TextEditor") ? ElementKind::textEditor : ElementKind::textField;
    if (dynamic_cast<ui::SliderNode*>(n)) return ElementKind::slider;
    if (dynamic_cast<ui::StepperNode*>(n)) return ElementKind::stepper;
    if (dynamic_cast<ui::SegmentedPickerNode*>(n)) return ElementKind::segmented;
    if (dynamic_cast<ui::MenuButtonNode*>(n)) return ElementKind::menuButton;
    if (dynamic_cast<ui::TextNode*>(n)) return ElementKind::text;
    // Controls with no kind of their own end here. roleOf gives them pushButton if no trait or
    // fact settles the role first.
    if (ui::isAccessibilityControl(*n)) return ElementKind::other;
    return ElementKind::container;
}

// A button node may carry a trait that makes it something else to a reader, such as a tab or a
// link; those are ruled out before the node is looked at.
bool isPlainButton(const ui::AccessibilityElement& e) {
    if (e.has(AccessibilityTrait::tab) || e.has(AccessibilityTrait::toggle) || e.has(AccessibilityTrait::link) ||
        e.has(AccessibilityTrait::popUpButton) || e.has(AccessibilityTrait::adjustable))
        return false;
    return elementKind(e) == ElementKind::button;
}

// Looks at direct children only and skips those that aren't plain buttons. Three buttons with one
// selected pass; with none or two selected they don't, nor does a lone selected button.
bool holdsSingleChoice(const ui::AccessibilityElement& e) {
    if (elementKind(e) != ElementKind::container || e.label.empty()) return false;
    int buttons = 0, chosen = 0;
    for (const auto& c : e.children)
        if (isPlainButton(c)) {
            ++buttons;
            if (c.has(AccessibilityTrait::selected)) ++chosen;
        }
    return buttons >= 2 && chosen == 1;
}

bool holdsMenus(const ui::AccessibilityElement& e) {
    // The size test also keeps out an empty container, for which all_of would be true.
    return elementKind(e) == ElementKind::container && e.children.size() >= 2 &&
           std::all_of(e.children.begin(), e.children.end(), [](const auto& c) { return elementKind(c) == ElementKind::menuButton; });
}

// The first match wins, so the order is the rule: place in a menu, segmented control or list comes
// before the node's kind, the kind before most traits, and traits before what the element holds. A
// button node used as a menu row is thus a menuItem. The kind is read from the facts, not worked
// out here, so the caller must have filled it in.
Role roleOf(const ui::AccessibilityElement& e, const ElementFacts& f) {
    if (f.menuItem) return Role::menuItem;
    if (f.menu) return Role::menu;
    if (f.menuBar) return Role::menuBar;
    if (f.inMenuBar) return Role::menu;
    if (f.inSegmented) return Role::radioButton;
    if (e.has(AccessibilityTrait::tab)) return Role::pageTab;
    if (f.listRow) return Role::listItem;
    switch (f.kind) {
    case ElementKind::toggle: return Role::toggleButton;
    case ElementKind::checkbox: return Role::checkBox;
    case ElementKind::textField: return Role::entry;
    case ElementKind::textEditor: return Role::text;
    case ElementKind::slider: return Role::slider;
    case ElementKind::stepper: return Role::spinButton;
    case ElementKind::segmented: return Role::grouping;
    case ElementKind::menuButton: return showsChoice(e, f.kind) ? Role::comboBox : Role::pushButtonMenu;
    // Button, text, container and other say too little alone and go on to the traits below.
    default: break;
    }
    if (e.has(AccessibilityTrait::modal)) return Role::dialog;
    if (e.has(AccessibilityTrait::textField)) return Role::entry;
    if (e.has(AccessibilityTrait::popUpButton)) return showsChoice(e, f.kind) ? Role::comboBox : Role::pushButtonMenu;
    if (e.has(AccessibilityTrait::adjustable)) return e.range ? Role::slider : Role::spinButton;
    if (e.has(AccessibilityTrait::toggle)) return Role::toggleButton;
    if (e.has(AccessibilityTrait::link)) return Role::link;
    // Comes after the narrower traits, so a button that is also a link reads as a link.
    if (e.has(AccessibilityTrait::button) || f.kind == ElementKind::button) return Role::pushButton;
    if (e.has(AccessibilityTrait::header)) return Role::heading;
    if (e.has(AccessibilityTrait::image)) return Role::image;
    if (f.holdsTabs) return Role::pageTabList;
    if (f.holdsRows) return Role::list;
    // A labelled group of elements (a row of choices) reads as a group with its label.
    if (f.kind == ElementKind::container && !e.label.empty() && f.hasChildren) return Role::grouping;
    if (f.kind == ElementKind::text || e.has(AccessibilityTrait::staticText) || (!f.hasChildren && !e.label.empty())) return Role::label;
    if (f.kind == ElementKind::other) return Role::pushButton;
    return Role::panel;
}

// Takes the value off the end of a label that repeats it: "Project: Work" with value "Work" gives
// "Project". A label that is nothing but ": Work" stays whole, so the name never becomes empty by
// the cut.
std::string choiceName(const ui::AccessibilityElement& e, ElementKind kind) {
    const std::string& label = e.label;
    if (e.value.empty() || !(e.has(AccessibilityTrait::popUpButton) || kind == ElementKind::menuButton)) return label;
    const std::string said = ": " + e.value;
    if (label.size() > said.size() && label.ends_with(said)) return label.substr(0, label.size() - said.size());
    return label;
}

// With value "Work", a label "Project: Work" shows a choice, since "Project" lacks the word; a
// label "Work" doesn't, and the control reads as a plain menu button.
bool showsChoice(const ui::AccessibilityElement& e, ElementKind kind) { return !e.value.empty() && !repeatsWords(e.value, choiceName(e, kind)); }

// Any other value gives nullopt, which statesOf takes as not expandable at all, rather than
// collapsed.
std::optional<bool> disclosureState(const std::string& value) {
    if (value == "Expanded" || value == "expanded") return true;
    if (value == "Collapsed" || value == "collapsed") return false;
    return std::nullopt;
}

StateSet statesOf(const ui::AccessibilityElement& e, const ElementFacts& f) {
    StateSet s;
    s.add(State::visible).add(State::showing);
    s.set(State::enabled, f.enabled).set(State::sensitive, f.enabled);
    s.set(State::focusable, f.focusable).set(State::focused, f.focused);
    s.set(State::isDefault, f.isDefault);
    bool selected = e.has(AccessibilityTrait::selected);
    Role role = roleOf(e, f);
    switch (role) {
    case Role::toggleButton:
    case Role::checkBox:
        // Either source is enough: the fact gathered by the caller or the selected trait.
        s.add(State::checkable).set(State::checked, f.on || selected);
        break;
    case Role::radioButton:
        s.add(State::checkable).set(State::checked, selected).add(State::selectable).set(State::selected, selected);
        break;
    case Role::pageTab:
    case Role::listItem:
        s.add(State::selectable).set(State::selected, selected);
        break;
    case Role::menuItem:
        // The row the keyboard is on holds the focus while the menu is open; a ticked row reads
        // checked.
        s.set(State::focusable, f.enabled).set(State::focused, f.enabled && e.has(AccessibilityTrait::current));
        s.set(State::checked, selected);
        break;
    case Role::menu:
        s.add(State::hasPopup);
        break;
    case Role::entry:
        s.add(State::editable).add(State::singleLine);
        break;
    case Role::text:
        s.add(State::editable).add(State::multiLine);
        break;
    case Role::comboBox:
    case Role::pushButtonMenu:
        s.add(State::hasPopup);
        break;
    case Role::dialog:
        s.add(State::modal);
        break;
    default:
        s.set(State::selected, selected);
        break;
    }
    // Also reaches a modal element whose role was settled before roleOf came to the modal trait.
    if (e.has(AccessibilityTrait::modal)) s.add(State::modal);
    if (auto open = disclosureState(e.value)) s.add(State::expandable).add(*open ? State::expanded : State::collapsed);
    return s;
}

namespace {

// The words of a text, lower case: runs of letters and digits (any byte past ASCII counts as a
// letter, so words of other scripts stay whole).
std::vector<std::string> wordsOf(const std::string& text) {
    // "Project: Work-2" gives "project", "work" and "2".
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // isalnum and tolower are undefined for negative values, which a plain char past ASCII can
        // be.
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || std::isalnum(u)) {
            word += static_cast<char>(std::tolower(u));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has unspecified content, so it is cleared before the next word
            // is gathered.
            word.clear();
        }
    }
    // A word that runs to the end of the text has no separator after it to push it.
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

} // namespace

// True when each word of `text` occurs somewhere in `name`; order and repeats don't count. The
// arguments aren't interchangeable: "Work" against "Project: Work" is true, the reverse false.
bool repeatsWords(const std::string& text, const std::string& name) {
    auto said = wordsOf(text), named = wordsOf(name);
    // Without this, a text of punctuation alone would count as repeated by any name, as all_of is
    // true for no words.
    if (said.empty() || named.empty()) return false;
    return std::all_of(said.begin(), said.end(), [&](const std::string& w) { return std::find(named.begin(), named.end(), w) != named.end(); });
}

const char* roleName(Role role) {
    // No default case, so a compiler that checks enum switches can point out a role added without
    // a name.
    switch (role) {
    case Role::invalid: return "invalid";
    case Role::alert: return "alert";
    case Role::checkBox: return "check box";
    case Role::comboBox: return "combo box";
    case Role::dialog: return "dialog";
    case Role::filler: return "filler";
    case Role::frame: return "frame";
    case Role::image: return "image";
    case Role::label: return "label";
    case Role::list: return "list";
    case Role::listItem: return "list item";
    case Role::menu: return "menu";
    case Role::menuItem: return "menu item";
    case Role::menuBar: return "menu bar";
    case Role::notification: return "notification";
    case Role::pageTab: return "page tab";
    case Role::pageTabList: return "page tab list";
    case Role::panel: return "panel";
    case Role::popupMenu: return "popup menu";
    case Role::pushButton: return "push button";
    case Role::radioButton: return "radio button";
    case Role::slider: return "slider";
    case Role::spinButton: return "spin button";
    case Role::text: return "text";
    case Role::toggleButton: return "toggle button";
    case Role::toolTip: return "tool tip";
    case Role::window: return "window";
    case Role::application: return "application";
    case Role::entry: return "entry";
    case Role::heading: return "heading";
    case Role::link: return "link";
    case Role::grouping: return "grouping";
    case Role::pushButtonMenu: return "push button menu";
    }
    return "unknown";
}

} // namespace orvane::platform::atspi
