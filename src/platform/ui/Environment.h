#pragma once

#include "platform/runloop/Clock.h"
#include "platform/ui/ControlStyle.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Paint.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

namespace orvane::platform {
class Calendar;
class RunLoop;
} // namespace orvane::platform

namespace orvane::platform::ui {

class ButtonStyle;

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
    // Timers for hover delays, timelines and animation frames; none uses the main loop once one
    // is installed. Tests pass their ManualRunLoop (and its clock) with `withRunLoop`.
    platform::RunLoop* runLoop = nullptr;
    // Number formats (integer fields); empty is the user's locale.
    std::string localeID;
    // Time pickers work in this calendar's zone; none is `Calendar::current()`.
    std::shared_ptr<const platform::Calendar> calendar;
    // Links open through this; the window root installs it (none: links do nothing).
    std::function<void(const std::string& url)> openURL;

    // Controls.
    std::shared_ptr<const ButtonStyle> buttonStyle;  // none: the automatic style
    ToggleStyle toggleStyle = ToggleStyle::automatic;
    PickerStyle pickerStyle = PickerStyle::automatic;
    MenuStyle menuStyle = MenuStyle::automatic;
    TextFieldStyle textFieldStyle = TextFieldStyle::automatic;
    ControlSize controlSize = ControlSize::regular;
    // Controls leave out their own titles (the row around them shows one).
    bool labelsHidden = false;
    // Focused controls draw a focus ring.
    bool focusEffectEnabled = true;
    ScrollIndicatorVisibility scrollIndicators = ScrollIndicatorVisibility::automatic;
    bool scrollDisabled = false;
    // Where a scroll view starts (bottom: at the end of its content); none: at the top leading.
    std::optional<UnitPoint> defaultScrollAnchor;

    // The loop (and its clock) as the run loop of views: `Environment{}.withRunLoop(loop)`.
    Environment withRunLoop(platform::RunLoop& loop) const;
    // `runLoop`, else the main loop once one is installed.
    platform::RunLoop* effectiveRunLoop() const;

    template <class Key> typename Key::Value get() const {
        if (custom_) {
            auto it = custom_->find(std::type_index(typeid(Key)));
            if (it != custom_->end()) return std::any_cast<const typename Key::Value&>(it->second);
        }
        return Key::defaultValue();
    }
    // Whether `Key` was set here or above (rather than left at its default).
    template <class Key> bool has() const { return custom_ && custom_->count(std::type_index(typeid(Key))) > 0; }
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
