#include "platform/foundation/Text.h"
#include "support/ProcessSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane::platform;
using namespace orvane::platform::text;

namespace {

std::string utf8(char32_t c) { return fromUTF32(std::u32string(1, c)); }

const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";  // 7 code points
const std::string flag = "\U0001F1E9\U0001F1EA";                                        // regional indicators D E
const std::string thumbWithTone = "\U0001F44D\U0001F3FD";

// The localized functions read a process-wide locale; every test here pins it and puts it back.
class LocalizedText : public ::testing::Test {
protected:
    orvane::testing::ScopedCollationLocale english{"en_US"};
};

} // namespace

TEST(TextTrimming, RemovesExactlyWhiteSpaceAndLineBreaks) {
    const char32_t trimmedSet[] = {0x20,   0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x85,  0x2028,
                                   0x2029, 0x00A0, 0x1680, 0x2000, 0x200A, 0x202F, 0x205F, 0x3000};
    for (char32_t c : trimmedSet) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_TRUE(isWhitespaceOrNewline(c));
        EXPECT_EQ(trimmed(utf8(c) + "a b" + utf8(c) + utf8(c)), "a b");
        EXPECT_TRUE(isBlank(utf8(c) + utf8(c)));
    }
    // Zero-width and format characters are not white space; neither are other controls.
    const char32_t keptSet[] = {0x200B, 0xFEFF, 0x180E, 0x200D, 0x00AD, 0x1C, 0x00, U'x', 0x110000};
    for (char32_t c : keptSet) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_FALSE(isWhitespaceOrNewline(c));
        if (c <= 0x10FFFF) {
            EXPECT_EQ(trimmed(utf8(c) + "a" + utf8(c)), utf8(c) + "a" + utf8(c));
            EXPECT_FALSE(isBlank(utf8(c)));
        }
    }
    // In ASCII exactly the space and the controls from tab to carriage return are white space.
    for (char32_t c = 0; c < 0x80; ++c)
        EXPECT_EQ(isWhitespaceOrNewline(c), c == 0x20 || (c >= 0x09 && c <= 0x0D)) << static_cast<unsigned>(c);
}

TEST(TextTrimming, EmptyAndBlankTexts) {
    EXPECT_EQ(trimmed(""), "");
    EXPECT_EQ(trimmed(" \t\r\n\u00A0\u3000"), "");
    EXPECT_TRUE(isBlank(""));
    EXPECT_TRUE(isBlank("\u2028 \n"));
    EXPECT_EQ(trimmed("  caf\u00E9 \u2003"), "caf\u00E9");
}

TEST(TextCharacters, CountsUserPerceivedCharacters) {
    struct Case {
        std::string text;
        std::size_t count;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\r\nb", 3},                 // CR LF is one character
        {"\n\r", 2},
        {family, 1},
        {flag + flag, 2},
        {thumbWithTone, 1},
        {"Cafe\u0301", 4},             // combining acute stays with its letter
        {"a\u0323\u0302b", 2},         // several combining marks
        {"\u1100\u1161\u11A8", 1},     // Hangul jamo forming one syllable
        {"\u0928\u093F", 1},           // Devanagari consonant with vowel sign
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(characterCount(c.text), c.count);
    }
}

