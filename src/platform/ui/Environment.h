#pragma once

#include "platform/runloop/Clock.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Paint.h"

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>

namespace orvane::platform::ui {

enum class TruncationMode { head, middle, tail };
enum class TextAlignment { leading, center, trailing };

// Values handed down the view tree. A modifier changes them for its subtree only.
//
// Custom values are keyed by a type:
//   struct CompactRowsKey { using Value = bool; static Value defaultValue() { return false; } };
//   view.environment<CompactRowsKey>(true);   …   ctx.environment().get<CompactRowsKey>()
struct Environment {
    ColorScheme colorScheme = ColorScheme::light;
    bool reduceMotion = false;
    Font font = Font::style(TextStyle::body);
    Paint foreground = Color::primary();
    std::optional<Paint> tint;
    bool isEnabled = true;

    // Text layout for every text below.
    std::optional<int> lineLimit;
    TruncationMode truncationMode = TruncationMode::tail;
    double minimumScaleFactor = 1;
    TextAlignment multilineTextAlignment = TextAlignment::leading;
    double lineSpacing = 0;

    // Time for views that show it or animate (a FakeClock in tests).
    const platform::Clock* clock = &platform::SystemClock::shared();

    template <class Key> typename Key::Value get() const {
        if (custom_) {
            auto it = custom_->find(std::type_index(typeid(Key)));
            if (it != custom_->end()) return std::any_cast<const typename Key::Value&>(it->second);
        }
        return Key::defaultValue();
    }
    template <class Key> void set(typename Key::Value value) {
        auto copy = custom_ ? std::make_shared<CustomValues>(*custom_) : std::make_shared<CustomValues>();
        (*copy)[std::type_index(typeid(Key))] = std::move(value);
        custom_ = std::move(copy);
    }

private:
    using CustomValues = std::map<std::type_index, std::any>;
    std::shared_ptr<const CustomValues> custom_;
};

} // namespace orvane::platform::ui
