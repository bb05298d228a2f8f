/*
 * Keeps the shapes in push order and emits `changed` only when the top shape differs afterwards,
 * so pushing one shape twice emits at most once.
 */
#include "platform/ui/CursorStack.h"

namespace orvane::platform::ui {

CursorStack& CursorStack::shared() {
    static CursorStack stack;
    return stack;
}

void CursorStack::push(PointerShape cursor) {
    PointerShape before = current();
    stack_.push_back(cursor);
    if (current() != before) changed.emit(current());
}

void CursorStack::pop() {
    if (stack_.empty()) return;
    PointerShape before = current();
    stack_.pop_back();
    if (current() != before) changed.emit(current());
}

} // namespace orvane::platform::ui
