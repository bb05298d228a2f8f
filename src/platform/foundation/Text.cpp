/*
 * Works on UTF-8 text either by walking its code points directly or by converting to ICU's UTF-16
 * strings and back. ASCII shortcuts spare the conversion when counting, cutting or comparing
 * normal forms. The folding comparisons do not depend on a locale; the localized ones use
 * collators kept per thread. Changing the collation locale raises a shared generation number, and
 * each thread rebuilds its collators the next time it asks for them.
 */
#include "platform/foundation/Text.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace orvane::platform::text {

namespace {

// The piece borrows the caller's bytes and must not outlive them.
icu::StringPiece piece(std::string_view s) {
    // ICU counts in int32_t; a text this long is a caller's bug, not something to wrap around.
    if (s.size() > static_cast<std::size_t>(INT32_MAX)) throw std::length_error("text too long for Unicode services");
    return icu::StringPiece(s.data(), static_cast<int32_t>(s.size()));
}

icu::UnicodeString toICU(std::string_view s) { return icu::UnicodeString::fromUTF8(piece(s)); }

std::string fromICU(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

bool isASCII(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Calls f(codePoint, beginByte, endByte) for each code point; ill-formed bytes give U+FFFD.
template <class F>
void forEachCodePoint(std::string_view s, F&& f) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const int64_t length = static_cast<int64_t>(s.size());
    int64_t i = 0;
    while (i < length) {
        const int64_t begin = i;
        UChar32 c;
        // The macro moves i past at least one byte even for ill-formed input, so the loop ends and
        // the reported ranges adjoin without gaps.
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        f(static_cast<char32_t>(c), static_cast<std::size_t>(begin), static_cast<std::size_t>(i));
    }
}

// Valid text is copied as it is; otherwise the round trip through UTF-32 puts U+FFFD in place of
// each ill-formed sequence.
std::string sanitized(std::string_view s) {
    if (isValidUTF8(s)) return std::string(s);
    return fromUTF32(toUTF32(s));
}

// ICU functions do nothing when handed a status that already holds a failure, so one check after a
// chain of calls catches a failure in the earlier ones too.
void check(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

// ICU owns the instances these getters return, so callers only borrow the reference and must not
// delete it.
const icu::Normalizer2& normalizer(const icu::Normalizer2* (*get)(UErrorCode&)) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = get(status);
    check(status, "Unicode normalizer");
    return *n;
}

// The iterator still holds whatever text its thread last gave it, so call setText before walking.
// It reads that string in place, which means the string must stay alive and unchanged during the
// walk.
icu::BreakIterator& characterBreaks() {
    // Building a break iterator loads rules; each thread keeps its own since iterators hold state.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        check(status, "character break iterator");
        return it;
    }();
    return *iterator;
}

// The collation locale is shared; every thread keeps collators built for the generation it saw.
std::mutex localeMutex;
// Guarded by localeMutex; whoever changes it must also raise localeGeneration, or threads keep
// their old collators.
std::string collationLocaleID;
// Starts at 1 so that a thread's new Collators, at generation 0, count as out of date and are
// built on first use.
std::atomic<unsigned> localeGeneration{1};

struct Collators {
    unsigned generation = 0;
    std::unique_ptr<icu::RuleBasedCollator> caseInsensitive;   // secondary strength
    std::unique_ptr<icu::RuleBasedCollator> standard;          // secondary, numeric
    std::unique_ptr<icu::RuleBasedCollator> standardTieBreak;  // tertiary, numeric
    std::unique_ptr<icu::RuleBasedCollator> caseAndAccentBlind; // primary
};

// A locale ICU cannot serve falls back to the root collation; only a failure there, or in setting
// the attributes, throws.
std::unique_ptr<icu::RuleBasedCollator> makeCollator(const icu::Locale& locale, UColAttributeValue strength, bool numeric) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        check(status, "collator");
    }
    auto* ruleBased = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
    if (!ruleBased) throw std::runtime_error("collator is not rule based");
    // Ownership passes on only after the cast has succeeded; until then `collator` still frees the
    // object if the function throws.
    collator.release();
    std::unique_ptr<icu::RuleBasedCollator> result(ruleBased);
    result->setAttribute(UCOL_STRENGTH, strength, status);
    // Decomposed input ("e" + U+0301) must compare like its composed form.
    result->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    if (numeric) result->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    check(status, "collator attributes");
    return result;
}

