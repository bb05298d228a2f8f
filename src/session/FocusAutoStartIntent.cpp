/*
 * Chooses the title by case; breakKind is read only for a break.
 */
#include "session/FocusAutoStartIntent.h"

#include "session/SessionKindTitle.h"

namespace orvane {

std::string FocusAutoStartIntent::title() const {
    return intentCase == Case::focus ? "Focus" : sessionKindTitle(breakKind);
}

} // namespace orvane
