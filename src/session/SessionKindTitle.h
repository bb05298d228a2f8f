#pragma once

#include "model/session/SessionKind.h"

#include <string>

namespace orvane {

// The title shown for a kind: "Focus", "Short Break", "Long Break".
std::string sessionKindTitle(SessionKind kind);

} // namespace orvane
