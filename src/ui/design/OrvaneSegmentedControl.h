#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// One segment as drawn (the typed control below makes these).
struct OrvaneSegment {
    std::string title;
    std::optional<std::string> detail;
    bool isSelected = false;
    std::function<void()> select;
};
// The control's look: equal segments side by side on a rounded `controlFill` track, read as one
// group labelled `accessibilityLabel`.
platform::ui::View orvaneSegmentedControl(const std::vector<OrvaneSegment>& segments, const std::string& accessibilityLabel);

// Picks one of a few values. The segment whose value equals the selection is drawn raised on
// `surface` in bold and carries the selected trait; a selection that equals no option shows none
// selected and is left as it is. Segments are 30 points high, 40 with a detail line; titles
// shrink to 80 % before they truncate. Every segment is an ordinary button (focus, Space).
// Options must have distinct values.
template <std::equality_comparable Value>
struct OrvaneSegmentedControl {
    struct Option {
        Value value;
        std::string title;
        std::optional<std::string> detail{};
    };

    std::vector<Option> options;
    platform::ui::Binding<Value> selection;
    std::string accessibilityLabel;

    platform::ui::View body() const {
        Value current = selection.get();
        std::vector<OrvaneSegment> segments;
        segments.reserve(options.size());
        for (const Option& option : options)
            segments.push_back({option.title, option.detail, option.value == current,
                                [selection = selection, value = option.value] { selection.set(value); }});
        return orvaneSegmentedControl(segments, accessibilityLabel);
    }
};

} // namespace orvane
