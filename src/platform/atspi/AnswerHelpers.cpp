/*
 * Builds the GVariant replies and does the offset arithmetic for the other answers. Characters are
 * counted as Unicode code points, while std::string works in bytes, so the last four functions
 * convert between the two.
 */
#include "platform/atspi/AnswerHelpers.h"

#include <gio/gio.h>

#include <algorithm>

namespace orvane::platform::atspi::answers {

Answer boolean(bool b) { return value(g_variant_new("(b)", b)); }

GVariant* stringArray(const std::vector<std::string>& list) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
    for (const auto& s : list) g_variant_builder_add(&b, "s", s.c_str());
    return g_variant_builder_end(&b);
}

// With no children to infer it from, the element type has to be given.
GVariant* emptyAttributes() { return g_variant_new_array(G_VARIANT_TYPE("{ss}"), nullptr, 0); }

GVariant* stateWords(const StateSet& s) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("au"));
    for (auto w : s.words()) g_variant_builder_add(&b, "u", w);
    return g_variant_builder_end(&b);
}

long characterCount(const std::string& text) { return g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())); }

std::size_t byteOffset(const std::string& text, long characters) {
    return static_cast<std::size_t>(g_utf8_offset_to_pointer(text.c_str(), characters) - text.c_str());
}

long characterOffset(const std::string& text, std::size_t bytes) {
    return g_utf8_pointer_to_offset(text.c_str(), text.c_str() + std::min(bytes, text.size()));
}

// Needs 0 <= from <= to <= characterCount(text), since byteOffset() checks no bounds. For "héllo",
// 1 to 3 becomes bytes 1 to 4, giving "él".
std::string characters(const std::string& text, long from, long to) {
    std::size_t a = byteOffset(text, from), b = byteOffset(text, to);
    return text.substr(a, b - a);
}

} // namespace orvane::platform::atspi::answers
