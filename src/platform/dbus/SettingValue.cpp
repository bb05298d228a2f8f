/*
 * Converts between GVariants and the text a SettingValue keeps. The factories build or parse a
 * GVariant and pass it to adoptVariant, which prints it through SettingValueAccess::fromVariant.
 * The type() and as… getters go the other way and parse the stored text anew at each call, since
 * no GVariant is kept. Both directions of parsing pass isParsableText before GLib's parser sees
 * the text.
 */
#include "platform/dbus/SettingValue.h"

#include "platform/dbus/detail/Variant.h"

#include <cctype>
#include <string_view>

namespace orvane::platform::dbus {

namespace {

// TRUE writes the types out. Without it a uint32 5 would print as "5", which parses back as an
// int32, and XfconfSetting::write would then refuse it for a property of type "u".
std::string printedVariant(GVariant* value) {
    gchar* text = g_variant_print(value, TRUE);
    std::string out = text;
    g_free(text);
    return out;
}

// Takes the (possibly floating) variant.
SettingValue adoptVariant(GVariant* value) {
    g_variant_ref_sink(value);
    SettingValue out = SettingValueAccess::fromVariant(value);
    g_variant_unref(value);
    return out;
}

} // namespace

SettingValue SettingValueAccess::fromVariant(GVariant* value) { return SettingValue(printedVariant(value)); }

namespace {

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Text g_variant_parse can take without complaint. It turns "\uXXXX" and "\UXXXXXXXX" into
// characters without checking them, and a surrogate or a number beyond Unicode then fails an
// assertion that GLib reports as a critical error; a NUL would end the text early.
bool isParsableText(const std::string& text) {
    if (text.find('\0') != std::string::npos) return false;
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') continue;
        if (at + 1 >= text.size()) return false;
        char kind = text[at + 1];
        std::size_t digits = kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
        if (digits == 0) {
            ++at;  // an escaped character, perhaps a backslash: it escapes nothing after it
            continue;
        }
        if (at + 2 + digits > text.size()) return false;
        std::uint32_t code = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            char c = text[at + 2 + i];
            if (!isHexDigit(c)) return false;
            code = code * 16 + static_cast<std::uint32_t>(g_ascii_xdigit_value(c));
        }
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        at += 1 + digits;
    }
    return true;
}

GVariant* parsedVariant(const std::string& text) {
    if (!isParsableText(text)) return nullptr;
    // With no type given, the text decides: "5" is an int32. With no end pointer, anything left
    // after the value fails the parse, so "5 x" gives null.
    return g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, nullptr);
}

} // namespace

GVariant* SettingValueAccess::toVariant(const SettingValue& value) {
    GVariant* parsed = parsedVariant(value.text());
    return parsed ? g_variant_ref_sink(parsed) : nullptr;
}

SettingValue SettingValue::boolean(bool value) { return adoptVariant(g_variant_new_boolean(value)); }
SettingValue SettingValue::int32(std::int32_t value) { return adoptVariant(g_variant_new_int32(value)); }

std::optional<SettingValue> SettingValue::string(const std::string& value) {
    // Given a length, g_utf8_validate also refuses a NUL byte, so c_str() below cannot cut the
    // text short.
    if (!g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr)) return std::nullopt;
    return adoptVariant(g_variant_new_string(value.c_str()));
}

std::optional<SettingValue> SettingValue::strings(const std::vector<std::string>& values) {
    GVariantBuilder builder;
    // Naming the type here lets an empty list work: it has no element to take a type from, and
    // prints as "@as []".
    g_variant_builder_init(&builder, G_VARIANT_TYPE_STRING_ARRAY);
    for (const auto& value : values) {
        if (!g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr)) {
            // Frees the texts added so far, as g_variant_builder_end is not reached on this path.
            g_variant_builder_clear(&builder);
            return std::nullopt;
        }
        g_variant_builder_add(&builder, "s", value.c_str());
    }
    return adoptVariant(g_variant_builder_end(&builder));
}

// Keeps GLib's printed form, not `text` itself, so spellings of one value compare equal: "\"a\""
// is stored as "'a'".
std::optional<SettingValue> SettingValue::parse(const std::string& text) {
    GVariant* parsed = parsedVariant(text);
    if (!parsed) return std::nullopt;
    return adoptVariant(parsed);
}

std::string SettingValue::type() const {
    GVariant* v = SettingValueAccess::toVariant(*this);
    if (!v) return {};
    std::string out = g_variant_get_type_string(v);
    g_variant_unref(v);
    return out;
}

std::string SettingValue::describeType(const std::string& type) {
    if (type == "b") return "a boolean";
    if (type == "s") return "a text";
    if (type.size() == 1 && std::string_view("ynqiuxth").find(type[0]) != std::string_view::npos) return "a whole number";
    if (type == "d") return "a number";
    if (type == "as") return "a list of texts";
    return "a value of type " + type;
}

std::optional<bool> SettingValue::asBoolean() const {
    GVariant* v = SettingValueAccess::toVariant(*this);
    if (!v) return std::nullopt;
    std::optional<bool> out;
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) out = g_variant_get_boolean(v);
    g_variant_unref(v);
    return out;
}

std::optional<std::string> SettingValue::asString() const {
    GVariant* v = SettingValueAccess::toVariant(*this);
    if (!v) return std::nullopt;
    std::optional<std::string> out;
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) out = g_variant_get_string(v, nullptr);
    g_variant_unref(v);
    return out;
}

std::optional<std::vector<std::string>> SettingValue::asStrings() const {
    GVariant* v = SettingValueAccess::toVariant(*this);
    if (!v) return std::nullopt;
    std::optional<std::vector<std::string>> out;
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING_ARRAY)) {
        // Set before the items are read, so that an empty list comes back as an empty vector and
        // not as none.
        out.emplace();
        gsize count = 0;
        const gchar** items = g_variant_get_strv(v, &count);
        out->assign(items, items + count);
        // Only the array was allocated; the texts belong to the variant, which is why they are
        // copied before it is released.
        g_free(items);
    }
    g_variant_unref(v);
    return out;
}

} // namespace orvane::platform::dbus
