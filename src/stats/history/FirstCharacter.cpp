/*
 * Takes a one-character prefix of a text, answering empty input before the call.
 */
#include "stats/history/FirstCharacter.h"

#include "platform/foundation/Text.h"

namespace orvane {

std::optional<std::string> firstCharacter(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return platform::text::characterPrefix(text, 1);
}

} // namespace orvane
