#include "ui/design/TimerLaunchMenu.h"

#include "platform/ui/Menu.h"
#include "ui/design/ColorFromHex.h"

#include <memory>

namespace orvane {

using namespace platform::ui;

namespace {

// The entries of the latest update. The open menu's items carry only their position, and a choice
// is looked up here, so it always runs what the control lists now.
struct LaunchMenuEntries {
    std::vector<TimerLaunchMenuEntry> entries;

    void choose(std::size_t position) const {
        if (position >= entries.size()) return;
        // A copy: the action may change what the next update lists.
        auto action = entries[position].action;
        if (action) action();
    }
};

} // namespace

View TimerLaunchMenu::body(Context& context) const {
    auto current = *context.state(std::make_shared<LaunchMenuEntries>());
    current->entries = entries;

    std::vector<MenuItem> items;
    items.reserve(entries.size());
    for (std::size_t position = 0; position < entries.size(); ++position) {
        const TimerLaunchMenuEntry& entry = entries[position];
        // Separators keep their place, so every item's position is its index in the full list.
        if (entry.title.empty()) {
            items.push_back(MenuItem::separator());
            continue;
        }
        MenuItem item = MenuItem::button(entry.title, [current, position] { current->choose(position); })
                            .checkmark(entry.selected)
                            .disabled(!entry.action);
        if (entry.dotHex) item = item.withDot(colorFromHex(*entry.dotHex));
        if (entry.subtitle) item = item.withSubtitle(*entry.subtitle);
        items.push_back(std::move(item));
    }
    return Menu(label.accessibilityHidden(), std::move(items))
        .menuStyle(MenuStyle::borderlessButton)
        .accessibilityLabel(title + ": " + value)
        .accessibilityValue(value)
        .help(value);
}

} // namespace orvane
