/*
 * Turns dates into UTF-8 text through ICU formatters built from a pattern, a skeleton or a pair of
 * styles. The public functions make a key and a factory, get a formatter from the thread's cache,
 * and pass it to a shared step that sets the calendar, formats and replaces special spaces. The
 * cache is per thread, so its formatters need no lock. A failed build travels as a null pointer
 * and ends as the empty text.
 */
#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/IcuCalendarAccess.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

namespace orvane::platform {
namespace {

icu::UnicodeString toICU(std::string_view s) {
    // ICU takes a 32-bit length here, so a longer text is cut at INT32_MAX bytes.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(std::min<std::size_t>(s.size(), INT32_MAX))));
}

// Formatters are costly to build and hold state while formatting, so each thread keeps the ones it
// has used, keyed by what they were built from.
using Factory = std::unique_ptr<icu::DateFormat> (*)(const icu::Locale& locale, std::string_view patternOrSkeleton, UErrorCode& status);

// The key must spell out all that the result depends on, since a hit returns the stored formatter
// without looking at the other arguments. The pointer belongs to the cache and dangles once a
// later call clears it, so callers use it at once and do not keep it.
icu::DateFormat* cachedFormatter(const std::string& key, const icu::Locale& locale, std::string_view patternOrSkeleton, Factory make) {
    thread_local std::map<std::string, std::unique_ptr<icu::DateFormat>> formatters;
    if (auto found = formatters.find(key); found != formatters.end()) return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> formatter = make(locale, patternOrSkeleton, status);
    // A failure is not stored, so a broken pattern is built again, and fails again, on each call.
    if (U_FAILURE(status) || !formatter) return nullptr;
    // Clearing comes before the insertion, so the new formatter survives: the 65th distinct key
    // empties the map and is then its sole entry.
    if (formatters.size() >= 64) formatters.clear();   // a program uses a handful; stay bounded anyway
    return formatters.emplace(key, std::move(formatter)).first->second.get();
}

// ICU writes U+202F before "PM" and U+00A0 in some styles; our fonts and texts expect a plain space.
std::string withPlainSpaces(const icu::UnicodeString& text) {
    icu::UnicodeString copy(text);
    copy.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x202F)), icu::UnicodeString(u' '));
    copy.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x00A0)), icu::UnicodeString(u' '));
    std::string out;
    copy.toUTF8String(out);
    return out;
}

// The cache keys do not name the calendar, so it is checked on each call: one formatter may serve
// Berlin and then Tokyo. The formatter owns the calendar it adopts, hence the release of the
// clone.
std::string format(icu::DateFormat* formatter, Date date, const Calendar& calendar) {
    if (!formatter || !date.isFinite()) return {};
    // A formatter kept for later keeps the calendar it was last given: one given afresh at every
    // call was made wherever the heap had room at the time, so that after a window closed each
    // kept formatter held a page of its own among those the window had freed.
    if (const icu::Calendar* current = formatter->getCalendar(); !current || !CalendarICUAccess::isEquivalent(calendar, *current))
        formatter->adoptCalendar(CalendarICUAccess::clone(calendar).release());
    icu::UnicodeString out;
    formatter->format(CalendarICUAccess::millis(date), out);
    return withPlainSpaces(out);
}

icu::DateFormat::EStyle icuStyle(FormatStyle style) {
    switch (style) {
    case FormatStyle::none: return icu::DateFormat::kNone;
    case FormatStyle::shortStyle: return icu::DateFormat::kShort;
    case FormatStyle::mediumStyle: return icu::DateFormat::kMedium;
    case FormatStyle::longStyle: return icu::DateFormat::kLong;
    case FormatStyle::fullStyle: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

} // namespace

std::string formatDate(Date date, std::string_view pattern, const Calendar& calendar) {
    const icu::Locale posix(std::string(posixLocaleID).c_str());
    // The locale is left out of the key because it is the same for every pattern; the key's first
    // word keeps patterns apart from skeletons and styles.
    auto* formatter = cachedFormatter("pattern\n" + std::string(pattern), posix, pattern,
                                      [](const icu::Locale& locale, std::string_view patternOrSkeleton, UErrorCode& status) {
                                          return std::unique_ptr<icu::DateFormat>(
                                              new icu::SimpleDateFormat(toICU(patternOrSkeleton), locale, status));
                                      });
    return format(formatter, date, calendar);
}

std::string formatShortTime(Date date, const Calendar& calendar) {
    // With the locale named here, the calendar's own locale plays no part in the text.
    return formatWithStyles(date, FormatStyle::none, FormatStyle::shortStyle, posixLocaleID, calendar);
}

std::string formatWithSkeleton(Date date, std::string_view skeleton, const Calendar& calendar) {
    const icu::Locale locale = CalendarICUAccess::locale(calendar);
    // The locale is part of the key because the same skeleton can yield different patterns in
    // different locales.
    auto* formatter = cachedFormatter("skeleton\n" + std::string(locale.getName()) + "\n" + std::string(skeleton), locale,
                                      skeleton,
                                      [](const icu::Locale& locale, std::string_view patternOrSkeleton, UErrorCode& status) {
                                          std::unique_ptr<icu::DateTimePatternGenerator> generator(
                                              icu::DateTimePatternGenerator::createInstance(locale, status));
                                          if (U_FAILURE(status)) return std::unique_ptr<icu::DateFormat>();
                                          const icu::UnicodeString pattern = generator->getBestPattern(toICU(patternOrSkeleton), status);
                                          if (U_FAILURE(status)) return std::unique_ptr<icu::DateFormat>();
                                          return std::unique_ptr<icu::DateFormat>(new icu::SimpleDateFormat(pattern, locale, status));
                                      });
    return format(formatter, date, calendar);
}

std::string formatWithStyles(Date date, FormatStyle dateStyle, FormatStyle timeStyle, std::string_view localeID,
                             const Calendar& calendar) {
    if (dateStyle == FormatStyle::none && timeStyle == FormatStyle::none) return {};
    const icu::Locale locale = localeID.empty() ? CalendarICUAccess::locale(calendar) : icu::Locale(std::string(localeID).c_str());
    // One digit per style, by its position in the enum: a full date without a time is "40", a
    // short time alone "01". The factory turns the digits back into styles, so it captures nothing
    // and fits the plain function pointer that the cache takes.
    const std::string styles{static_cast<char>('0' + static_cast<int>(dateStyle)), static_cast<char>('0' + static_cast<int>(timeStyle))};
    auto* formatter = cachedFormatter("styles\n" + std::string(locale.getName()) + "\n" + styles, locale, styles,
                                      [](const icu::Locale& locale, std::string_view patternOrSkeleton, UErrorCode&) {
                                          return std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateTimeInstance(
                                              icuStyle(static_cast<FormatStyle>(patternOrSkeleton[0] - '0')),
                                              icuStyle(static_cast<FormatStyle>(patternOrSkeleton[1] - '0')), locale));
                                      });
    return format(formatter, date, calendar);
}

} // namespace orvane::platform