// The reference belongs to the calling thread and must stay on it. A later call may replace the
// collators inside, so don't keep pointers to them across calls.
Collators& collators() {
    thread_local Collators c;
    // Read before the id. If the locale changes in between, the new id is stored under the old
    // number and the next call merely rebuilds; the other order could mark old collators as
    // current.
    const unsigned generation = localeGeneration.load(std::memory_order_acquire);
    if (c.generation != generation) {
        std::string id;
        {
            // Held only for the copy, so building the collators does not block other threads.
            std::lock_guard lock(localeMutex);
            id = collationLocaleID;
        }
        icu::Locale locale = id.empty() ? icu::Locale::getDefault() : icu::Locale(id.c_str());
        // LANG=C maps to en_US_POSIX, whose collation orders by code point and so is never
        // case-insensitive; such a process gets the plain Unicode order instead.
        if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
        c.caseInsensitive = makeCollator(locale, UCOL_SECONDARY, false);
        c.standard = makeCollator(locale, UCOL_SECONDARY, true);
        c.standardTieBreak = makeCollator(locale, UCOL_TERTIARY, true);
        c.caseAndAccentBlind = makeCollator(locale, UCOL_PRIMARY, false);
        // Recorded last: if building one of the collators throws, the numbers still differ and the
        // next call tries again.
        c.generation = generation;
    }
    return c;
}

int compareWith(const icu::Collator& collator, std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = collator.compareUTF8(piece(a), piece(b), status);
    check(status, "collation");
    // ICU's results are -1, 0 and 1, which already are the negative, zero and positive the callers
    // return.
    return static_cast<int>(r);
}

bool searchWith(icu::RuleBasedCollator& collator, std::string_view haystack, std::string_view needle) {
    // StringSearch rejects an empty pattern or text as an error, so both are answered here. The
    // needle goes first, so an empty one is found even in an empty haystack.
    if (needle.empty()) return true;
    if (haystack.empty()) return false;
    UErrorCode status = U_ZERO_ERROR;
    icu::StringSearch search(toICU(needle), toICU(haystack), &collator, nullptr, status);
    check(status, "string search");
    const int32_t at = search.first(status);
    check(status, "string search");
    return at != USEARCH_DONE;
}

} // namespace

bool isWhitespaceOrNewline(char32_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        // The space is the only separator in ASCII; trimming long lists of short texts stays out
        // of the character database.
        if (c < 0x80) return c == 0x20;
        // Beyond ASCII this takes in spaces such as U+00A0 and U+3000, but not the zero-width
        // space U+200B, which is a format character.
        return c <= 0x10FFFF && u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
    }
}

