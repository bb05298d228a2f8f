#pragma once

// The elements assistive technology reads from a view tree: what the test driver's accessibility
// queries and the desktop's accessibility bus both see.

#include "platform/ui/Accessibility.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::ui {

class Node;
class ViewGraph;

// One element as assistive technology sees it.
struct AccessibilityElement {
    std::string label;
    std::string value;
    std::string hint;
    std::string identifier;
    // The tooltip its view shows, and the keys that choose it, if any.
    std::string help;
    std::string keyShortcut;
    std::uint32_t traits = 0;
    std::optional<AccessibilityRange> range;
    // In root coordinates (left empty when the elements were read without frames).
    Rect frame;
    // The outermost node of the element, and the one its wrappers lead to: the control, the text,
    // or the container whose children it reads.
    Node* node = nullptr;
    Node* content = nullptr;
    std::vector<AccessibilityElement> children;  // elements it contains
    bool has(AccessibilityTrait t) const { return (traits & static_cast<std::uint32_t>(t)) != 0; }
};

// The elements of the tree below `root`: hidden ones left out, combined ones merged, controls
// whole. Frames cost a walk to the root each, so a reader that needs few of them asks for none.
std::vector<AccessibilityElement> accessibilityElements(Node& root, bool withFrames = true);
// Where a node is drawn, in root coordinates (moved, and grown to a bounding box, by render
// transforms).
Rect accessibilityFrame(const Node& node);
// Whether the node is a control that reads as one element with everything inside it.
bool isAccessibilityControl(const Node& node);
// What a control reads as: the label of its view (on the wrappers around it), else its texts.
std::string accessibleName(const Node& control);

// The controls inside `group` that make one Tab stop together, as a toolkit's tab list and radio
// group do: its page tabs, or the plain buttons of a labelled group of which exactly one is
// chosen. None for any other element.
struct OneStopMember {
    const Node* control = nullptr;
    bool chosen = false;
    // A page tab (else a choice among buttons).
    bool tab = false;
};
std::vector<OneStopMember> oneTabStopMembers(const AccessibilityElement& group);

// Performs an element's default action (a press) or an adjustment through `graph`, the graph
// whose tree (or whose presentations' trees) holds `node`; false when the element has none.
bool accessibilityActivate(ViewGraph& graph, Node* node);
bool accessibilityAdjust(ViewGraph& graph, Node* node, AccessibilityAdjustment adjustment);
// Sets an adjustable element to `value` at once, held within its range; false when it can only
// be stepped.
bool accessibilitySetValue(ViewGraph& graph, const AccessibilityElement& element, double value);

} // namespace orvane::platform::ui
