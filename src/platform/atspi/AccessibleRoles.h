#pragma once

// Roles and states of the accessibility bus, and how our elements map onto them.

#include "platform/ui/AccessibilityTree.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace orvane::platform::atspi {

// The protocol's role numbers.
enum class Role : std::uint32_t {
    invalid = 0,
    alert = 2,
    checkBox = 7,
    comboBox = 11,
    dialog = 16,
    filler = 20,
    frame = 23,
    image = 27,
    label = 29,
    list = 31,
    listItem = 32,
    menu = 33,
    menuBar = 34,
    menuItem = 35,
    pageTab = 37,
    pageTabList = 38,
    panel = 39,
    popupMenu = 41,
    pushButton = 43,
    radioButton = 44,
    slider = 51,
    spinButton = 52,
    text = 61,
    toggleButton = 62,
    toolTip = 64,
    window = 69,
    application = 75,
    entry = 79,
    heading = 83,
    link = 88,
    grouping = 99,
    notification = 101,
    pushButtonMenu = 129,
};

// The protocol's state numbers.
enum class State : std::uint32_t {
    active = 1,
    checked = 4,
    collapsed = 5,
    defunct = 6,
    editable = 7,
    enabled = 8,
    expandable = 9,
    expanded = 10,
    focusable = 11,
    focused = 12,
    modal = 16,
    multiLine = 17,
    selectable = 22,
    selected = 23,
    sensitive = 24,
    showing = 25,
    singleLine = 26,
    visible = 30,
    isDefault = 39,
    checkable = 41,
    hasPopup = 42,
};

// The protocol's relation numbers.
enum class Relation : std::uint32_t {
    labelFor = 1,
    labelledBy = 2,
    memberOf = 5,
};

class StateSet {
public:
    StateSet& add(State s) {
        bits_ |= std::uint64_t{1} << static_cast<std::uint32_t>(s);
        return *this;
    }
    StateSet& set(State s, bool on) { return on ? add(s) : *this; }
    bool has(State s) const { return (bits_ >> static_cast<std::uint32_t>(s)) & 1; }
    // The two words the protocol sends.
    std::array<std::uint32_t, 2> words() const { return {static_cast<std::uint32_t>(bits_), static_cast<std::uint32_t>(bits_ >> 32)}; }
    bool operator==(const StateSet&) const = default;

private:
    std::uint64_t bits_ = 0;
};

// What kind of node an element reads (the control its wrappers lead to).
enum class ElementKind { container, text, button, toggle, checkbox, textField, textEditor, slider, stepper, segmented, menuButton, other };

// What the bridge knows of an element beside its traits.
struct ElementFacts {
    ElementKind kind = ElementKind::container;
    bool enabled = true;
    bool on = false;        // a toggle's value
    bool focused = false;
    bool focusable = false;
    bool menuItem = false;  // a row of an open menu
    bool menu = false;      // an open menu drawn inside its window, holding its rows
    bool menuBar = false;   // a row of menus (the program's menu bar)
    bool inMenuBar = false; // one of its menus
    // One option of a single choice: a segment of a segmented picker, or a button of a labelled
    // group whose chosen option carries the selected trait.
    bool inSegmented = false;
    bool listRow = false;   // a row a lazy list shows
    bool holdsTabs = false; // a container of page tabs
    bool holdsRows = false; // a lazy list
    bool hasChildren = false;  // elements of its own inside it
    bool isDefault = false;    // the button Return presses in its window
};

ElementKind elementKind(const ui::AccessibilityElement& element);
// A plain button: pressed, not a toggle, a tab, a link or a menu.
bool isPlainButton(const ui::AccessibilityElement& element);
// A labelled group of buttons one of which is chosen (a row of routines, a segmented control):
// its buttons are the options of one choice.
bool holdsSingleChoice(const ui::AccessibilityElement& element);
// A row of two or more menus and nothing else.
bool holdsMenus(const ui::AccessibilityElement& element);
Role roleOf(const ui::AccessibilityElement& element, const ElementFacts& facts);
// A pop-up button's name beside the choice it shows, which a screen reader reads as its value
// after it: its label without that choice after a colon ("Project: Work" goes by "Project").
// `kind` is the element's (read once from its node, which may be gone when this is asked).
std::string choiceName(const ui::AccessibilityElement& element, ElementKind kind);
// Whether a pop-up button shows a choice of its own, read as a combo box's value, beyond what its
// name says.
bool showsChoice(const ui::AccessibilityElement& element, ElementKind kind);
// Whether an element's value tells that it shows or hides what it opens ("Expanded", "Collapsed"),
// and which; a client reads that from its states.
std::optional<bool> disclosureState(const std::string& value);
StateSet statesOf(const ui::AccessibilityElement& element, const ElementFacts& facts);
// Whether `text` only says words `name` says already (without case or punctuation): a
// description or value so read after the name would be heard twice.
bool repeatsWords(const std::string& text, const std::string& name);
// The protocol's (English) name of a role, which clients also read.
const char* roleName(Role role);

} // namespace orvane::platform::atspi