bool isAlphanumeric(char32_t c) {
    if (c > 0x10FFFF) return false;
    constexpr std::uint32_t mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    // U_GET_GC_MASK gives one bit for the character's general category, so a single AND tests all
    // the letter, mark and number categories.
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

std::string trimmed(std::string_view text) {
    // A begin equal to the size means nothing to keep has been seen yet. For " a b " begin becomes
    // 1 and end 4, which leaves "a b"; for white space alone begin stays past end and the result
    // is empty.
    std::size_t begin = text.size(), end = 0;
    forEachCodePoint(text, [&](char32_t c, std::size_t from, std::size_t to) {
        if (isWhitespaceOrNewline(c)) return;
        if (begin == text.size()) begin = from;
        end = to;
    });
    if (begin >= end) return {};
    // Boundaries fall between decoded sequences, so the cut decodes exactly as the whole did.
    return sanitized(text.substr(begin, end - begin));
}

// Empty text counts as blank, since no code point clears the flag.
bool isBlank(std::string_view text) {
    bool blank = true;
    forEachCodePoint(text, [&](char32_t c, std::size_t, std::size_t) { blank = blank && isWhitespaceOrNewline(c); });
    return blank;
}

std::size_t characterCount(std::string_view text) {
    if (isASCII(text)) {
        // In ASCII only CR LF forms a cluster of more than one character.
        std::size_t count = text.size();
        // "a\r\nb" has four bytes and one such pair, so it counts as 3.
        for (std::size_t i = 1; i < text.size(); ++i)
            if (text[i - 1] == '\r' && text[i] == '\n') --count;
        return count;
    }
    const icu::UnicodeString u = toICU(text);
    icu::BreakIterator& breaks = characterBreaks();
    breaks.setText(u);
    std::size_t count = 0;
    // Each call to next gives the end of one cluster, so the number of boundaries is the number of
    // characters; "e" followed by U+0301 counts once.
    for (int32_t at = breaks.next(); at != icu::BreakIterator::DONE; at = breaks.next()) ++count;
    return count;
}

std::string characterPrefix(std::string_view text, std::size_t count) {
    if (count == 0) return {};
    if (isASCII(text)) {
        // A CR LF pair is taken whole: the first 2 characters of "a\r\nb" move i to 1 and then 3,
        // giving "a\r\n".
        std::size_t i = 0;
        for (std::size_t taken = 0; taken < count && i < text.size(); ++taken)
            i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        return std::string(text.substr(0, i));
    }
    const icu::UnicodeString u = toICU(text);
    icu::BreakIterator& breaks = characterBreaks();
    breaks.setText(u);
    int32_t end = u.length();
    for (std::size_t taken = 0; taken < count; ++taken) {
        const int32_t at = breaks.next();
        if (at == icu::BreakIterator::DONE) break;
        // Offsets are in UTF-16 units and fall on cluster boundaries, so the cut cannot split a
        // surrogate pair.
        end = at;
    }
    return fromICU(u.tempSubString(0, end));
}

std::string foldedForComparison(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // "Café" folds to "café", decomposes to "cafe" plus U+0301, and loses the mark to become
    // "cafe". Decomposing has to come before the removal, because a composed "é" is one letter
    // with no separate mark to drop.
    const icu::UnicodeString folded =
        normalizer(icu::Normalizer2::getNFKCCasefoldInstance).normalize(toICU(text), status);
    const icu::UnicodeString decomposed = normalizer(icu::Normalizer2::getNFDInstance).normalize(folded, status);
    check(status, "folding");
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // Only nonspacing marks go; spacing marks, such as many Indic vowel signs, remain and
        // still count in comparisons.
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
        // Code points above U+FFFF take two UTF-16 units, so the step depends on the character.
        i += U16_LENGTH(c);
    }
    // Composing again rejoins what decomposition split but the removal left, such as Hangul
    // syllables.
    const icu::UnicodeString result = normalizer(icu::Normalizer2::getNFCInstance).normalize(bare, status);
    check(status, "folding");
    return fromICU(result);
}

bool equalsIgnoringCaseAndDiacritics(std::string_view a, std::string_view b) {
    return foldedForComparison(a) == foldedForComparison(b);
}

bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle) {
    // A byte search is enough because a UTF-8 match cannot begin in the middle of a character. A
    // needle made only of nonspacing marks folds to nothing and so is found in every text.
    return foldedForComparison(haystack).find(foldedForComparison(needle)) != std::string::npos;
}

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    return compareWith(*collators().caseInsensitive, a, b);
}

int localizedStandardCompare(std::string_view a, std::string_view b) {
    Collators& c = collators();
    const int r = compareWith(*c.standard, a, b);
    // The tertiary pass runs only on a tie: "item" and "Item" are equal at secondary strength, and
    // here their case decides.
    return r != 0 ? r : compareWith(*c.standardTieBreak, a, b);
}

