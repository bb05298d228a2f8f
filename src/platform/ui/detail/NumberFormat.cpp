#include "platform/ui/detail/NumberFormat.h"

#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>
#include <unicode/unistr.h>

#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>

namespace orvane::platform::ui::detail {

namespace {

// Building a formatter costs far more than formatting with it, and fields format their number at
// every draw: each thread keeps one per locale it has used. An empty ID is looked up under the name
// of the default locale at that moment, so a change of the default takes effect at the next call.
icu::NumberFormat* formatter(const std::string& localeID) {
    thread_local std::map<std::string, std::unique_ptr<icu::NumberFormat>, std::less<>> formatters;
    icu::Locale locale = localeID.empty() ? icu::Locale::getDefault() : icu::Locale(localeID.c_str());
    const std::string_view key = locale.getName();
    if (auto found = formatters.find(key); found != formatters.end()) return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> f(icu::NumberFormat::createInstance(locale, status));
    if (U_FAILURE(status) || !f) return nullptr;
    f->setMaximumFractionDigits(0);
    f->setParseIntegerOnly(false);
    if (formatters.size() >= 16) formatters.clear();   // a program uses one or two; stay bounded anyway
    return formatters.emplace(std::string(key), std::move(f)).first->second.get();
}

std::string trimmed(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t a = 0, b = text.size();
    while (a < b && isSpace(text[a])) ++a;
    while (b > a && isSpace(text[b - 1])) --b;
    return std::string(text.substr(a, b - a));
}

} // namespace

std::string formatInteger(long long value, const std::string& localeID) {
    auto* f = formatter(localeID);
    if (!f) return std::to_string(value);
    icu::UnicodeString out;
    f->format(static_cast<int64_t>(value), out);
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

std::optional<int> parseInteger(std::string_view text, const std::string& localeID) {
    std::string t = trimmed(text);
    if (t.empty()) return std::nullopt;
    auto* f = formatter(localeID);
    double value = 0;
    bool parsed = false;
    if (f) {
        icu::UnicodeString u = icu::UnicodeString::fromUTF8(t);
        icu::Formattable result;
        icu::ParsePosition position(0);
        f->parse(u, result, position);
        if (position.getErrorIndex() < 0 && position.getIndex() == u.length()) {
            UErrorCode status = U_ZERO_ERROR;
            value = result.getDouble(status);
            parsed = U_SUCCESS(status);
        }
    }
    if (!parsed || !std::isfinite(value) || value != std::trunc(value)) return std::nullopt;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace orvane::platform::ui::detail
