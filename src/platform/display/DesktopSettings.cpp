/*
 * Reads the settings an X desktop publishes and derives the pointer theme, window scale and text
 * scale from them. Two sources fill a DesktopSettings: the binary XSETTINGS property, walked in
 * order by XSettingsReader, and the X resource text, searched line by line. Numbers are
 * range-checked as they are read, and an unusable one counts as absent, which lets the deciding
 * functions fall back to their next source. Everything works from its arguments alone; the caller
 * fetches the properties and environment values.
 */
#include "platform/display/DesktopSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace orvane::platform::display {

namespace {

// Reads the XSETTINGS wire format: a byte order, a serial, a count, then typed settings each
// padded to four bytes.
class XSettingsReader {
public:
    // A first byte of 1 means most significant byte first; anything else is read as least
    // significant first.
    explicit XSettingsReader(std::string_view data) : data_(data), bigEndian_(!data.empty() && data[0] == 1) {}

    // `at_` never passes the end, so the subtraction cannot wrap, and comparing with what is left
    // avoids overflow in `at_ + n`. On failure the position stays put.
    bool skip(std::size_t n) {
        if (data_.size() - at_ < n) return false;
        at_ += n;
        return true;
    }
    // Rounds up to a multiple of four: 5 bytes skip 8, while 8 skip just 8.
    bool skipPadded(std::size_t n) { return skip(n + (4 - n % 4) % 4); }
    // Reads an unsigned number of one to four bytes; more would push the first ones out of the
    // 32-bit result.
    std::optional<std::uint32_t> card(std::size_t bytes) {
        if (data_.size() - at_ < bytes) return std::nullopt;
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            // Bytes are taken from the most significant down. The little-endian pair 2C 01 is read
            // as 01, then 2C, giving 1 * 256 + 44 = 300.
            auto byte = static_cast<std::uint8_t>(data_[at_ + (bigEndian_ ? i : bytes - 1 - i)]);
            v = v << 8 | byte;
        }
        at_ += bytes;
        return v;
    }
    // The view excludes the padding and points into the property's bytes, so it must not outlive
    // them. Text whose padding is cut off counts as truncated.
    std::optional<std::string_view> text(std::size_t length) {
        if (data_.size() - at_ < length) return std::nullopt;
        std::string_view out = data_.substr(at_, length);
        if (!skipPadded(length)) return std::nullopt;
        return out;
    }

private:
    std::string_view data_;
    std::size_t at_ = 0;
    bool bigEndian_;
};

enum : std::uint32_t { settingInteger = 0, settingString = 1, settingColor = 2 };

// Pointer images larger than this are no pointer size (nor one a theme ships).
constexpr int largestCursorSize = 512;

// Takes a long so that the range is checked before narrowing to int. A size of 0 gives none, which
// leaves the choice to the next source.
std::optional<int> plausibleCursorSize(long size) {
    if (size < 1 || size > largestCursorSize) return std::nullopt;
    return static_cast<int>(size);
}

// A whole number written in decimal, and nothing else (around it, blanks).
std::optional<long> wholeNumber(std::string_view text) {
    // strtol needs a terminating null, which a string_view does not promise.
    std::string value(text);
    char* end = nullptr;
    long parsed = std::strtol(value.c_str(), &end, 10);
    // No digits were read. "24 " passes and gives 24, while "24px" is refused below at the "p". A
    // number too large for long comes back as its limit, which plausibleCursorSize then rejects.
    if (end == value.c_str()) return std::nullopt;
    while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end) return std::nullopt;
    return parsed;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    return text;
}

// The value of the first line of an X resource database's text whose name is one of `names`.
std::optional<std::string_view> resourceValue(std::string_view resources, std::initializer_list<std::string_view> names) {
    // The order of the lines decides, not the order of `names`. The view returned points into
    // `resources`.
    std::size_t start = 0;
    while (start < resources.size()) {
        std::size_t end = resources.find('\n', start);
        if (end == std::string_view::npos) end = resources.size();
        std::string_view line = resources.substr(start, end - start);
        // After a last line without a newline this lands one past the size, which ends the loop.
        start = end + 1;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // The whole key has to match, so a line for "Emacs.Xft.dpi" is not taken for "Xft.dpi".
        std::string_view key = trimmed(line.substr(0, colon));
        for (auto name : names)
            if (key == name) return trimmed(line.substr(colon + 1));
    }
    return std::nullopt;
}

// strtod accepts "nan", which would slip through both range comparisons, hence the separate finite
// check.
std::optional<double> plausibleDPI(double dpi) {
    // Nothing draws text at a resolution outside this.
    if (!std::isfinite(dpi) || dpi < 24 || dpi > 1536) return std::nullopt;
    return dpi;
}

} // namespace

