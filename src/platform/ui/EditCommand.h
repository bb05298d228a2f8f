#pragma once

namespace orvane::platform::ui {

// What the Edit menu (and its keys) asks of the focused text: undo and redo its edits, move text
// through the desktop's clipboard, select it all.
enum class EditCommand { undo, redo, cut, copy, paste, selectAll };

} // namespace orvane::platform::ui
