/*
 * Makes a two-way text binding whose getter and setter share one edit state and a pointer to the
 * configuration, which must outlive the binding.
 */
#include "ui/timer/IntentionFieldText.h"

#include "session/TimerStartConfiguration.h"

namespace orvane {

using namespace platform::ui;

Binding<std::string> intentionFieldText(TimerStartConfiguration& configuration, State<std::optional<IntentionEdit>> edit) {
    TimerStartConfiguration* shown = &configuration;
    return Binding<std::string>(
        [shown, edit] {
            std::string stored = shown->focusIntention();
            if (const auto& typing = edit.get(); typing && typing->stored == stored) return typing->text;
            return stored;
        },
        [shown, edit](std::string typed) {
            // Store first, then read back: typing "read " may store "read", and the getter
            // compares against that.
            shown->setFocusIntention(typed);
            edit.set(IntentionEdit{std::move(typed), shown->focusIntention()});
        });
}

} // namespace orvane
