#pragma once

#include "platform/ui/detail/Interaction.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::ui::detail {

// Editing text by the units a reader sees. Offsets are bytes of UTF-8, always at boundaries of
// grapheme clusters.
namespace editing {

// Every offset where the caret may stand, 0 and the size included.
std::vector<std::size_t> caretStops(std::string_view text);
// The stops before and after `offset` (the ends stay put).
std::size_t previousStop(std::string_view text, std::size_t offset);
std::size_t nextStop(std::string_view text, std::size_t offset);
// The start of the word before `offset` and the end of the word after it.
std::size_t previousWord(std::string_view text, std::size_t offset);
std::size_t nextWord(std::string_view text, std::size_t offset);
// The word around `offset` (for double clicks).
std::pair<std::size_t, std::size_t> wordAround(std::string_view text, std::size_t offset);
// The nearest stop at or before `offset`.
std::size_t snap(std::string_view text, std::size_t offset);

// Text as it may enter a field: valid UTF-8 (broken bytes dropped) without control characters;
// a single-line field turns line breaks and tabs into spaces.
std::string sanitized(std::string_view text, bool multiline);

void selectAll(TextEditState& s);
bool hasSelection(const TextEditState& s);
std::pair<std::size_t, std::size_t> selection(const TextEditState& s);
// Replaces the selection (or inserts at the caret).
void insert(TextEditState& s, std::string_view text);
// Backspace and Delete: the selection, else the character (word) before or after the caret.
void deleteBackward(TextEditState& s, bool word);
void deleteForward(TextEditState& s, bool word);
// Moves the caret to `offset`, extending the selection when `extend`.
void moveTo(TextEditState& s, std::size_t offset, bool extend);

} // namespace editing
} // namespace orvane::platform::ui::detail
