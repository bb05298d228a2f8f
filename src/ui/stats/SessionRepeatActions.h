#pragma once

// Repeating a past focus session from the pages: whether its setup can be prepared now, and
// preparing it, worded as the pages show the result.

#include "model/session/FocusSession.h"
#include "session/RepeatSetupResult.h"

#include <optional>
#include <string>

namespace orvane {

class FocusAppController;

// Why the session's setup cannot be prepared now, as the result preparing it would give: a
// session running, a break pending, or its project no longer among the current ones. None: the
// pages offer it (a preset run between its sessions still refuses it when pressed).
std::optional<RepeatSetupResult> repeatSetupBlock(const FocusSession& session, const FocusAppController& controller);

// Prepares the session's setup as the next focus and words the result as the pages show it.
std::string prepareRepeatFocus(const FocusSession& session, FocusAppController& controller, bool copiesIntention);
// "Next focus prepared: Writing · 25 min.", or why nothing was prepared.
std::string repeatFocusMessage(RepeatSetupResult result, const FocusAppController& controller);

} // namespace orvane
