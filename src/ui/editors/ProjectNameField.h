#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>
#include <string>

namespace orvane {

// The one-line field in which the project editor edits a name. It draws only its text (Figtree
// Regular 13, the system face when that is missing): the editor draws the box around it. `text`
// is written on every keystroke and Return runs `onSubmit`. `focused` follows the field: true when
// editing begins, false when it ends. Setting it true from outside asks for the focus: on the next
// turn of the run loop, when the field is still asked for, enabled, shown and not already being
// edited, it takes the focus with the whole name selected. A request made while the field is
// disabled waits, and takes effect once the field is enabled. Setting it false from outside does
// not take the focus away.
struct ProjectNameField {
    platform::ui::Binding<std::string> text;
    platform::ui::Binding<bool> focused;
    bool enabled = true;
    std::function<void()> onSubmit;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
