#include "platform/dbus/SettingValue.h"

#include "platform/dbus/detail/Variant.h"

namespace orvane::platform::dbus {

namespace {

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

GVariant* SettingValueAccess::toVariant(const SettingValue& value) {
    GVariant* parsed = g_variant_parse(nullptr, value.text().c_str(), nullptr, nullptr, nullptr);
    return parsed ? g_variant_ref_sink(parsed) : nullptr;
}

SettingValue SettingValue::boolean(bool value) { return adoptVariant(g_variant_new_boolean(value)); }
SettingValue SettingValue::int32(std::int32_t value) { return adoptVariant(g_variant_new_int32(value)); }

std::optional<SettingValue> SettingValue::string(const std::string& value) {
    if (!g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr)) return std::nullopt;
    return adoptVariant(g_variant_new_string(value.c_str()));
}

std::optional<SettingValue> SettingValue::strings(const std::vector<std::string>& values) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_STRING_ARRAY);
    for (const auto& value : values) {
        if (!g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr)) {
            g_variant_builder_clear(&builder);
            return std::nullopt;
        }
        g_variant_builder_add(&builder, "s", value.c_str());
    }
    return adoptVariant(g_variant_builder_end(&builder));
}

std::optional<SettingValue> SettingValue::parse(const std::string& text) {
    GVariant* parsed = g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, nullptr);
    if (!parsed) return std::nullopt;
    return adoptVariant(parsed);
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
        out.emplace();
        gsize count = 0;
        const gchar** items = g_variant_get_strv(v, &count);
        out->assign(items, items + count);
        g_free(items);
    }
    g_variant_unref(v);
    return out;
}

} // namespace orvane::platform::dbus