TEST(TextCharacters, PrefixNeverSplitsACharacter) {
    struct Case {
        std::string text;
        std::size_t count;
        std::string prefix;
    };
    const Case cases[] = {
        {"hello", 0, ""},
        {"hello", 3, "hel"},
        {"hello", 99, "hello"},
        {"a\r\nb", 2, "a\r\n"},
        {family + "ab", 1, family},
        {family + "ab", 2, family + "a"},
        {flag + flag + flag, 2, flag + flag},
        {"e\u0301\u0302x", 1, "e\u0301\u0302"},
        {thumbWithTone, 1, thumbWithTone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(characterPrefix(c.text, c.count), c.prefix);
    }

    std::string long130;
    for (int i = 0; i < 130; ++i) long130 += (i % 2) ? "\u00E9" : family;
    const std::string cut = characterPrefix(long130, 120);
    EXPECT_EQ(characterCount(cut), 120u);
    EXPECT_EQ(long130.rfind(cut, 0), 0u);
}

TEST(TextFolding, EqualityIgnoresCaseAndDiacritics) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Caf\u00E9", "cafe", true},
        {"Cafe\u0301", "CAF\u00C9", true},            // decomposed against composed
        {"Stra\u00DFe", "STRASSE", true},
        {"\u00DF", "ss", true},
        {"\u1E9E", "ss", true},                       // capital sharp s
        {"\uFB01le", "FILE", true},                   // ligature fi
        {"\u0130stanbul", "istanbul", true},          // dotted capital I
        {"Ni\u00F1o", "NINO", true},
        {"\u00C5ngstr\u00F6m", "angstrom", true},
        {"cafe", "cafes", false},
        {"Stra\u00DFe", "Strase", false},
        {"a", "", false},
        {"\u00F8", "o", false},                       // a letter of its own, not o with a mark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(equalsIgnoringCaseAndDiacritics(c.a, c.b), c.equal);
        EXPECT_EQ(equalsIgnoringCaseAndDiacritics(c.b, c.a), c.equal);
    }
}

TEST(TextFolding, ContainsUsesTheSameFolding) {
    EXPECT_TRUE(containsIgnoringCaseAndDiacritics("Gr\u00FC\u00DFe aus K\u00F6ln", "GRUSSE"));
    EXPECT_TRUE(containsIgnoringCaseAndDiacritics("Gr\u00FC\u00DFe aus K\u00F6ln", "koln"));
    EXPECT_TRUE(containsIgnoringCaseAndDiacritics("anything", ""));
    EXPECT_FALSE(containsIgnoringCaseAndDiacritics("Caf\u00E9", "cafes"));
}

TEST_F(LocalizedText, CaseInsensitiveCompareFollowsTheLocale) {
    EXPECT_EQ(localizedCaseInsensitiveCompare("apple", "APPLE"), 0);
    EXPECT_LT(localizedCaseInsensitiveCompare("apple", "Banana"), 0);   // bytewise "B" < "a"
    EXPECT_GT(localizedCaseInsensitiveCompare("zebra", "\u00D6l"), 0);
    EXPECT_NE(localizedCaseInsensitiveCompare("cafe", "caf\u00E9"), 0);  // diacritics count
    EXPECT_EQ(localizedCaseInsensitiveCompare("caf\u00E9", "CAFE\u0301"), 0);

    setCollationLocale("sv_SE");   // Swedish puts Ö after Z
    EXPECT_LT(localizedCaseInsensitiveCompare("zebra", "\u00D6l"), 0);

    // LANG=C gives ICU the POSIX locale, whose own collation would order by code point.
    setCollationLocale("en_US_POSIX");
    EXPECT_EQ(localizedCaseInsensitiveCompare("apple", "APPLE"), 0);
    EXPECT_LT(localizedCaseInsensitiveCompare("apple", "Banana"), 0);
    EXPECT_TRUE(localizedCaseInsensitiveContains("Reading", "READ"));
}

TEST_F(LocalizedText, StandardCompareSortsNumbersByValue) {
    EXPECT_LT(localizedStandardCompare("Item 9", "Item 10"), 0);
    EXPECT_LT(localizedStandardCompare("file2.txt", "File10.txt"), 0);
    EXPECT_LT(localizedStandardCompare("a", "B"), 0);
    // Names differing only in case are not equal, so sorting them is deterministic.
    const int r = localizedStandardCompare("report", "Report");
    EXPECT_NE(r, 0);
    EXPECT_EQ(localizedStandardCompare("Report", "report"), -r);
    EXPECT_EQ(localizedStandardCompare("same", "same"), 0);
}

TEST_F(LocalizedText, StandardSortKeysOrderLikeTheComparison) {
    const std::vector<std::string> texts = {"Item 9", "Item 10", "item 10", "file2.txt", "File10.txt", "a", "B",
                                            "report", "Report", "caf\u00E9", "Cafe\u0301", "", "zebra", "\xFF"};
    auto sign = [](int r) { return (r > 0) - (r < 0); };
    for (const auto& a : texts)
        for (const auto& b : texts)
            EXPECT_EQ(sign(localizedStandardSortKey(a).compare(localizedStandardSortKey(b))),
                      sign(localizedStandardCompare(a, b)))
                << a << " vs " << b;
}

