#pragma once

#include "platform/display/PointerShape.h"
#include "platform/observe/Signal.h"

#include <vector>

namespace orvane::platform::ui {

using display::PointerShape;

// The program's pointer shape, shared by all its windows: views push a shape while the pointer
// is over them and pop it when it leaves (or they go away). Pops never go below the arrow at the
// bottom, so an unbalanced pop cannot break the stack. Window hosts show `current()` and follow
// `changed`.
class CursorStack {
public:
    static CursorStack& shared();

    void push(PointerShape cursor);
    void pop();
    PointerShape current() const { return stack_.empty() ? PointerShape::arrow : stack_.back(); }
    std::size_t depth() const { return stack_.size(); }

    Signal<PointerShape> changed;

private:
    std::vector<PointerShape> stack_;
};

} // namespace orvane::platform::ui
