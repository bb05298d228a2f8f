#pragma once

#include "platform/foundation/UUID.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::platform::ui {

// An explicit identity for a view (`.id(…)`, ForEach items). Views keep their state across
// rebuilds by identity; a changed id gives a fresh view with fresh state.
struct ViewID {
    std::uint64_t hash = 0;
    std::string text;

    ViewID(std::string_view text);
    ViewID(const char* text) : ViewID(std::string_view(text)) {}
    ViewID(const std::string& text) : ViewID(std::string_view(text)) {}
    ViewID(std::int64_t number);
    ViewID(int number) : ViewID(static_cast<std::int64_t>(number)) {}
    ViewID(const platform::UUID& uuid);

    bool operator==(const ViewID& other) const { return hash == other.hash && text == other.text; }
};

// FNV-1a over bytes, then mixed; identities are 64-bit and wrap.
std::uint64_t hashBytes(std::string_view bytes, std::uint64_t seed = 1469598103934665603ull);
std::uint64_t hashCombine(std::uint64_t a, std::uint64_t b);

} // namespace orvane::platform::ui