std::string localizedStandardSortKey(std::string_view text) {
    Collators& c = collators();
    const icu::UnicodeString u = toICU(text);
    auto keyOf = [&u](const icu::Collator& collator) {
        std::string key(64, '\0');
        int32_t length = collator.getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
        // getSortKey returns the full length needed even when the buffer is too small, so a key
        // over 64 bytes takes exactly one more call.
        if (length > static_cast<int32_t>(key.size())) {
            key.resize(static_cast<std::size_t>(length));
            length = collator.getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), length);
        }
        key.resize(static_cast<std::size_t>(length));   // keeps the key's own terminating zero
        return key;
    };
    // A sort key holds no zero byte but its last, so the tie-break key only decides between texts
    // whose standard keys are equal, exactly as localizedStandardCompare falls back to it.
    return keyOf(*c.standard) + keyOf(*c.standardTieBreak);
}

bool localizedCaseInsensitiveContains(std::string_view haystack, std::string_view needle) {
    return searchWith(*collators().caseInsensitive, haystack, needle);
}

bool localizedStandardContains(std::string_view haystack, std::string_view needle) {
    return searchWith(*collators().caseAndAccentBlind, haystack, needle);
}

std::string setCollationLocale(std::string localeID) {
    std::lock_guard lock(localeMutex);
    std::string previous = std::exchange(collationLocaleID, std::move(localeID));
    // Raised after the id is stored and still under the lock, so a thread that sees the new number
    // also reads the new id.
    localeGeneration.fetch_add(1, std::memory_order_acq_rel);
    return previous;
}

std::string collationLocale() {
    std::lock_guard lock(localeMutex);
    return collationLocaleID;
}

std::string uppercased(std::string_view text) {
    icu::UnicodeString u = toICU(text);
    // The root locale keeps Turkish rules out, so "i" becomes "I" whatever the process's language.
    u.toUpper(icu::Locale::getRoot());
    return fromICU(u);
}

std::string counted(std::int64_t count, std::string_view one, std::string_view many) {
    // Only exactly 1 takes the singular; -1 takes the plural form.
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string lowercased(std::string_view text) {
    icu::UnicodeString u = toICU(text);
    // The mapping looks at context: a capital sigma at the end of a word becomes "ς", elsewhere
    // "σ".
    u.toLower(icu::Locale::getRoot());
    return fromICU(u);
}

std::string nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString result = normalizer(icu::Normalizer2::getNFCInstance).normalize(toICU(text), status);
    check(status, "normalization");
    return fromICU(result);
}

bool nfcEquals(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // Plain ASCII is its own normal form: two different ASCII texts never match, without asking
    // the normaliser (ids are compared this way by the thousand).
    auto ascii = [](std::string_view text) {
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        return true;
    };
    // Both must be ASCII for this answer, since other characters can normalize into ASCII: U+212A,
    // the Kelvin sign, becomes "K".
    if (ascii(a) && ascii(b)) return false;
    return nfc(a) == nfc(b);
}

bool isValidUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int64_t length = static_cast<int64_t>(text.size());
    for (int64_t i = 0; i < length;) {
        UChar32 c;
        // Unlike the macro in forEachCodePoint, this one reports an ill-formed sequence as a
        // negative value, so a U+FFFD really present in the text stays valid.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::u32string toUTF32(std::string_view text) {
    std::u32string out;
    // Each code point uses up at least one byte, so this reserve is always enough.
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c, std::size_t, std::size_t) { out.push_back(c); });
    return out;
}

std::string fromUTF32(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // U8_APPEND_UNSAFE checks nothing, so surrogates and values past U+10FFFF must be replaced
        // before it runs.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buffer, n, static_cast<UChar32>(c));   // c is a scalar value by now
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return out;
}

} // namespace orvane::platform::text