DesktopSettings desktopSettingsFromXSettings(std::string_view property) {
    DesktopSettings out;
    XSettingsReader in(property);
    // Steps over the byte order with its three padding bytes, then the serial.
    if (!in.skip(4) || !in.card(4)) return out;
    auto count = in.card(4);
    if (!count) return out;
    // The count is not relied on for size: if it claims more settings than there are, the first
    // read past the end returns what was gathered.
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto type = in.card(1);
        if (!type || !in.skip(1)) return out;
        auto nameLength = in.card(2);
        if (!nameLength) return out;
        auto name = in.text(*nameLength);
        if (!name || !in.card(4)) return out;  // the setting's own serial
        if (*type == settingInteger) {
            auto raw = in.card(4);
            if (!raw) return out;
            // Read as signed, so that FFFFFFFF becomes -1 and fails the `value > 0` tests below. A
            // DPI of 98304 gives 98304 / 1024 = 96.
            auto value = static_cast<std::int32_t>(*raw);
            if (*name == "Gdk/WindowScalingFactor" && value >= 1 && value <= 16) out.windowScalingFactor = value;
            // Both DPIs come in 1024ths of a dot per inch; -1 means the default.
            else if (*name == "Xft/DPI" && value > 0) out.fontDPI = plausibleDPI(value / 1024.0);
            else if (*name == "Gdk/UnscaledDPI" && value > 0) out.unscaledFontDPI = plausibleDPI(value / 1024.0);
            // 0 leaves the size to the toolkit's default.
            else if (*name == "Gtk/CursorThemeSize") out.cursorSize = plausibleCursorSize(value);
        } else if (*type == settingString) {
            auto length = in.card(4);
            if (!length) return out;
            auto value = in.text(*length);
            if (!value) return out;
            // An empty name leaves the field absent, so pointerTheme can go on to the environment
            // and resources.
            if (*name == "Net/ThemeName" && !value->empty()) out.themeName = std::string(*value);
            else if (*name == "Gtk/CursorThemeName" && !value->empty()) out.cursorThemeName = std::string(*value);
        } else if (*type == settingColor) {
            // A colour is four 16-bit channels; none is used, but they must be passed to reach the
            // next setting.
            if (!in.skip(8)) return out;
        } else {
            return out;  // a type we cannot step over
        }
    }
    return out;
}

std::optional<double> fontDPIFromResources(std::string_view resources) {
    auto value = resourceValue(resources, {"Xft.dpi", "Xft*dpi"});
    if (!value) return std::nullopt;
    std::string text(*value);
    char* parsed = nullptr;
    // Unlike wholeNumber, this accepts fractions and ignores what follows the number.
    double dpi = std::strtod(text.c_str(), &parsed);
    if (parsed == text.c_str()) return std::nullopt;
    return plausibleDPI(dpi);
}

void cursorThemeFromResources(std::string_view resources, DesktopSettings& settings) {
    if (auto theme = resourceValue(resources, {"Xcursor.theme", "Xcursor*theme"}); theme && !theme->empty())
        settings.resourceCursorThemeName = std::string(*theme);
    // A whole number out of range clears the stored size, while text that is no whole number
    // leaves it as it was.
    if (auto size = resourceValue(resources, {"Xcursor.size", "Xcursor*size"}))
        if (auto number = wholeNumber(*size)) settings.resourceCursorSize = plausibleCursorSize(*number);
}

PointerTheme pointerTheme(const DesktopSettings& settings, const char* envTheme, const char* envSize) {
    PointerTheme out;
    if (settings.cursorThemeName) out.name = *settings.cursorThemeName;
    else if (envTheme && *envTheme) out.name = envTheme;
    else if (settings.resourceCursorThemeName) out.name = *settings.resourceCursorThemeName;
    // The size is chosen apart from the name, so the two may come from different sources. An
    // unusable XCURSOR_SIZE falls through to the resource.
    std::optional<int> size = settings.cursorSize;
    if (!size && envSize)
        if (auto number = wholeNumber(envSize)) size = plausibleCursorSize(*number);
    if (!size) size = settings.resourceCursorSize;
    out.size = size.value_or(0);
    return out;
}

int windowScale(const DesktopSettings& settings, const char* gdkScale) {
    if (gdkScale && *gdkScale) {
        char* end = nullptr;
        long value = std::strtol(gdkScale, &end, 10);
        // The whole text must be a number: "2" is taken, but "1.5" stops at the point and falls
        // through to the desktop's settings.
        if (*end == '\0' && value >= 1 && value <= 16) return static_cast<int>(value);
    }
    if (settings.windowScalingFactor) return *settings.windowScalingFactor;
    // The division drops the fraction: 192 and 240 both give 2, and 288 gives 3.
    if (settings.fontDPI && *settings.fontDPI >= 192) return std::min(16, static_cast<int>(*settings.fontDPI / 96));
    return 1;
}

std::optional<double> textScale(const DesktopSettings& settings, int scale) {
    // This DPI never includes the window scale, so nothing is divided out.
    if (settings.unscaledFontDPI) return *settings.unscaledFontDPI / 96;
    if (!settings.fontDPI) return std::nullopt;
    // At scale 2, a DPI of 240 is halved to 120 and gives 1.25; a DPI of 120 is below 192, stays
    // whole and gives 1.25 too.
    double dpi = *settings.fontDPI;
    // Daemons that scale windows publish the DPI with the scale in it (192 at 2×); a DPI below the
    // scale's own was set for text alone.
    if (scale > 1 && dpi >= 96.0 * scale) dpi /= scale;
    return dpi / 96;
}

bool isDarkThemeName(std::string_view name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "dark" counts anywhere in the name, but "black" only at its start, which is what rfind with
    // position 0 tests.
    return lower.find("dark") != std::string::npos || lower.rfind("black", 0) == 0 || lower == "highcontrastinverse";
}

} // namespace orvane::platform::display
