#pragma once

// What the answers of every interface share: error names, reply shapes, and the character
// offsets the protocol counts in UTF-8 text. Only for the bridge's own files.

#include "platform/atspi/AccessibleRoles.h"
#include "platform/atspi/AccessibleTree.h"

#include <gio/gio.h>

#include <string>
#include <utility>
#include <vector>

namespace orvane::platform::atspi::answers {

inline constexpr const char* invalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr const char* unknownObject = "org.freedesktop.DBus.Error.UnknownObject";
inline constexpr const char* unknownInterface = "org.freedesktop.DBus.Error.UnknownInterface";
inline constexpr const char* unknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
inline constexpr const char* failed = "org.freedesktop.DBus.Error.Failed";

enum class Coordinates : std::uint32_t { screen = 0, window = 1, parent = 2 };

inline Answer value(GVariant* v) { return Answer{v, {}, {}}; }
inline Answer boolean(bool b) { return value(g_variant_new("(b)", b)); }
inline Answer badIndex(int index) { return Answer::error(invalidArgs, "No child at index " + std::to_string(index)); }
inline Answer badOffset() { return Answer::error(invalidArgs, "The offset is outside the text"); }

inline GVariant* stringArray(const std::vector<std::string>& list) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
    for (const auto& s : list) g_variant_builder_add(&b, "s", s.c_str());
    return g_variant_builder_end(&b);
}

inline GVariant* emptyAttributes() { return g_variant_new_array(G_VARIANT_TYPE("{ss}"), nullptr, 0); }

inline GVariant* stateWords(const StateSet& s) {
    auto words = s.words();
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("au"));
    for (auto w : words) g_variant_builder_add(&b, "u", w);
    return g_variant_builder_end(&b);
}

// Character offsets (what the protocol counts) and the byte offsets of UTF-8 text.
inline glong characterCount(const std::string& text) { return g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())); }
inline std::size_t byteOffset(const std::string& text, glong characters) {
    return static_cast<std::size_t>(g_utf8_offset_to_pointer(text.c_str(), characters) - text.c_str());
}
inline glong characterOffset(const std::string& text, std::size_t bytes) {
    return g_utf8_pointer_to_offset(text.c_str(), text.c_str() + std::min(bytes, text.size()));
}
inline std::string characters(const std::string& text, glong from, glong to) {
    std::size_t a = byteOffset(text, from), b = byteOffset(text, to);
    return text.substr(a, b - a);
}

} // namespace orvane::platform::atspi::answers
