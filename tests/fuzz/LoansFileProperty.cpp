#include "ReaderProperties.h"

#include "platform/dbus/SettingLoans.h"
#include "platform/foundation/Json.h"

namespace orvane::fuzz {

namespace {

using platform::dbus::SettingLoans;
using platform::dbus::SettingValue;

bool isWholeJsonObject(std::string_view text) {
    try {
        return platform::json::parse(text).is_object();
    } catch (const platform::json::DecodingError&) {
        return false;
    }
}

Broken holdsAlone(const std::string& text) {
    const SettingLoans::Entries read = SettingLoans::read(text);
    // A text with no fault found is a whole JSON object; in any other nothing is taken.
    if (read.problem.empty() != isWholeJsonObject(text)) return "the text read " + std::string(read.problem.empty() ? "without" : "with") + " a fault";
    if (!read.problem.empty() && (!read.values.empty() || !read.unusable.empty())) return "a text that is no loans file gave entries";
    for (const auto& [key, value] : read.values) {
        if (!value) continue;
        // A value is a setting's value that reads as itself, of a type the setting can be given.
        auto again = SettingValue::parse(value->text());
        if (!again || *again != *value) return "the value of " + shown(key) + " reads otherwise: " + shown(value->text());
        if (value->type().empty()) return "the value of " + shown(key) + " has no type: " + shown(value->text());
    }
    // What was kept is what the next run reads, once written.
    const std::string written = SettingLoans::write(read.values);
    const SettingLoans::Entries again = SettingLoans::read(written);
    if (!again.problem.empty() || !again.unusable.empty()) return "what was kept, once written, is found unusable: " + shown(written);
    if (again.values != read.values) return "what was kept reads back otherwise once written: " + shown(written);
    return std::nullopt;
}

} // namespace

Broken loansFileHolds(std::string_view bytes) {
    const std::string text(bytes);
    if (auto broken = holdsAlone(text)) return broken;
    // Cut anywhere, the file is found unusable as a whole unless what is left is itself whole.
    if (!isWholeJsonObject(text)) return std::nullopt;
    for (std::size_t cut : cutsOf(text.size()))
        if (auto broken = holdsAlone(text.substr(0, cut))) return "cut after " + std::to_string(cut) + " bytes, " + *broken;
    return std::nullopt;
}

} // namespace orvane::fuzz
