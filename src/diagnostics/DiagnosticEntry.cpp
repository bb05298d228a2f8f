/*
 * Converts one recorded event to and from JSON, storing category and event by name, so reordering
 * the enumerators does not change what stored entries mean.
 */
#include "diagnostics/DiagnosticEntry.h"

#include "platform/foundation/Json.h"

namespace orvane {

using platform::json::DecodingError;
using platform::json::ObjectReader;
using platform::json::ObjectWriter;

namespace {
// Takes the lookup as a parameter so that both enums share one error path: text that the lookup
// does not know becomes a DecodingError naming the key's context and the text.
template <class E, class FromString>
E requiredName(const ObjectReader& reader, std::string_view key, FromString fromString) {
    auto text = reader.required<std::string>(key);
    if (auto value = fromString(text)) return *value;
    throw DecodingError(reader.context(key) + ": unknown name \"" + text + "\"");
}
} // namespace

DiagnosticEntry DiagnosticEntry::fromJSON(const Json& json) {
    ObjectReader r(json, "DiagnosticEntry");
    DiagnosticEntry entry;
    entry.secondsSinceLaunch = r.required<std::int64_t>("secondsSinceLaunch");
    // Read from its own key, not derived from the event.
    entry.category = requiredName<DiagnosticCategory>(r, "category", diagnosticCategoryFromString);
    entry.event = requiredName<DiagnosticEvent>(r, "event", diagnosticEventFromString);
    return entry;
}

Json DiagnosticEntry::toJSON() const {
    return ObjectWriter("DiagnosticEntry")
        .set("secondsSinceLaunch", secondsSinceLaunch)
        .set("category", std::string(toString(category)))
        .set("event", std::string(toString(event)))
        .take();
}

} // namespace orvane