TEST_F(LocalizedText, SearchAsTheUserTypes) {
    struct Case {
        const char* haystack;
        const char* needle;
        bool caseInsensitive;
        bool standard;
    };
    const Case cases[] = {
        {"Caf\u00E9 Ol\u00E9", "CAF\u00C9", true, true},
        {"Caf\u00E9 Ol\u00E9", "cafe", false, true},        // only the standard search ignores accents
        {"Cafe\u0301", "caf\u00E9", true, true},             // decomposed haystack
        {"Reading list", "LIST", true, true},
        {"Reading list", "lists", false, false},
        {"", "a", false, false},
        {"anything", "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.haystack) + " | " + c.needle);
        EXPECT_EQ(localizedCaseInsensitiveContains(c.haystack, c.needle), c.caseInsensitive);
        EXPECT_EQ(localizedStandardContains(c.haystack, c.needle), c.standard);
    }
}

TEST(TextCase, FullUnicodeCaseMapping) {
    EXPECT_EQ(uppercased("stra\u00DFe"), "STRASSE");
    EXPECT_EQ(uppercased("\uFB01sh"), "FISH");
    EXPECT_EQ(uppercased("unassigned \u00B7 focus"), "UNASSIGNED \u00B7 FOCUS");
    EXPECT_EQ(uppercased("istanbul"), "ISTANBUL");   // no Turkish dotted I, whatever the locale
    EXPECT_EQ(lowercased("\u00C9COLE"), "\u00E9cole");
}

TEST(TextNormalization, CanonicalEquivalence) {
    EXPECT_EQ(nfc("e\u0301"), "\u00E9");
    EXPECT_TRUE(nfcEquals("caf\u00E9", "cafe\u0301"));
    EXPECT_TRUE(nfcEquals("\u212B", "\u00C5"));       // angstrom sign and A with ring
    EXPECT_FALSE(nfcEquals("\uFB01", "fi"));         // compatibility forms are not canonical
    EXPECT_FALSE(nfcEquals("e", "\u00E9"));
}

TEST(TextUTF8, InvalidBytesReadAsReplacementCharacters) {
    const std::string replacement = "\uFFFD";
    const std::string invalid[] = {"\xFF", "a\xC3", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80", "\x80"};
    for (const auto& bytes : invalid) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        EXPECT_FALSE(isValidUTF8(bytes));
        const std::string text = " " + bytes + "x\u00E9 ";
        for (const std::string& out :
             {trimmed(text), characterPrefix(text, 2), foldedForComparison(text), uppercased(text), lowercased(text), nfc(text),
              fromUTF32(toUTF32(text))})
            EXPECT_TRUE(isValidUTF8(out));
        EXPECT_NE(trimmed(text).find(replacement), std::string::npos);
        EXPECT_FALSE(isBlank(bytes));
        EXPECT_GE(characterCount(text), 4u);
        // Comparisons and searches read the same replacement characters and do not crash.
        EXPECT_TRUE(equalsIgnoringCaseAndDiacritics(text, text));
        EXPECT_TRUE(nfcEquals(text, text));
        EXPECT_EQ(localizedCaseInsensitiveCompare(text, text), 0);
        EXPECT_EQ(localizedStandardCompare(text, text), 0);
        EXPECT_TRUE(localizedStandardContains(text, "x"));
        EXPECT_TRUE(localizedCaseInsensitiveContains(text, "X"));
    }
    EXPECT_EQ(trimmed("\xFF"), replacement);
    EXPECT_EQ(characterCount("a\xFF" "b"), 3u);
    EXPECT_TRUE(isValidUTF8("\xF0\x9F\x91\x8D"));
}

TEST(TextUTF8, CodePointConversions) {
    EXPECT_EQ(toUTF32("a\u00E9\U0001F44D"), (std::u32string{U'a', 0xE9, 0x1F44D}));
    EXPECT_EQ(toUTF32("a\xFF" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(fromUTF32(std::u32string{U'a', 0xD800, 0x110000, 0x1F44D}), "a\uFFFD\uFFFD\U0001F44D");
}
