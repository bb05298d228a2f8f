#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::ui {

template <class T> struct PickerOption {
    T value;
    std::string title;
    std::optional<std::string> symbol{};
    std::optional<Color> dot{};
    std::optional<std::string> subtitle{};
};

struct PickerItem {
    std::string title;
    std::optional<std::string> symbol{};
    std::optional<Color> dot{};
    std::optional<std::string> subtitle{};
};

// The picker for any value type, by index: `selected` is -1 when no option matches.
View Picker(std::string title, std::vector<PickerItem> items, int selected, std::function<void(int)> select);

// One value among `options`, by `.pickerStyle(…)`: a pop-up menu (the selected title on a button;
// the menu checks the selected option) or segments side by side (Left/Right while focused move
// the selection). Options must have distinct values; a selection that matches none shows none
// selected and is left as it is. An optional selection is a picker over `std::optional<T>` with a
// "None" option of its own. The title leads unless `.labelsHidden()`.
template <std::equality_comparable T>
View Picker(std::string title, Binding<T> selection, std::vector<PickerOption<T>> options) {
    int selected = -1;
    T current = selection.get();
    std::vector<PickerItem> items;
    std::vector<T> values;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (selected < 0 && options[i].value == current) selected = static_cast<int>(i);
        items.push_back({options[i].title, options[i].symbol, options[i].dot, options[i].subtitle});
        values.push_back(options[i].value);
    }
    return Picker(std::move(title), std::move(items), selected, [selection, values](int i) {
        if (i >= 0 && static_cast<std::size_t>(i) < values.size()) selection.set(values[static_cast<std::size_t>(i)]);
    });
}

} // namespace orvane::platform::ui
