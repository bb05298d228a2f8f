#pragma once

// What the answers of every interface share: error names, reply shapes, and the character
// offsets the protocol counts in UTF-8 text. Only for the bridge's own files.

#include "platform/atspi/AccessibleRoles.h"
#include "platform/atspi/AccessibleTree.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _GVariant GVariant;

namespace orvane::platform::atspi::answers {

inline constexpr const char* invalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr const char* unknownObject = "org.freedesktop.DBus.Error.UnknownObject";
inline constexpr const char* unknownInterface = "org.freedesktop.DBus.Error.UnknownInterface";
inline constexpr const char* unknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
inline constexpr const char* failed = "org.freedesktop.DBus.Error.Failed";

enum class Coordinates : std::uint32_t { screen = 0, window = 1, parent = 2 };

inline Answer value(GVariant* v) { return Answer{v, {}, {}}; }
Answer boolean(bool b);
inline Answer badIndex(int index) { return Answer::error(invalidArgs, "No child at index " + std::to_string(index)); }
inline Answer badOffset() { return Answer::error(invalidArgs, "The offset is outside the text"); }

GVariant* stringArray(const std::vector<std::string>& list);
GVariant* emptyAttributes();
GVariant* stateWords(const StateSet& s);

// Character offsets (what the protocol counts) and the byte offsets of UTF-8 text.
long characterCount(const std::string& text);
std::size_t byteOffset(const std::string& text, long characters);
long characterOffset(const std::string& text, std::size_t bytes);
std::string characters(const std::string& text, long from, long to);

} // namespace orvane::platform::atspi::answers
