#pragma once

// Unicode text services over UTF-8 strings. Invalid UTF-8 never crashes: each ill-formed sequence
// reads as U+FFFD, and every text these functions return is valid UTF-8.
// Callable from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::platform::text {

// True for the characters that trimming removes: white space (Zs), U+0009, U+000A–U+000D, U+0085,
// U+2028 and U+2029.
bool isWhitespaceOrNewline(char32_t c);
// True for letters, marks and numbers (general categories L*, M* and N*).
bool isAlphanumeric(char32_t c);

namespace detail {
// A table, because stored ids are parsed by the hundred thousand when a long history loads, and
// digits and letters mix at random.
inline constexpr std::array<std::int8_t, 256> hexDigitValues = [] {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    return table;
}();
} // namespace detail

// The value of a hexadecimal digit (either case), or −1 for any other character.
inline int hexDigitValue(char c) { return detail::hexDigitValues[static_cast<unsigned char>(c)]; }

// Removes white space and line breaks from both ends.
std::string trimmed(std::string_view text);
bool isBlank(std::string_view text);

// Number of user-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);
// The first `count` user-perceived characters, or the whole text when it has fewer.
std::string characterPrefix(std::string_view text, std::size_t count);

// Equality that ignores case and diacritics ("Café" == "cafe", "Straße" == "STRASSE").
bool equalsIgnoringCaseAndDiacritics(std::string_view a, std::string_view b);
// Substring search with the same folding; an empty needle is contained in every text.
bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle);
// The folded form both of the above compare: compatibility forms and full case folding
// (NFKC_Casefold), then nonspacing marks removed, in NFC.
std::string foldedForComparison(std::string_view text);

// Case-insensitive ordering for the current locale: negative, zero or positive.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);
// Ordering the way a file browser sorts names (case-insensitive, digits by value, so "Item 9"
// comes before "Item 10"); texts that differ only in case still get a fixed order.
int localizedStandardCompare(std::string_view a, std::string_view b);
// A key whose byte order (std::string comparison) is the order of localizedStandardCompare, for
// sorting many texts without comparing each pair through the collator.
std::string localizedStandardSortKey(std::string_view text);
// Locale-aware search as a user types: case-insensitive, diacritics count ("cafe" does not find
// "Café"). An empty needle is contained in every text.
bool localizedCaseInsensitiveContains(std::string_view haystack, std::string_view needle);
// Locale-aware search ignoring case and diacritics ("cafe" finds "Café").
bool localizedStandardContains(std::string_view haystack, std::string_view needle);
// The locale the localized functions use; empty means the process's locale (LANG). For tests:
// returns the one it replaces.
std::string setCollationLocale(std::string localeID);
std::string collationLocale();

// Full Unicode case mapping, the same in every locale ("straße" → "STRASSE").
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);

std::string nfc(std::string_view text);
// Canonical equivalence: equal after NFC.
bool nfcEquals(std::string_view a, std::string_view b);

bool isValidUTF8(std::string_view text);

// A count in decimal digits and the English word for what it counts, singular for one alone:
// "1 minute", "0 minutes", "25 minutes".
std::string counted(std::int64_t count, std::string_view one, std::string_view many);

// Decodes UTF-8 into code points (replacement character for invalid bytes) and back.
std::u32string toUTF32(std::string_view text);
std::string fromUTF32(std::u32string_view text);

} // namespace orvane::platform::text
