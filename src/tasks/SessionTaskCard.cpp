/*
 * Returns an empty view, whatever the card's fields hold.
 */
#include "tasks/SessionTaskCard.h"

namespace orvane {

platform::ui::View SessionTaskCard::body() const { return {}; }

} // namespace orvane
