#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

#include <string>

namespace orvane::platform::ui {

// One line of editable text. A click focuses it and places the caret (a drag selects, a double
// click selects a word, a triple click all); Tab or the program focusing it selects all. Keys
// insert and delete whole characters as the reader sees them (grapheme clusters: an accented
// letter or an emoji with its modifiers is one), Left/Right move by character (with Control by
// word, with Shift extending the selection), Home/End to the ends, Control-A selects all.
// `text` is written on every keystroke; Return runs the `onSubmit` actions above. The placeholder
// shows while the text is empty. Styled by `.textFieldStyle(…)`; takes the width it is offered.
// A line that fits sits at the side `.multilineTextAlignment(…)` names (leading by default).
View TextField(std::string placeholder, Binding<std::string> text);

// Editable text of many lines, wrapped at the width it is offered; Return starts a new line and
// Up/Down move between lines. Takes all the space it is offered.
View TextEditor(Binding<std::string> text, std::string placeholder = {});

// An integer in the locale's number format ("1,200"). What is typed is committed to `value` on
// Return or when the field loses the focus; text that is no number puts the shown value back.
View IntegerField(std::string placeholder, Binding<int> value);

} // namespace orvane::platform::ui
