/*
 * Cleans an optional focus intention and limits its length, trimming first so that outer blanks do
 * not use up the 120 characters.
 */
#include "model/session/FocusIntention.h"

#include "platform/foundation/Text.h"

namespace orvane {

std::string stringPrefix(std::string_view text, std::int64_t count) {
    // A negative count would turn into a huge size_t in the cast below.
    if (count <= 0) return {};
    return platform::text::characterPrefix(text, static_cast<std::size_t>(count));
}

std::optional<std::string> normalizedFocusIntention(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string trimmed = platform::text::trimmed(*text);
    if (trimmed.empty()) return std::nullopt;
    return stringPrefix(trimmed, 120);
}

} // namespace orvane
