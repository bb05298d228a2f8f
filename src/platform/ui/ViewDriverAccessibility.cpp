// The driver's reading of the accessibility tree.

#include "platform/ui/ViewDriver.h"

#include <stdexcept>

namespace orvane::platform::ui {

// Gathers the elements of each root into one list, searches it by label or identifier, and passes
// actions on an element to the graph. Each action runs between two updates.
std::vector<AccessibilityElement> ViewDriver::accessibilityElements() {
    std::vector<AccessibilityElement> out;
    for (Node* r : roots())
        for (auto& e : ui::accessibilityElements(*r)) out.push_back(std::move(e));
    return out;
}

AccessibilityElement ViewDriver::accessibilityElement(std::string_view key) {
    // Named as a std::function so that the lambda can call itself for the children.
    std::function<const AccessibilityElement*(const std::vector<AccessibilityElement>&)> find =
        [&](const std::vector<AccessibilityElement>& list) -> const AccessibilityElement* {
        for (auto& e : list) {
            // A parent is tested before its children: if a group and a button inside it are both
            // labelled "Save", the group is returned.
            if (e.label == key || e.identifier == key) return &e;
            if (auto* inner = find(e.children)) return inner;
        }
        return nullptr;
    };
    auto all = accessibilityElements();
    // Copied out, since the pointer leads into `all`, which ends with this call.
    if (auto* e = find(all)) return *e;
    throw std::logic_error("no accessibility element \"" + std::string(key) + "\"");
}

bool ViewDriver::accessibilityActivate(const AccessibilityElement& element) {
    update();
    bool done = ui::accessibilityActivate(graph_, element.node);
    update();
    return done;
}

bool ViewDriver::accessibilityAdjust(const AccessibilityElement& element, AccessibilityAdjustment adjustment) {
    update();
    bool done = ui::accessibilityAdjust(graph_, element.node, adjustment);
    update();
    return done;
}

bool ViewDriver::accessibilitySetValue(const AccessibilityElement& element, double value) {
    update();
    bool done = ui::accessibilitySetValue(graph_, element, value);
    // Brings the graph up to date with what the action changed; `done` still tells the action's
    // own result.
    update();
    return done;
}

} // namespace orvane::platform::ui
