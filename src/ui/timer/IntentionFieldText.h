#pragma once

// The text of an intention field bound to the start configuration, for every surface that lets
// the user type the next focus's intention.
//
// A preset's launch draft trims what it stores, so a field that read the stored value back after
// each keystroke would swallow a space typed between two words before the next letter arrived.
// The field therefore keeps its own text while the configuration still holds what it stored from
// that text; once anything else changes the stored intention (a repeated setup clears it, another
// preset is chosen), the field shows the stored value again.

#include "platform/ui/Binding.h"
#include "platform/ui/State.h"

#include <optional>
#include <string>

namespace orvane {

class TimerStartConfiguration;

// What the field holds while the user types, and what the configuration kept of it afterwards.
struct IntentionEdit {
    std::string text;
    std::string stored;
    bool operator==(const IntentionEdit&) const = default;
};

// Reads the field's own text while `edit` still matches the configuration, else the stored
// intention; every edit goes to `TimerStartConfiguration::setFocusIntention` whole.
platform::ui::Binding<std::string> intentionFieldText(TimerStartConfiguration& configuration,
                                                      platform::ui::State<std::optional<IntentionEdit>> edit);

} // namespace orvane
