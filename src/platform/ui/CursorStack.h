#pragma once

#include "platform/observe/Signal.h"

#include <vector>

namespace orvane::platform::ui {

enum class Cursor { arrow, pointingHand, iBeam, resizeLeftRight, resizeUpDown, closedHand };

// The program's pointer shape, shared by all its windows: views push a shape while the pointer
// is over them and pop it when it leaves (or they go away). Pops never go below the arrow at the
// bottom, so an unbalanced pop cannot break the stack. Window hosts show `current()` and follow
// `changed`.
class CursorStack {
public:
    static CursorStack& shared();

    void push(Cursor cursor);
    void pop();
    Cursor current() const { return stack_.empty() ? Cursor::arrow : stack_.back(); }
    std::size_t depth() const { return stack_.size(); }

    Signal<Cursor> changed;

private:
    std::vector<Cursor> stack_;
};

} // namespace orvane::platform::ui
